#include "ui/framework/modal_loop.h"

#include <QObject>
#include <vector>

namespace ui {
namespace {

// The GUI thread's loops, innermost last, like Qt's own list of modal
// windows, and the objects that wait for some of them to end.
struct Loops {
  std::vector<ModalLoop*> running;
  std::uint64_t next_serial = 1;
  struct Pending {
    QPointer<QObject> object;
    std::uint64_t since;
  };
  std::vector<Pending> pending;
};

Loops& State() {
  static Loops loops;
  return loops;
}

bool Inside(const QWidget* widget, const QWidget& window) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (w == &window)
      return true;
  }
  return false;
}

// Whether a loop runs that began at or after `since`: loops nest, so the
// innermost one began last.
bool LoopSince(std::uint64_t since) {
  const auto& running = State().running;
  return !running.empty() && running.back()->Serial() >= since;
}

void DeleteThoseFree() {
  auto& pending = State().pending;
  std::erase_if(pending, [](const Loops::Pending& p) {
    if (p.object.isNull())
      return true;
    if (LoopSince(p.since))
      return false;
    p.object->deleteLater();
    return true;
  });
}

}  // namespace

ModalLoop::ModalLoop(QWidget* owner, std::function<void()> end)
    : owner_(owner), end_(std::move(end)), serial_(State().next_serial++) {
  State().running.push_back(this);
}

ModalLoop::~ModalLoop() {
  std::erase(State().running, this);
  DeleteThoseFree();
}

std::uint64_t ModalLoop::NextSerial() {
  return State().next_serial;
}

int ModalLoop::Depth() {
  return static_cast<int>(State().running.size());
}

void EndModalLoopsOf(const QWidget& window) {
  // A copy: ending a loop may show or end others.
  const std::vector<ModalLoop*> running = State().running;
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    ModalLoop& loop = **it;
    if (loop.ended_by_owner_ || !Inside(loop.owner_.data(), window))
      continue;
    loop.ended_by_owner_ = true;
    if (loop.end_)
      loop.end_();
  }
}

void DeleteAfterModalLoops(QObject& object, std::uint64_t since) {
  if (!LoopSince(since)) {
    object.deleteLater();
    return;
  }
  State().pending.push_back({&object, since});
}

}  // namespace ui
