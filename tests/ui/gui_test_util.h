// Helpers shared by the widget tests.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (const auto& s : list)
    *os << '"' << s.toStdString() << "\" ";
  *os << '}';
}

namespace ui::test {

// Runs the event loop until the condition holds; false when it never did
// (a generous bound so that a broken test fails instead of hanging).
inline bool PumpUntil(const std::function<bool()>& done, int limit_ms = 10000) {
  QDeadlineTimer deadline(limit_ms);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Delivers what is queued now, including deferred deletions.
inline void Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

}  // namespace ui::test
