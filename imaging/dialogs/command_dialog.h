// The frame the image commands' dialogs share: a caption, the dialog's own
// controls, and a row of push buttons at the bottom: OK (id 1), Cancel (2)
// and, where the dialog has one, a third button (id 3). In the dialogs that
// carry icons these are icon buttons with icons 155, 154 and 156 on the left.
//
// Controls carry the ids of their dialog templates (ui::SetDlgCtrlID), so the
// commands' tests find them by number. The dialog has a window handle, so the
// bitmap sliders post it their messages.
//
// When it is first shown the dialog writes its members into its fields and
// runs its own start-up (OnInitDialog). OK runs the dialog's own OK step,
// then reads the fields; either may keep the dialog open.
#pragma once

#include <QDialog>
#include <QString>

#include "ui/controls/dialog_controls.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/message_window.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace imaging {

class CommandDialog : public QDialog, public ui::MessageWindow {
 public:
  // Icons on the buttons or plain buttons.
  enum class Buttons { kIcons, kPlain };

  CommandDialog(QWidget* parent, const QString& caption);

  // A control by its template id; null when the dialog has none.
  QWidget* Item(int id) const { return ui::GetDlgItem(*this, id); }
  template <class T>
  T* ItemAs(int id) const {
    return ui::GetDlgItemAs<T>(*this, id);
  }

  // The dialog's own OK step, then the fields; closes with OK when both pass.
  void accept() override;

 protected:
  // What the dialog does when it opens, after its fields show its members.
  virtual void OnInitDialog() {}
  // The dialog's own OK step; false keeps the dialog open.
  virtual bool OnOK() { return true; }

  // The row of OK, Cancel and (with a caption) the third button, id 3, added
  // at the bottom of the layout. Returns the third button.
  QPushButton* AddButtonRow(QBoxLayout& layout, Buttons kind = Buttons::kIcons,
                            const QString& third = {});

  // Controls with their template ids.
  QLineEdit* MakeEdit(int id);
  QRadioButton* MakeRadio(int id, const QString& text);
  QCheckBox* MakeCheck(int id, const QString& text);
  QComboBox* MakeList(int id, const QStringList& items);
  QPushButton* MakePushButton(int id, const QString& text);

  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  // The position of the first checked radio of the ids, -1 when none is.
  int CheckedPosition(std::initializer_list<int> ids) const;

  void showEvent(QShowEvent* event) override;

  ui::DataExchange ddx;

 private:
  bool initialised_ = false;
};

}  // namespace imaging
