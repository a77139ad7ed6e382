// The Palette dialog: the grid under the mouse, editing an entry or its
// alpha, loading and saving palette files with the dialog's messages, and
// the load option.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "imaging/algorithms/palette_file.h"
#include "imaging/dialogs/palette_dlg.h"
#include "imaging/dialogs/palette_grid_view.h"
#include "tests/imaging/dialogs/dialog_test_util.h"

namespace imaging::test {
namespace {

// Drives the Palette dialog through its grid, colour picker and file buttons, with the answers
// queued in a scripted service before the click that needs them. A test fills the entries with
// Open, works the dialog in Run's step and then checks entries, modified and load_option. Palette
// files are real ones in a temporary folder, written and read by the helpers here; a file that
// cannot be opened reads as empty. Entries are stored blue, green, red, alpha, while the dialog's
// text names red first.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and took all the bytes. It is closed on return, so the dialog can
// read it straight away.
bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Values wrap to a byte, so i * 3 is 44 for i = 100. With seed 1 the blue of entry i is i + 1,
// which never equals the i of Open's grey ramp, so each entry loaded from such a file counts as
// changed.
QByteArray Riff(int count, BYTE seed) {
  std::vector<RGBQUAD> entries(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    entries[static_cast<std::size_t>(i)] = {static_cast<BYTE>(seed + i), static_cast<BYTE>(i * 3),
                                            static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7)};
  }
  const std::vector<BYTE> bytes = WriteRiffPalette(entries);
  // The constructor with a length copies the bytes, zeros included, so nothing refers to the
  // vector after the return.
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

class PaletteDialog : public ::testing::Test {
 protected:
  // A dialog over a grey ramp of n entries (alpha 100).
  void Open(CPaletteDlg& dialog, int n) {
    // May be 0, as for a true-colour picture. It must not exceed the size of entries, which is
    // indexed below without a check.
    dialog.num_colours = n;
    for (int i = 0; i < n; ++i) {
      const auto v = static_cast<BYTE>(i);
      dialog.entries[static_cast<std::size_t>(i)] = {v, v, v, 100};
    }
  }
  int Run(CPaletteDlg& dialog, std::function<int(CPaletteDlg&)> step) {
    return RunDialog(*dialogs.get(), dialog, std::move(step));
  }
  // "Load ..." with the file chosen.
  void Load(CPaletteDlg& d, const QString& path) {
    // Queued before the click, because the click is what asks for the file.
    dialogs->AnswerFile(path);
    Click(d, 1006);
  }
  QString Path(const QString& name) const { return folder.filePath(name); }

  ui::ScopedScriptedDialogs dialogs;
  QTemporaryDir folder;
};

TEST_F(PaletteDialog, TheEntryUnderTheMouseIsNamedUpToTheGapAfterColumn15) {
  CPaletteDlg dialog;
  Open(dialog, 256);
  // Four different values, so the text 3, 2, 1, 4 shows that red and blue are taken from the right
  // places.
  dialog.entries[15] = {1, 2, 3, 4};
  ASSERT_EQ(Run(dialog,
                [](CPaletteDlg& d) {
                  EXPECT_EQ(d.EntryText(), QStringLiteral(" I = 0, RGBA = (0,0,0,0)"));
                  // The points used in these tests fit cells 12 pixels apart starting at (14, 14):
                  // (205 - 14) / 12 gives column 15, and y = 26 begins the second row, whose first
                  // entry is 16.
                  d.HoverAt({205, 14});
                  EXPECT_EQ(d.EntryText(), QStringLiteral(" I : 15, RGBA : 3, 2, 1, 4"));
                  d.HoverAt({206, 30});  // right of the grid: the text stays
                  EXPECT_EQ(d.EntryText(), QStringLiteral(" I : 15, RGBA : 3, 2, 1, 4"));
                  d.HoverAt({14, 26});
                  EXPECT_EQ(d.EntryText(), QStringLiteral(" I : 16, RGBA : 16, 16, 16, 100"));
                  return ui::IDCANCEL;
                }),
            ui::IDCANCEL);
}

TEST_F(PaletteDialog, DoubleClickEditsTheColourOrInAlphaModeTheAlpha) {
  CPaletteDlg dialog;
  Open(dialog, 16);
  // Used up in this order, one for each picker opened: a colour for entry 1, a colour whose red
  // becomes the alpha of entry 2, and a cancel.
  dialogs->AnswerColor(QColor(10, 20, 30));
  dialogs->AnswerColor(QColor(77, 0, 0));
  dialogs->AnswerColor(std::nullopt);
  ASSERT_EQ(Run(dialog,
                [](CPaletteDlg& d) {
                  EXPECT_EQ(d.selected, -1);
                  QTest::mouseDClick(d.Grid(), Qt::LeftButton, {}, QPoint(30, 16));  // entry 1
                  EXPECT_EQ(d.selected, 1);
                  Click(d, 1008);
                  QTest::mouseDClick(d.Grid(), Qt::LeftButton, {}, QPoint(42, 16));  // entry 2
                  QTest::mouseDClick(d.Grid(), Qt::LeftButton, {}, QPoint(16, 16));  // cancelled
                  // Row (40 - 14) / 12 = 2 would start at entry 32, past the 16 in use, so no
                  // picker opens and three answers are enough for four double clicks.
                  QTest::mouseDClick(d.Grid(), Qt::LeftButton, {}, QPoint(16, 40));  // no entry
                  EXPECT_EQ(d.selected, 2);
                  Click(d, 1004);
                  return ui::IDOK;
                }),
            ui::IDOK);
  const auto& shown = dialogs->shown();
  ASSERT_EQ(shown.size(), 4u) << "three colour dialogs, then the dialog itself";
  EXPECT_EQ(shown[0].text, QColor(1, 1, 1).name()) << "the entry's colour";
  EXPECT_EQ(shown[1].text, QColor(100, 100, 100).name()) << "the grey of its alpha";
  const RGBQUAD one = dialog.entries[1];
  EXPECT_EQ(std::tie(one.rgbRed, one.rgbGreen, one.rgbBlue, one.rgbReserved),
            std::tuple(BYTE(10), BYTE(20), BYTE(30), BYTE(100)));
  const RGBQUAD two = dialog.entries[2];
  // In alpha mode the colour is left alone: red is still the ramp's 2.
  EXPECT_EQ(std::tie(two.rgbRed, two.rgbReserved), std::tuple(BYTE(2), BYTE(77)));
  // A flag and not a count, as two entries were edited.
  EXPECT_EQ(dialog.modified, 1);
  EXPECT_EQ(dialog.load_option, 2);
}

TEST_F(PaletteDialog, SavedPalettesAreRiffFilesThatLoadBackWithTheirAlpha) {
  CPaletteDlg saver;
  Open(saver, 256);
  // One entry off the ramp with an alpha of its own, so that the round trip is tested on more than
  // the constant 100.
  saver.entries[200] = {9, 8, 7, 6};
  const QString path = Path(QStringLiteral("ramp.pal"));
  ASSERT_EQ(Run(saver,
                [&](CPaletteDlg& d) {
                  dialogs->AnswerFile(path);
                  Click(d, 1007);
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_EQ(saver.modified, 0) << "saving changes nothing";
  const QByteArray file = Read(path);
  EXPECT_EQ(file.size(), 1052);
  // The size field reads 0x0414 = 1044, the file's 1052 bytes less the 8 that precede the counted
  // part. The length is passed because the text contains zero bytes.
  EXPECT_EQ(file.left(16), QByteArray("RIFF\x14\x04\0\0PAL data", 16));
  const ui::FileDialogRequest& request = dialogs->file_requests().back();
  EXPECT_FALSE(request.open);
  EXPECT_EQ(request.title, QStringLiteral("Save file"));
  EXPECT_EQ(request.default_suffix, QStringLiteral("pal"));
  EXPECT_EQ(request.filters.size(), 2u);

  CPaletteDlg loader;
  Open(loader, 256);
  // Cleared so that a match with saver can come only from the file.
  for (RGBQUAD& e : loader.entries)
    e = {0, 0, 0, 0};
  ASSERT_EQ(Run(loader,
                [&](CPaletteDlg& d) {
                  Load(d, path);
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(std::memcmp(loader.entries.data(), saver.entries.data(), sizeof(loader.entries)), 0);
  EXPECT_EQ(loader.modified, 1);
  EXPECT_EQ(dialogs->file_requests().back().title, QStringLiteral("Open file"));
  EXPECT_TRUE(dialogs->file_requests().back().file_must_exist);
}

struct LoadCase {
  const char* what;
  QByteArray file;
  int num_colours;
  QStringList messages;
  int changed;  // entries that took the file's values
  // 1 for each file that was accepted, even if no entry changed, and 0 for the refused ones.
  int modified;
};

TEST_F(PaletteDialog, LoadingSaysWhatDoesNotFitAndRefusedFilesChangeNothing) {
  QByteArray truncated = Riff(256, 1).left(500);
  QByteArray wave = Riff(4, 1);
  // Replaces the form type at offset 8, which leaves a valid RIFF start that is not a palette.
  wave.replace(8, 4, "WAVE");
  QByteArray too_many = Riff(256, 1);  // announcing 257, with room for them
  // Bytes 22 and 23 hold the number of entries, low byte first: 1 + 256 = 257.
  too_many[22] = 1;
  too_many[23] = 1;
  too_many.append(QByteArray(4, '\0'));
  // A count that does not match is only warned about, and as many entries are taken as both sides
  // have: 256 into 16 changes 16, and 16 into 256 also changes 16.
  const LoadCase cases[] = {
      {"256 RIFF entries into 16", Riff(256, 1), 16, {"Warning: numcolors doesn't match"}, 16, 1},
      {"16 text entries into 256",
       "JASC-PAL\r\n0100\r\n16\r\n" + QByteArray("1 2 3\r\n").repeated(16),
       256,
       {"Warning: numcolors doesn't match"},
       16,
       1},
      {"any palette for a true-colour picture",
       Riff(4, 1),
       0,
       {"Warning: numcolors doesn't match"},
       0,
       1},
      {"257 entries", too_many, 16, {"Too much colors!"}, 0, 0},
      {"truncated RIFF", truncated, 16, {"Unknown contents!"}, 0, 0},
      {"WAV", wave, 16, {"Unknown contents!"}, 0, 0},
      {"empty", QByteArray(), 16, {"Unknown contents!"}, 0, 0},
      {"JASC alone", "JASC", 16, {"Unknown contents!"}, 0, 0},
      {"no entries", Riff(0, 1), 16, {"Warning: numcolors doesn't match"}, 0, 1},
      {"12-digit numbers", "JASC-PAL\n0100\n1\n100000000257 2 3\n", 1, {}, 1, 1},
  };
  // Numbers the files. The last of the ten rows becomes case9.pal, which the end of the test loads
  // again by name, so a row added before it shifts that number.
  int n = 0;
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path(QStringLiteral("case%1.pal").arg(n++));
    ASSERT_TRUE(Write(path, c.file));
    // Messages of earlier rows stay in the service; counting from here leaves just this row's.
    const qsizetype before = dialogs->MessageTexts().size();
    CPaletteDlg dialog;
    Open(dialog, c.num_colours);
    const auto start = dialog.entries;
    ASSERT_EQ(Run(dialog,
                  [&](CPaletteDlg& d) {
                    Load(d, path);
                    return ui::IDOK;
                  }),
              ui::IDOK);
    EXPECT_EQ(dialogs->MessageTexts().mid(before), c.messages);
    EXPECT_EQ(dialog.modified, c.modified);
    int changed = 0;
    // Goes over the whole array and not just num_colours entries, so a write past the picture's
    // colours is noticed.
    for (std::size_t i = 0; i < start.size(); ++i)
      changed += std::memcmp(&start[i], &dialog.entries[i], sizeof(RGBQUAD)) != 0 ? 1 : 0;
    EXPECT_EQ(changed, c.changed);
  }
  // 100000000257 taken modulo 256 as it is read: 1.
  const QString path = Path(QStringLiteral("case9.pal"));
  CPaletteDlg dialog;
  Open(dialog, 1);
  ASSERT_EQ(Run(dialog,
                [&](CPaletteDlg& d) {
                  Load(d, path);
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_EQ(dialog.entries[0].rgbRed, 1);
}

TEST_F(PaletteDialog, AFileThatCannotBeOpenedOrACancelledChoiceSaysNothing) {
  CPaletteDlg dialog;
  Open(dialog, 16);
  ASSERT_EQ(Run(dialog,
                [&](CPaletteDlg& d) {
                  // Three ways to end without a file: opening one that does not exist, cancelling
                  // the choice, and saving into a folder that does not exist.
                  Load(d, Path(QStringLiteral("missing.pal")));
                  dialogs->CancelFile();
                  Click(d, 1006);
                  dialogs->AnswerFile(Path(QStringLiteral("no/such/folder/x.pal")));
                  Click(d, 1007);
                  return ui::IDOK;
                }),
            ui::IDOK);
  EXPECT_TRUE(dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(dialog.modified, 0);
  EXPECT_EQ(dialog.load_option, 1) << "Maintain indexes on opening";
}

}  // namespace
}  // namespace imaging::test
