#pragma once

#include <QProxyStyle>

// Orvex's look over a Qt style: the OK and Cancel buttons that Qt makes
// itself (message boxes, button boxes, the library's dialogs) show the same
// pictures as the buttons of Orvex's own dialogs.
class ProgramStyle : public QProxyStyle {
 public:
  // Over `base` (owned), or over the platform's default style.
  explicit ProgramStyle(QStyle* base = nullptr);

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};
