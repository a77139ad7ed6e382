// What the dialog tests share: running a dialog through the scripted dialog
// service, typing into its fields as a user does, and reading its controls by
// their template ids.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "imaging/dialogs/command_dialog.h"
#include "tests/ui/gui_test_util.h"
#include "ui/framework/scripted_dialog_service.h"

namespace imaging::test {

// Runs the dialog modally; the step sees it open (its start-up done) and
// answers with a button. Returns the code the dialog ended with.
template <class Dialog>
int RunDialog(ui::ScriptedDialogService& service, Dialog& dialog,
              std::function<int(Dialog&)> step) {
  service.AnswerModal([step](QDialog& shown) { return step(static_cast<Dialog&>(shown)); });
  return ui::Dialogs().DoModal(dialog);
}

inline QLineEdit* Edit(const CommandDialog& dialog, int id) {
  auto* edit = dialog.ItemAs<QLineEdit>(id);
  EXPECT_NE(edit, nullptr) << "no edit " << id;
  return edit;
}

inline QString Text(const CommandDialog& dialog, int id) {
  const QLineEdit* edit = Edit(dialog, id);
  return edit != nullptr ? edit->text() : QString();
}

// Replaces the field's text key by key, as a user types it (the field's
// edit notifications follow every key).
inline void Type(const CommandDialog& dialog, int id, const QString& text) {
  QLineEdit* edit = Edit(dialog, id);
  if (edit == nullptr)
    return;
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Sets a field's text without the user's edit notification.
inline void Put(const CommandDialog& dialog, int id, const QString& text) {
  if (QLineEdit* edit = Edit(dialog, id))
    edit->setText(text);
}

inline bool Checked(const CommandDialog& dialog, int id) {
  const auto* button = dialog.ItemAs<QAbstractButton>(id);
  EXPECT_NE(button, nullptr) << "no button " << id;
  return button != nullptr && button->isChecked();
}

// Clicks a radio, check box or push button as the mouse does.
inline void Click(const CommandDialog& dialog, int id) {
  auto* button = dialog.ItemAs<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  button->click();
}

inline QComboBox* List(const CommandDialog& dialog, int id) {
  auto* list = dialog.ItemAs<QComboBox>(id);
  EXPECT_NE(list, nullptr) << "no list " << id;
  return list;
}

inline QStringList ListTexts(const CommandDialog& dialog, int id) {
  QStringList texts;
  if (const QComboBox* list = List(dialog, id)) {
    for (int i = 0; i < list->count(); ++i)
      texts << list->itemText(i);
  }
  return texts;
}

}  // namespace imaging::test
