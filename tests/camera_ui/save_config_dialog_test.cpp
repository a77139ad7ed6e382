// The capture settings dialog on Qt's offscreen platform: alone under a
// window that keeps what it is sent (the pages' controls against the record,
// the compressor lists, the models' fine mode), and opened by the camera
// frame's "Config..." commands with the simulated cameras (the ways it ends,
// the camera restarted only for a new preview resolution, the monochrome
// camera's lock).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "camera_api/qvvcamera.h"
#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_catalogue.h"
#include "camera_ui/core/camera_messages.h"
#include "camera_ui/widgets/camera_dialogs_area.h"
#include "camera_ui/widgets/camera_frame.h"
#include "camera_ui/widgets/camera_preview_wnd.h"
#include "camera_ui/widgets/capture_settings_area.h"
#include "camera_ui/widgets/resolution_page.h"
#include "camera_ui/widgets/save_config_dlg.h"
#include "camera_ui/widgets/snap_save_page.h"
#include "camera_ui/widgets/video_save_page.h"
#include "platform/paths.h"
#include "sim/simulated_bus.h"
#include "tests/camera_ui/fake_camera_calls.h"
#include "tests/camera_ui/test_clock.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/handle_combo_box.h"
#include "ui/controls/hover_icon_button.h"
#include "ui/framework/message_window.h"
#include "ui/framework/profile.h"
#include "ui/framework/scripted_dialog_service.h"

namespace camera_ui {
namespace {

using ui::test::Pump;

// The codes the compressor lists and the record are compared by; a compressor is known by its code
// and not by its description.
constexpr media::FourCC kXvid = media::MakeFourCC('X', 'V', 'I', 'D');
constexpr media::FourCC kHfyu = media::MakeFourCC('H', 'F', 'Y', 'U');

// ---- the dialog alone

// Stands in for the camera frame: keeps the messages it is sent.
class FrameStandIn : public QWidget, public ui::MessageWindow {
 public:
  // Keeps the number of each message and drops its parameters, so a test can compare the whole
  // sequence, including that nothing else was sent.
  LRESULT WindowProc(const platform::Message& m) override {
    messages.push_back(m.msg);
    return 0;
  }
  std::vector<UINT> messages;
};

// What the capture settings hold, for comparing records.
std::string CaptureState(const CameraParam& p) {
  // Writes the fields into one string, so that two records compare in one step and a difference
  // can be read in the failure. The byte-sized fields go through int{}, as a stream would print
  // them as characters. A field that is not written here is not compared.
  std::ostringstream s;
  const SnapshotSettings& snap = p.Snap;
  const VideoSettings& video = p.Video;
  s << "snap " << snap.bConfig << ' ' << snap.sFilename << ' ' << snap.bNum << ' '
    << snap.bTimeStamp << ' ' << snap.bLapse << ' ' << int{snap.nSpace} << ' ' << snap.nCount << ' '
    << int{snap.uiFiletype} << ' ' << snap.sPath << " fine " << p.bFineMode << " video "
    << video.bConfig << ' ' << video.sFilename << ' ' << video.bNum << ' ' << video.bTimeStamp
    << ' ' << int{video.CompressID} << ' '
    << media::FourCCText(static_cast<media::FourCC>(video.Compress)) << ' ' << video.bTimeLimit
    << ' ' << video.TimeLimit << " res " << p.ResLock << ' ' << int{p.byPreviewRes} << ' '
    << int{p.byCaptureRes};
  return s.str();
}

class SaveConfigTest : public ::testing::Test {
 protected:
  // The model number is set before InitCameraParam fills the record, and the other fields after
  // it, so that the call cannot overwrite them. Naming and saving start out automatic, without
  // time stamps and without compression.
  SaveConfigTest() {
    param.nType = 30;
    InitCameraParam(param, fake);
    param.Snap.bConfig = 1;
    param.Snap.bTimeStamp = 0;
    param.Video.bConfig = 1;
    param.Video.bTimeStamp = 0;
    param.Video.Compress = static_cast<std::int32_t>(media::kUncompressedFourCC);
  }
  // Replaces the dialog of an earlier call, so references to that one end here. Without a list of
  // compressors the dialog takes the program's own, while an empty list means that none is
  // installed.
  CSaveConfigDlg& Open(int page = 0,
                       std::optional<std::vector<media::InstalledCompressor>> compressors = {}) {
    CSaveConfigDlg::Options options;
    options.compressors = std::move(compressors);
    dialog = std::make_unique<CSaveConfigDlg>(&frame, frame.GetSafeHwnd(), std::move(options));
    dialog->show();
    // The dialog is given the address of the fixture's record and writes to it on OK, so the tests
    // can look at param directly afterwards.
    dialog->ShowPage(&param, page);
    dialog->CopySettings(TRUE);
    Pump();
    return *dialog;
  }
  bool Enabled(CCameraPage& page, int id) { return page.IsControlEnabled(id); }

  // The dialog is declared last and so goes first, while the window it belongs to and the record
  // it points at still exist.
  FrameStandIn frame;
  test::FakeCameraCalls fake{30};
  CameraParam param;
  std::unique_ptr<CSaveConfigDlg> dialog;
};

TEST_F(SaveConfigTest, TheTabsAndTheFileTypesBothWays) {
  param.Snap.uiFiletype = kCaptureTiff;
  CSaveConfigDlg& dlg = Open(1);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Config Property of Save"));
  ASSERT_EQ(dlg.Tabs().count(), 3);
  EXPECT_EQ(dlg.Tabs().tabText(0), QStringLiteral("Snap"));
  EXPECT_EQ(dlg.Tabs().tabText(1), QStringLiteral("Video"));
  EXPECT_EQ(dlg.Tabs().tabText(2), QStringLiteral("Resolution"));
  EXPECT_EQ(dlg.Tabs().currentIndex(), 1);
  auto* type = dlg.SnapPage().ControlAs<QComboBox>(CSnapSavePage::kType);
  EXPECT_EQ(type->currentText(), QStringLiteral(".tiff"));
  EXPECT_EQ(dlg.VideoPage().ControlAs<QComboBox>(CVideoSavePage::kType)->currentText(),
            QStringLiteral(".avi"));
  // Changes the choice in the list alone; the record follows with the OK below.
  type->setCurrentIndex(type->findText(QStringLiteral(".raw")));
  dlg.OkButton().click();
  Pump();
  EXPECT_EQ(param.Snap.uiFiletype, kCaptureRaw);
  EXPECT_EQ(frame.messages, std::vector<UINT>{WM_SAVE_CONFIG_DLG_CLOSED})
      << "no restart for the same preview resolution";

  // A type that is no single file type shows ".bmp".
  for (auto [stored, shown] : {std::pair{3, ".bmp"}, std::pair{1, ".jpg"}, std::pair{0, ".bmp"}}) {
    // Of the three values, 1 is a type of its own, 3 has more than one bit set and 0 has none.
    param.Snap.uiFiletype = static_cast<std::uint8_t>(stored);
    Open();
    EXPECT_EQ(dialog->SnapPage().ControlAs<QComboBox>(CSnapSavePage::kType)->currentText(),
              QString::fromLatin1(shown))
        << stored;
  }
}

// Which naming and time-lapse controls take input, for the naming choice and
// the two checks.
TEST_F(SaveConfigTest, TheSnapPagesEnableTable) {
  CSaveConfigDlg& dlg = Open();
  CSnapSavePage& snap = dlg.SnapPage();
  const int name_controls[] = {CSnapSavePage::kNameText, CSnapSavePage::kName,
                               CSnapSavePage::kPlus1, CSnapSavePage::kNum, CSnapSavePage::kPlus2};
  const int lapse_controls[] = {CSnapSavePage::kIntervalText, CSnapSavePage::kInterval,
                                CSnapSavePage::kFramesText, CSnapSavePage::kFrames};
  // Each row gives the naming choice and the two checks, then which groups take input. A time
  // stamp takes the place of the name and number, so it closes the name group. The interval and
  // frame count need automatic naming and the time-lapse check together; with the save dialog
  // chosen all three groups are closed, whatever the checks were.
  const struct {
    bool automatic, time_stamp, lapse;
    bool name, stamp_and_lapse_checks, lapse_values;
  } rows[] = {
      {true, false, false, true, true, false},   {true, true, false, false, true, false},
      {true, false, true, true, true, true},     {true, true, true, false, true, true},
      {false, false, true, false, false, false}, {false, true, false, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.automatic << row.time_stamp << row.lapse);
    // Goes through the row's own choice first, so that the checks are set up after a real change
    // of the naming choice.
    snap.ControlAs<QRadioButton>(row.automatic ? CSnapSavePage::kUseSaveConfig
                                               : CSnapSavePage::kUseSaveDialog)
        ->click();
    // The checks are clicked while they take input.
    snap.ControlAs<QRadioButton>(CSnapSavePage::kUseSaveConfig)->click();
    for (auto [id, on] : {std::pair{CSnapSavePage::kTimeStamp, row.time_stamp},
                          std::pair{CSnapSavePage::kTimeLapse, row.lapse}}) {
      // A click turns a check over, so it is clicked only where its state differs from the row's.
      // The rows share one dialog, and the checks may still hold the state of the row before.
      auto* check = snap.ControlAs<QCheckBox>(id);
      if (check->isChecked() != on)
        check->click();
    }
    // The save dialog choice comes last because it disables both checks, and a disabled check
    // ignores click().
    if (!row.automatic)
      snap.ControlAs<QRadioButton>(CSnapSavePage::kUseSaveDialog)->click();
    for (int id : name_controls)
      EXPECT_EQ(Enabled(snap, id), row.name) << id;
    for (int id : {CSnapSavePage::kTimeStamp, CSnapSavePage::kTimeLapse})
      EXPECT_EQ(Enabled(snap, id), row.stamp_and_lapse_checks) << id;
    for (int id : lapse_controls)
      EXPECT_EQ(Enabled(snap, id), row.lapse_values) << id;
    // The path control exists on the page but stays hidden and disabled in each row.
    EXPECT_FALSE(Enabled(snap, CSnapSavePage::kPath)) << "never shown";
    EXPECT_FALSE(snap.Control(CSnapSavePage::kPath)->isVisibleTo(&snap));
  }
}

TEST_F(SaveConfigTest, TheSaveDialogChoiceResetsTheTimeLapseInThePage) {
  param.Snap.bLapse = 1;
  param.Snap.nSpace = 30;
  param.Snap.nCount = 200;
  CSaveConfigDlg& dlg = Open();
  CSnapSavePage& snap = dlg.SnapPage();
  EXPECT_EQ(snap.ControlAs<QLineEdit>(CSnapSavePage::kInterval)->text(), QStringLiteral("30"));
  snap.ControlAs<QRadioButton>(CSnapSavePage::kUseSaveDialog)->click();
  // The choice puts the fields back to an interval of 0 and 1 frame at once, in the page only; the
  // 30 and 200 stay in the record until OK writes the page.
  EXPECT_EQ(snap.ControlAs<QLineEdit>(CSnapSavePage::kInterval)->text(), QStringLiteral("0"));
  EXPECT_EQ(snap.ControlAs<QLineEdit>(CSnapSavePage::kFrames)->text(), QStringLiteral("1"));
  EXPECT_EQ(param.Snap.nSpace, 30) << "the record waits for OK";
  dlg.OkButton().click();
  EXPECT_EQ(param.Snap.bConfig, 0);
  EXPECT_EQ(param.Snap.nSpace, 0);
  EXPECT_EQ(param.Snap.nCount, 1);
}

// Cancel and Escape put back what the pages may have written; the close box
// writes nothing.
TEST_F(SaveConfigTest, CancelEscapeAndTheCloseBoxLeaveTheRecordAsItWas) {
  param.Video.Compress = static_cast<std::int32_t>(kHfyu);
  // A full copy to start the record afresh from, beside the string that the comparisons use.
  const CameraParam initial = param;
  const std::string before = CaptureState(param);
  for (const char* way : {"Cancel", "Escape", "close box"}) {
    SCOPED_TRACE(way);
    frame.messages.clear();
    CSaveConfigDlg& dlg = Open();
    QTest::keyClicks(dlg.SnapPage().Control(CSnapSavePage::kName), QStringLiteral("x"));
    dlg.SnapPage().ControlAs<QCheckBox>(CSnapSavePage::kNum)->click();
    dlg.VideoPage().ControlAs<QComboBox>(CVideoSavePage::kCompressor)->setCurrentIndex(0);
    // What an earlier "OK" of the pages would write is in the record.
    dlg.SnapPage().StoreValues(&param);
    // Now the record differs from its state at opening, so Cancel and Escape have something to
    // undo. Without these two calls the test would pass for a dialog that merely writes nothing.
    dlg.VideoPage().StoreValues(&param);
    if (std::string_view(way) == "Cancel") {
      dlg.CancelButton().click();
      EXPECT_EQ(CaptureState(param), before);
    } else if (std::string_view(way) == "Escape") {
      // The key goes to a control on a page and not to the dialog, as it would with the focus
      // there, and still has to end the dialog.
      QTest::keyClick(dlg.VideoPage().Control(CVideoSavePage::kCompressor), Qt::Key_Escape);
      EXPECT_EQ(CaptureState(param), before);
    } else {
      // The close box neither stores nor restores, so the state to expect is the one just written
      // by the pages and not the one at opening.
      const std::string written = CaptureState(param);
      dlg.close();
      EXPECT_EQ(CaptureState(param), written);
      param = initial;
    }
    Pump();
    EXPECT_FALSE(dlg.isVisible());
    // The window is told once, with the same message, whichever way the dialog ended.
    EXPECT_EQ(frame.messages, std::vector<UINT>{WM_SAVE_CONFIG_DLG_CLOSED});
  }
}

TEST_F(SaveConfigTest, EnterKeepsItOpen) {
  CSaveConfigDlg& dlg = Open();
  // Return in a name field and Enter on the OK button itself are both tried: neither may end the
  // dialog, and no closed message may go out.
  QTest::keyClick(dlg.SnapPage().Control(CSnapSavePage::kName), Qt::Key_Return);
  QTest::keyClick(&dlg.OkButton(), Qt::Key_Enter);
  Pump();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(frame.messages.empty());
}

TEST_F(SaveConfigTest, FileNamesTakeNoSlashAndAnEmptyOneIsVq) {
  CSaveConfigDlg& dlg = Open();
  for (int id : {0, 1}) {
    CCameraPage& page = id == 0 ? static_cast<CCameraPage&>(dlg.SnapPage())
                                : static_cast<CCameraPage&>(dlg.VideoPage());
    // The snap page's number is used on both pages, which works only as long as the video page's
    // name field has the same one.
    auto* name = page.ControlAs<QLineEdit>(CSnapSavePage::kName);
    name->clear();
    // Typed key by key, so that the field's own check of its input sees each character: of "a/b"
    // the slash is refused and "ab" remains.
    QTest::keyClicks(name, QStringLiteral("a/b"));
    EXPECT_EQ(name->text(), QStringLiteral("ab"));
  }
  dlg.OkButton().click();
  EXPECT_EQ(param.Snap.sFilename, "ab");
  EXPECT_EQ(param.Video.sFilename, "ab");
  // A new dialog on the same record, which now holds "ab" for both names; emptied fields are
  // stored as the default name and not as an empty string.
  Open();
  dialog->SnapPage().ControlAs<QLineEdit>(CSnapSavePage::kName)->clear();
  dialog->VideoPage().ControlAs<QLineEdit>(CVideoSavePage::kName)->clear();
  dialog->OkButton().click();
  EXPECT_EQ(param.Snap.sFilename, "Vq");
  EXPECT_EQ(param.Video.sFilename, "Vq");
}

TEST_F(SaveConfigTest, TheCompressorListsAndWhatOkStores) {
  // The first number of each entry, 3 and 4, is the compressor's own and differs from its place in
  // the list, 0 and 1, so the test can tell which of them is stored.
  const std::vector<media::InstalledCompressor> two{{3, kXvid, "Xvid MPEG-4"},
                                                    {4, kHfyu, "Huffyuv"}};
  // The code decides what is shown, not the stored index: HFYU with index 0 still finds "Huffyuv"
  // at place 1. A code that is not installed falls to "No Compressor", which comes after the
  // installed ones and so is stored as 2 with two of them and as 0 with none.
  const struct {
    const char* what;
    std::vector<media::InstalledCompressor> installed;
    media::FourCC code;
    std::uint8_t id;
    QString shown;
    media::FourCC stored_code;
    int stored_id;
  } cases[] = {
      {"none installed", {}, kHfyu, 1, "No Compressor", media::kUncompressedFourCC, 0},
      {"an index beyond two", two, media::MakeFourCC('D', 'I', 'V', 'X'), 5, "No Compressor",
       media::kUncompressedFourCC, 2},
      {"HFYU with a stale index", two, kHfyu, 0, "Huffyuv", kHfyu, 1},
      {"uncompressed", two, media::kUncompressedFourCC, 0, "No Compressor",
       media::kUncompressedFourCC, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    param.Video.Compress = static_cast<std::int32_t>(c.code);
    param.Video.CompressID = c.id;
    CSaveConfigDlg& dlg = Open(1, c.installed);
    auto* combo = dlg.VideoPage().ControlAs<QComboBox>(CVideoSavePage::kCompressor);
    // One entry for each installed compressor and one for "No Compressor" at the end.
    ASSERT_EQ(combo->count(), static_cast<int>(c.installed.size()) + 1);
    EXPECT_EQ(combo->itemText(combo->count() - 1), QStringLiteral("No Compressor"));
    EXPECT_EQ(combo->currentText(), c.shown);
    EXPECT_FALSE(Enabled(dlg.VideoPage(), CVideoSavePage::kConfig));
    // The first entry is a compressor where there are any and "No Compressor" where there are
    // none; the configure button stays closed for both.
    combo->setCurrentIndex(0);
    EXPECT_FALSE(Enabled(dlg.VideoPage(), CVideoSavePage::kConfig)) << "no encoder has one";
    // The line above has changed the choice, so the one that belongs to the record is selected
    // again before OK stores it.
    combo->setCurrentIndex(media::CompressorSelection(dlg.VideoPage().Compressors(), c.code, c.id));
    dlg.OkButton().click();
    // Compared as text, so that a failure shows the four letters and not a number.
    EXPECT_EQ(media::FourCCText(static_cast<media::FourCC>(param.Video.Compress)),
              media::FourCCText(c.stored_code));
    EXPECT_EQ(param.Video.CompressID, c.stored_id);
  }
  // This program's own list: the encoders' names, then "No Compressor".
  CSaveConfigDlg& dlg = Open(1);
  // Without a list from the test the page asks for the installed compressors itself, so the
  // expected names come from the same call and not from fixed strings.
  auto* combo = dlg.VideoPage().ControlAs<QComboBox>(CVideoSavePage::kCompressor);
  const std::vector<media::InstalledCompressor> installed = media::InstalledCompressors();
  ASSERT_EQ(combo->count(), static_cast<int>(installed.size()) + 1);
  for (std::size_t i = 0; i < installed.size(); ++i)
    EXPECT_EQ(combo->itemText(static_cast<int>(i)).toStdString(), installed[i].description);
}

TEST_F(SaveConfigTest, TheVideoPagesTimeLimit) {
  param.Video.bTimeLimit = 0;
  CSaveConfigDlg& dlg = Open(1);
  CVideoSavePage& video = dlg.VideoPage();
  // The limit's field and both of its labels are closed while the check is off; the click below
  // opens them.
  for (int id : {CVideoSavePage::kLimitText, CVideoSavePage::kTimeLimit, CVideoSavePage::kSecText})
    EXPECT_FALSE(Enabled(video, id)) << id;
  video.ControlAs<QCheckBox>(CVideoSavePage::kUseTimeLimit)->click();
  EXPECT_TRUE(Enabled(video, CVideoSavePage::kTimeLimit));
  auto* limit = video.ControlAs<QLineEdit>(CVideoSavePage::kTimeLimit);
  // Emptied first, as typing adds to the text already there: the record should get 45 and nothing
  // in front of it.
  limit->clear();
  QTest::keyClicks(limit, QStringLiteral("45"));
  dlg.OkButton().click();
  EXPECT_EQ(param.Video.bTimeLimit, 1);
  EXPECT_EQ(param.Video.TimeLimit, 45u);
}

// Only the model with a fine mode offers it.
TEST_F(SaveConfigTest, UseFineModeOnlyOnTheModelThatHasIt) {
  for (int type : {14, 30, 36, 21}) {
    SCOPED_TRACE(type);
    // Each model gets its own set of calls and a record started from nothing, so no setting of the
    // model before is carried over.
    test::FakeCameraCalls calls(type);
    param = CameraParam();
    param.nType = type;
    ASSERT_EQ(InitCameraParam(param, calls), 1);
    // The mode is switched on where the model has it, so that the click below switches it off and
    // OK has a change to store.
    param.bFineMode = type == 14 ? 1 : 0;
    CSaveConfigDlg& dlg = Open();
    auto* fine = dlg.SnapPage().ControlAs<QCheckBox>(CSnapSavePage::kFineMode);
    EXPECT_EQ(fine->isEnabled(), type == 14);
    EXPECT_EQ(fine->isChecked(), type == 14);
    if (type == 14) {
      fine->click();
      dlg.OkButton().click();
      EXPECT_EQ(param.bFineMode, 0);
    }
  }
}

TEST_F(SaveConfigTest, TheVideoDeviceWindowHasNoResolutionPage) {
  // Built here and not by Open, which has no way to leave the resolution page out.
  CSaveConfigDlg::Options options;
  options.no_resolution_page = true;
  options.compressors = std::vector<media::InstalledCompressor>{};
  CSaveConfigDlg dlg(&frame, frame.GetSafeHwnd(), std::move(options));
  dlg.show();
  dlg.ShowPage(&param, 2);
  dlg.CopySettings(TRUE);
  EXPECT_EQ(dlg.Tabs().count(), 2);
  EXPECT_EQ(dlg.Tabs().currentIndex(), 0) << "page 2 is none of its tabs";
  // The three resolution fields are noted before the click on OK and compared after it; a page
  // that is not there must not write them.
  const std::string resolutions = std::to_string(param.ResLock) + ' ' +
                                  std::to_string(param.byPreviewRes) + ' ' +
                                  std::to_string(param.byCaptureRes);
  // The number check starts out on, so one click and OK leave 0 in the record.
  dlg.VideoPage().ControlAs<QCheckBox>(CVideoSavePage::kNum)->click();
  dlg.OkButton().click();
  EXPECT_EQ(param.Video.bNum, 0) << "the pages shown are written";
  EXPECT_EQ(std::to_string(param.ResLock) + ' ' + std::to_string(param.byPreviewRes) + ' ' +
                std::to_string(param.byCaptureRes),
            resolutions)
      << "the resolutions are not";
  Pump();
  EXPECT_EQ(frame.messages, std::vector<UINT>{WM_SAVE_CONFIG_DLG_CLOSED});
}

// ---- opened by the camera frame, on the simulated cameras

class FrameSaveConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A camera new to this computer, with no parameter teams yet.
    for (const char* file : {"/QUORVEL.ini", "/CMOSXav.reg", "/CCDXomII.reg"})
      std::remove((platform::ConfigFolder() + file).c_str());
    profile = std::make_unique<ui::Profile>();
    for (const char* section : {"FileSave", "VideoSave", "Cross", "KrxXavN", "KryXomIIBW"})
      profile->RemoveProfileEntry(QString::fromLatin1(section));
  }
  // The frame goes first, while the camera it uses is still there; then the library lets go of the
  // camera and the bus is emptied for the next test. The frame pointer is null here if the test
  // itself closed the frame and it has been deleted.
  void TearDown() override {
    if (frame != nullptr) {
      frame->close();
      Pump();
    }
    QvVCamera_SetCamera(-1);
    bus.Select(sim::CameraModel::kNone);
  }
  // The order matters: the model is put on the bus before the library looks for cameras, and the
  // preview resolution is in the profile before the frame opens and reads it. The type passed in
  // has to be the one the library reports for the model.
  void Open(sim::CameraModel model, int type) {
    bus.Select(model);
    ASSERT_EQ(QvVCamera_ReflashCamera(), 1);
    // The colour camera's smallest picture keeps the preview's work small.
    if (model == sim::CameraModel::kXav)
      profile->WriteProfileInt(QStringLiteral("KrxXavN"), QStringLiteral("Preview"), 3);
    ASSERT_EQ(QvVCameraGetCameraID().id, type);
    CameraFrameEnvironment environment;
    environment.default_save_path = [] { return QStringLiteral("/pictures"); };
    environment.profile = profile.get();
    environment.parts = DefaultCameraFrameParts();
    frame = CCameraFrame::Open(type, false, *calls, std::move(environment));
    ASSERT_NE(frame, nullptr);
    Pump();
    // The frame holds its parts as extensions of a common type, so the two needed here are found
    // by their class. The plain pointers are good only as long as the frame lives.
    for (const auto& extension : frame->Extensions()) {
      if (auto* found = dynamic_cast<CameraDialogsArea*>(extension.get()))
        area = found;
      if (auto* found = dynamic_cast<CaptureSettingsArea*>(extension.get()))
        settings = found;
    }
    ASSERT_NE(area, nullptr);
    ASSERT_NE(settings, nullptr);
  }
  // Runs a command as the menu would and returns the settings dialog that is open afterwards, or
  // null if there is none. That dialog may be one that was open before.
  CSaveConfigDlg* Command(UINT id) {
    frame->ExecuteCommand(id);
    Pump();
    return settings->CaptureSettingsDialog();
  }

  // The clock comes before the scope that puts it in place, so the scope ends while the clock
  // still exists.
  test::TestClock clock{true, 5};
  platform::ScopedClock scoped_clock{clock};
  ui::ScopedScriptedDialogs dialogs;
  sim::SimulatedBus& bus = sim::SimulatedBus::Instance();
  std::unique_ptr<CameraCalls> calls = MakeQvVCameraCalls();
  std::unique_ptr<ui::Profile> profile;
  // Becomes null by itself when the frame is deleted, which lets TearDown tell whether there is
  // still one to close.
  QPointer<CCameraFrame> frame;
  CameraDialogsArea* area = nullptr;
  CaptureSettingsArea* settings = nullptr;
};

TEST_F(FrameSaveConfigTest, TheConfigCommandsOpenTheirPagesAndEveryWayOutEndsTheBusyState) {
  Open(sim::CameraModel::kXav, 30);
  const std::pair<UINT, int> commands[] = {{CaptureSettingsArea::ID_SNAP_CONFIG, 0},
                                           {CaptureSettingsArea::ID_VIDEO_CONFIG, 1},
                                           {CaptureSettingsArea::ID_RESOLUTION_CONFIG, 2}};
  for (auto [command, page] : commands) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(frame->QueryCommand(command).enabled().value_or(false));
    // A guarded pointer, as the dialog is deleted when it ends; the check for null further down
    // relies on it.
    QPointer<CSaveConfigDlg> dlg = Command(command);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Tabs().currentIndex(), page);
    EXPECT_EQ(frame->BusyState(), kBusyCaptureSettings);
    // The resolutions are the camera library's list for the model.
    const ui::CHandleComboBox& preview = dlg->ResolutionPage().PreviewList();
    // The 4 entries belong to this model, with its largest picture first; the preselected one is
    // the frame's current preview resolution.
    ASSERT_EQ(preview.count(), 4);
    EXPECT_EQ(preview.itemText(0), QStringLiteral("2592*1944"));
    EXPECT_EQ(preview.currentIndex(), frame->Param().byPreviewRes);
    // Another "Config..." raises the open dialog; the property dialog waits.
    EXPECT_EQ(Command(CaptureSettingsArea::ID_SNAP_CONFIG), dlg.data());
    EXPECT_EQ(dlg->Tabs().currentIndex(), page);
    // The property dialog is refused because of the busy state, so its pointer stays null while
    // the settings are open.
    frame->ExecuteCommand(CCameraFrame::ID_CAMERA_PROPERTY);
    Pump();
    EXPECT_EQ(area->PropertyDialog(), nullptr);
    // Escape ends the dialog, and with it have to go the dialog itself, the area's pointer to it
    // and the busy state; otherwise the next command in the loop would find the frame still busy.
    QTest::keyClick(dlg.data(), Qt::Key_Escape);
    Pump();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_EQ(settings->CaptureSettingsDialog(), nullptr);
    EXPECT_EQ(frame->BusyState(), kIdle);
  }
  // Busy with something else, the commands do nothing.
  frame->SetBusyState(kBusyRecording);
  // Null here means that no dialog was opened, as the loop has closed the last one.
  EXPECT_EQ(Command(CaptureSettingsArea::ID_VIDEO_CONFIG), nullptr);
  frame->SetBusyState(kIdle);
  // The frame closing takes an open dialog with it.
  QPointer<CSaveConfigDlg> open = Command(CaptureSettingsArea::ID_VIDEO_CONFIG);
  ASSERT_NE(open, nullptr);
  frame->close();
  Pump();
  EXPECT_TRUE(open.isNull());
}

// A dialog that went without its closed message (deleted under the frame)
// still ends its busy state when the message comes, so the commands that
// need the camera alone come back.
TEST_F(FrameSaveConfigTest, ADialogThatIsGoneStillEndsItsBusyState) {
  Open(sim::CameraModel::kXav, 30);
  ASSERT_NE(Command(CaptureSettingsArea::ID_SNAP_CONFIG), nullptr);
  // Deletes the dialog directly, so it sends no closed message and the frame stays busy until the
  // message is sent by hand below.
  delete settings->CaptureSettingsDialog();
  EXPECT_EQ(frame->BusyState(), kBusyCaptureSettings);
  SendMessage(frame->GetSafeHwnd(), WM_SAVE_CONFIG_DLG_CLOSED, 0, 0);
  EXPECT_EQ(frame->BusyState(), kIdle);
  // That a dialog opens again shows the frame is really free and not held up by the one that is
  // gone.
  EXPECT_NE(Command(CaptureSettingsArea::ID_VIDEO_CONFIG), nullptr);
}

// A new preview resolution restarts the camera in it; a new capture
// resolution alone does not.
TEST_F(FrameSaveConfigTest, OkRestartsTheCameraOnlyForANewPreviewResolution) {
  Open(sim::CameraModel::kXav, 30);
  CameraParam& p = frame->Param();
  // The test needs a model whose lock can be released, as it changes the capture resolution on its
  // own.
  ASSERT_EQ(p.bResLockOptional, 1);
  // The preview's count of thread starts tells a restart: a camera that runs on leaves it as it
  // was.
  const auto starts = [&] { return frame->Preview().Pipeline().GetCounts().thread_starts; };
  const auto started = starts();
  const int width = p.nWidth;

  CSaveConfigDlg* dlg = Command(CaptureSettingsArea::ID_RESOLUTION_CONFIG);
  ASSERT_NE(dlg, nullptr);
  CResolutionPage& page = dlg->ResolutionPage();
  // While the lock is closed the two lists follow each other, and a new capture resolution would
  // bring a new preview resolution with it.
  if (page.Locked())
    page.LockButton().click();
  ASSERT_FALSE(page.Locked());
  page.CaptureList().setCurrentIndex(0);
  dlg->OkButton().click();
  Pump();
  EXPECT_EQ(p.byCaptureRes, 0);
  EXPECT_EQ(p.ResLock, 0);
  EXPECT_EQ(starts(), started);

  dlg = Command(CaptureSettingsArea::ID_RESOLUTION_CONFIG);
  ASSERT_NE(dlg, nullptr);
  // Picks an entry that differs from the current one: 2 if the preview is at 3, else 3. Choosing
  // the current one again would not restart the camera.
  const int other = p.byPreviewRes == 3 ? 2 : 3;
  dlg->ResolutionPage().PreviewList().setCurrentIndex(other);
  dlg->OkButton().click();
  Pump();
  EXPECT_EQ(p.byPreviewRes, other);
  // The count may rise by more than one, so the test asks for more starts and not for an exact
  // number.
  EXPECT_GT(starts(), started);
  EXPECT_EQ(p.nState, kCameraRunning);
  EXPECT_NE(p.nWidth, width) << "running in the new resolution";
  EXPECT_EQ(frame->BusyState(), kIdle);
}

// The monochrome camera keeps one resolution for preview and capture.
TEST_F(FrameSaveConfigTest, AModelWithoutAnOptionalLockKeepsItClosed) {
  Open(sim::CameraModel::kXomII, 36);
  ASSERT_EQ(frame->Param().bResLockOptional, 0);
  CSaveConfigDlg* dlg = Command(CaptureSettingsArea::ID_RESOLUTION_CONFIG);
  ASSERT_NE(dlg, nullptr);
  CResolutionPage& page = dlg->ResolutionPage();
  // The arrow keys below need a second entry to move to.
  ASSERT_GE(page.PreviewList().count(), 2);
  EXPECT_TRUE(page.Locked());
  page.LockButton().click();
  Pump();
  EXPECT_TRUE(page.Locked()) << "it cannot be released";
  // The lists follow each other as the user chooses.
  QTest::keyClick(&page.PreviewList(), Qt::Key_Down);
  Pump();
  EXPECT_EQ(page.CaptureList().currentIndex(), page.PreviewList().currentIndex());
  // The way back starts from the capture list, which shows that either list leads the other.
  QTest::keyClick(&page.CaptureList(), Qt::Key_Up);
  Pump();
  EXPECT_EQ(page.PreviewList().currentIndex(), page.CaptureList().currentIndex());
}

}  // namespace
}  // namespace camera_ui
