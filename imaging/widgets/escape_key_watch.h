// While it lives, Escape pressed anywhere in the program runs a callback (and
// goes no further), unless a dialog is open: the way to stop a long job whose
// documents keep opening and taking the focus.
#pragma once

#include <QObject>
#include <functional>

namespace imaging {

class EscapeKeyWatch : public QObject {
 public:
  explicit EscapeKeyWatch(std::function<void()> pressed);
  ~EscapeKeyWatch() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> pressed_;
};

}  // namespace imaging
