/*
 * Holds the one program-wide pointer to the installed tables and splits command strings into
 * prompt and tooltip. Resources falls back to a static empty object, so its callers always get a
 * usable reference. SetResources returns the previous pointer, which lets a caller put it back
 * later.
 */
#include "ui/framework/resource_tables.h"

#include <atomic>

namespace ui {
namespace {

class EmptyTables final : public ResourceTables {
 public:
  QString String(UINT) const override { return {}; }
  const std::vector<MenuItem>* Menu(UINT) const override { return nullptr; }
  std::string_view MenuText(UINT) const override { return {}; }
  const std::vector<ToolBarButton>* ToolBar(UINT) const override { return nullptr; }
  const std::vector<Accelerator>& Accelerators(UINT) const override {
    // Returned by reference, so it has to outlive the call.
    static const std::vector<Accelerator> none;
    return none;
  }
  QIcon CommandIcon(UINT, UINT) const override { return {}; }
};

// Set once at start-up by the program; worker threads may read prompts too.
std::atomic<const ResourceTables*> installed{nullptr};

}  // namespace

QString ResourceTables::CommandPrompt(UINT id) const {
  return String(id).section(QLatin1Char('\n'), 0, 0);
}

QString ResourceTables::CommandTooltip(UINT id) const {
  const QString text = String(id);
  const qsizetype br = text.indexOf(QLatin1Char('\n'));
  // Only the first break splits: "a\nb\nc" gives the tooltip "b\nc".
  return br < 0 ? text : text.mid(br + 1);
}

const ResourceTables& Resources() {
  static const EmptyTables empty;
  // Pairs with the release in SetResources: a thread that sees the pointer also sees the tables
  // filled in before it was installed.
  const ResourceTables* tables = installed.load(std::memory_order_acquire);
  return tables != nullptr ? *tables : empty;
}

const ResourceTables* SetResources(const ResourceTables* tables) {
  return installed.exchange(tables, std::memory_order_acq_rel);
}

}  // namespace ui
