// The two choice dialogs of the camera start: the colour or monochrome
// variant of a model ("Select Camera") and the video device ("Select
// DSCamera"), answered as a user would through the dialog service.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "camera_ui/widgets/select_camera_dlg.h"
#include "camera_ui/widgets/select_ds_camera_dlg.h"
#include "tests/camera_ui/fake_ds_camera_calls.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/framework/scripted_dialog_service.h"

namespace camera_ui {
namespace {

using test::FakeDSCameraCalls;

// The entries in list order, so that a comparison checks the order as well as the texts.
QStringList Items(const QComboBox& combo) {
  QStringList items;
  for (int i = 0; i < combo.count(); ++i)
    items << combo.itemText(i);
  return items;
}

// Whether the list shows its longest entry whole and the dialog holds the list.
bool ShowsWholeNames(const QDialog& dialog, const QComboBox& combo) {
  // Widths are in pixels of the combo box's own font; an empty list gives 0. QRect::right() is the
  // last column inside, so a list of width 200 at x 0 has right() 199 and still fits a dialog 200
  // wide.
  int longest = 0;
  for (int i = 0; i < combo.count(); ++i)
    longest = std::max(longest, combo.fontMetrics().horizontalAdvance(combo.itemText(i)));
  return combo.width() > longest && combo.width() >= combo.sizeHint().width() &&
         combo.geometry().right() < dialog.width();
}

// Runs every type with both rows. The two types of a pair show the same list and lead to the same
// results, whichever of them was set: for 3 and 18 alike, row 0 gives 18 and row 1 gives 3. For
// type 8 both rows give 8.
TEST(SelectCameraDlg, OffersTheVariantsOfTypesThatShareAnIdentity) {
  // The two spaces in "Color  Camera" belong to the expected text.
  const QStringList mono_colour{"Monochrome Camera", "Color  Camera"};
  const QStringList krx{"Krx-1.31 Color", "Krx-1.31 CHS"};
  const struct {
    int type;
    bool needs_choice;
    QStringList items;
    int item0;  // the type after OK on each item
    int item1;
  } cases[] = {
      {3, true, mono_colour, 18, 3},
      {18, true, mono_colour, 18, 3},
      {12, true, mono_colour, 12, 13},
      {13, true, mono_colour, 12, 13},
      {17, true, mono_colour, 17, 23},
      {23, true, mono_colour, 17, 23},
      {8, true, krx, 8, 8},
      {30, false, {}, 30, 30},
      {36, false, {}, 36, 36},
      {0, false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    for (int item : {0, 1}) {
      ui::ScopedDialogService scoped(std::make_unique<ui::ScriptedDialogService>());
      auto& dialogs = static_cast<ui::ScriptedDialogService&>(ui::Dialogs());
      CSelectCameraDlg dialog;
      dialog.SetCameraType(c.type);
      EXPECT_EQ(dialog.NeedsChoice(), c.needs_choice);
      QStringList shown;
      // -2 is neither a row nor Qt's -1 for "nothing selected", so a callback that did not run
      // cannot pass for a real answer.
      int selected = -2;
      // The callback runs inside DoModal in place of the user, and the value it returns is what
      // DoModal gives back. It fills the locals above by reference, so they are checked after the
      // call.
      dialogs.AnswerModal([&](QDialog&) {
        shown = Items(dialog.Combo());
        selected = dialog.Combo().currentIndex();
        dialog.Combo().setCurrentIndex(item);
        return ui::IDOK;
      });
      EXPECT_EQ(ui::Dialogs().DoModal(dialog), ui::IDOK);
      EXPECT_EQ(shown, c.items);
      // Types without variants have no rows to choose from; their item0 and item1 in the table are
      // not compared.
      if (!c.items.isEmpty()) {
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(dialog.GetCameraType(), item == 0 ? c.item0 : c.item1);
      }
      EXPECT_EQ(dialog.windowTitle(), "Select Camera");
    }
  }
}

// The variants' names show whole; OK goes with a choice only (a type with
// no variants lists nothing).
TEST(SelectCameraDlg, ShowsTheNamesWholeAndOkOnlyWithAChoice) {
  // Two types with variants and one without. For 30 the list is empty, its longest name counts as
  // 0, and OK has to be disabled.
  for (int type : {3, 8, 30}) {
    SCOPED_TRACE(type);
    ui::ScopedDialogService scoped(std::make_unique<ui::ScriptedDialogService>());
    auto& dialogs = static_cast<ui::ScriptedDialogService&>(ui::Dialogs());
    CSelectCameraDlg dialog;
    dialog.SetCameraType(type);
    bool whole_names = false;
    bool ok_enabled = false;
    dialogs.AnswerModal([&](QDialog&) {
      whole_names = ShowsWholeNames(dialog, dialog.Combo());
      ok_enabled = dialog.OkButton().isEnabled();
      return ui::IDCANCEL;
    });
    ui::Dialogs().DoModal(dialog);
    EXPECT_TRUE(whole_names);
    EXPECT_EQ(ok_enabled, dialog.NeedsChoice());
  }
}

TEST(SelectCameraDlg, EscapeKeepsTheTypeAndTheOkButtonAccepts) {
  ui::ScopedDialogService scoped(std::make_unique<ui::ScriptedDialogService>());
  auto& dialogs = static_cast<ui::ScriptedDialogService&>(ui::Dialogs());
  CSelectCameraDlg dialog;
  // Type 13 belongs to row 1, and row 0 would give 12. Choosing row 0 and then cancelling shows
  // that a choice takes effect with OK and not when the row changes.
  dialog.SetCameraType(13);
  dialogs.AnswerModal([&](QDialog&) {
    dialog.Combo().setCurrentIndex(0);
    return ui::IDCANCEL;
  });
  EXPECT_EQ(ui::Dialogs().DoModal(dialog), ui::IDCANCEL);
  EXPECT_EQ(dialog.GetCameraType(), 13);

  // The template's OK button does what OK does.
  dialogs.AnswerModal([&](QDialog&) {
    dialog.Combo().setCurrentIndex(0);
    dialog.OkButton().click();
    // DoModal returns whatever the callback says, so the callback has to pass on what the click
    // really did to the dialog; a button without effect would end as IDCANCEL here.
    return dialog.result() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
  });
  EXPECT_EQ(ui::Dialogs().DoModal(dialog), ui::IDOK);
  EXPECT_EQ(dialog.GetCameraType(), 12);
}

TEST(SelectDSCameraDlg, ListsTheDevicesInOrderWithTheFirstChosenAndWideEnough) {
  ui::ScopedDialogService scoped(std::make_unique<ui::ScriptedDialogService>());
  auto& dialogs = static_cast<ui::ScriptedDialogService&>(ui::Dialogs());
  FakeDSCameraCalls calls;
  // The longest name comes last, so the width check cannot pass by looking at the first entry.
  calls.devices = {"Lab Webcam", "HD Camera",
                   "Quorvel Microscope Eyepiece Camera, full HD (USB 2.0 port 3)"};
  QStringList shown;
  int selected = -2;
  bool ok_enabled = false;
  bool whole_names = false;
  QString title;
  dialogs.AnswerModal([&](QDialog& dialog) {
    // SelectVideoDevice creates its dialog itself, and the callback is the test's way to reach it.
    auto& choice = static_cast<CSelectDSCameraDlg&>(dialog);
    shown = Items(choice.Combo());
    selected = choice.Combo().currentIndex();
    ok_enabled = choice.OkButton().isEnabled();
    whole_names = ShowsWholeNames(dialog, choice.Combo());
    title = dialog.windowTitle();
    // A row other than the preselected one, so that the 2 returned below must follow the user's
    // choice.
    choice.Combo().setCurrentIndex(2);
    return ui::IDOK;
  });
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), 2);
  EXPECT_EQ(shown, (QStringList{"Lab Webcam", "HD Camera",
                                "Quorvel Microscope Eyepiece Camera, full HD (USB 2.0 port 3)"}));
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(ok_enabled);
  EXPECT_TRUE(whole_names);
  EXPECT_EQ(title, "Select DSCamera");
  // Checked before the second selection, which works on the same fake and may add to its log.
  EXPECT_EQ(calls.Calls(), std::vector<std::string>{"Registerpixel"});

  // OK as the user presses it takes the first device, chosen from the start.
  dialogs.AnswerModal([](QDialog& dialog) {
    static_cast<CSelectDSCameraDlg&>(dialog).OkButton().click();
    return dialog.result() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
  });
  // Device 0 is a real answer, distinct from std::nullopt for no device; a caller must test the
  // optional and not the number.
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), 0);
}

TEST(SelectDSCameraDlg, OkIsDisabledWhileNoDeviceIsChosen) {
  ui::ScopedDialogService scoped(std::make_unique<ui::ScriptedDialogService>());
  auto& dialogs = static_cast<ui::ScriptedDialogService&>(ui::Dialogs());
  FakeDSCameraCalls calls;
  calls.devices.clear();
  // Starts as the opposite of what is expected, so the check fails if the callback does not run.
  bool ok_enabled = true;
  dialogs.AnswerModal([&](QDialog& dialog) {
    auto& choice = static_cast<CSelectDSCameraDlg&>(dialog);
    ok_enabled = choice.OkButton().isEnabled();
    return ui::IDCANCEL;
  });
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), std::nullopt);
  EXPECT_FALSE(ok_enabled);

  // A list whose choice is taken away disables OK again.
  calls.devices = {"Lab Webcam"};
  std::vector<bool> states;
  dialogs.AnswerModal([&](QDialog& dialog) {
    auto& choice = static_cast<CSelectDSCameraDlg&>(dialog);
    states.push_back(choice.OkButton().isEnabled());
    // Row 7 does not exist in a list of one, which clears the selection. It comes as a window
    // message and the way back through Qt's setter, so OK has to follow both.
    SendMessage(choice.Combo().GetSafeHwnd(), CB_SETCURSEL, 7, 0);
    states.push_back(choice.OkButton().isEnabled());
    choice.Combo().setCurrentIndex(0);
    states.push_back(choice.OkButton().isEnabled());
    return ui::IDCANCEL;
  });
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), std::nullopt);
  EXPECT_EQ(states, (std::vector<bool>{true, false, true}));
}

TEST(SelectDSCameraDlg, NoChoiceOrEscapeOpensNothing) {
  ui::ScopedDialogService scoped(std::make_unique<ui::ScriptedDialogService>());
  auto& dialogs = static_cast<ui::ScriptedDialogService&>(ui::Dialogs());
  FakeDSCameraCalls calls;
  // OK with nothing selected (its button is disabled then; accept() is
  // called anyway): the dialog itself gives -1, which opens nothing.
  int index = 0;
  dialogs.AnswerModal([&](QDialog& dialog) {
    auto& choice = static_cast<CSelectDSCameraDlg&>(dialog);
    choice.Combo().setCurrentIndex(-1);
    choice.accept();
    index = choice.GetIndex();
    // The dialog ends with IDOK although nothing is chosen, so SelectVideoDevice has to look at
    // the index as well as at the result.
    return ui::IDOK;
  });
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), std::nullopt);
  EXPECT_EQ(index, -1);
  // Escape after choosing.
  dialogs.AnswerModal([&](QDialog& dialog) {
    static_cast<CSelectDSCameraDlg&>(dialog).Combo().setCurrentIndex(1);
    return ui::IDCANCEL;
  });
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), std::nullopt);
  // No devices at all.
  calls.devices.clear();
  // A plain result instead of a callback answers the dialog without touching it: even OK on an
  // empty list has to give no device.
  dialogs.AnswerModal(ui::IDOK);
  EXPECT_EQ(SelectVideoDevice(calls, nullptr), std::nullopt);
}

// Drives the control through its window handle. The steps build on each other: rows and selection
// left by one message are what the next one meets.
TEST(HandleComboBox, AnswersTheComboBoxMessages) {
  ui::CHandleComboBox combo;
  const HWND hwnd = combo.GetSafeHwnd();
  // CB_ERR stands for "nothing selected" here and for a refused row further down.
  EXPECT_EQ(SendMessage(hwnd, CB_GETCURSEL, 0, 0), CB_ERR);
  // The text travels as a pointer in LPARAM, and the answer is the row it got: 0, 1, then 2. A
  // plain QComboBox would select the first entry added to an empty list; this control must not.
  EXPECT_EQ(SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
  EXPECT_EQ(SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("zweite Kamera")), 1);
  EXPECT_EQ(SendMessage(hwnd, CB_GETCURSEL, 0, 0), CB_ERR);  // adding selects nothing
  EXPECT_EQ(SendMessage(hwnd, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(hwnd, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(hwnd, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessage(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("third")), 2);
  EXPECT_EQ(SendMessage(hwnd, CB_GETCURSEL, 0, 0), 1);  // and keeps the selection
  // Row 5 of three is refused, and the refusal also drops the selection of row 1 that was there
  // before.
  EXPECT_EQ(SendMessage(hwnd, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessage(hwnd, CB_GETCURSEL, 0, 0), CB_ERR);
  // Entries added by message are the same ones Qt's own interface shows.
  EXPECT_EQ(combo.itemText(1), "zweite Kamera");
  SendMessage(hwnd, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(hwnd, CB_GETCOUNT, 0, 0), 0);
}

}  // namespace
}  // namespace camera_ui
