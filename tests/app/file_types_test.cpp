/*
 * Checks how image formats, file dialog filters and file names map to one another, first through
 * the plain functions and then through the application's file dialogs. A format number is not a
 * filter position: the open and save lists are numbered separately from 0, and they drift apart
 * after the metafile row, which only the open list has. The dialog test relies on these mappings
 * in both directions, from a format to the filter shown first and from the chosen filter back to a
 * format.
 */
#include <gtest/gtest.h>

#include "app/qvview_app.h"
#include "app_fixture.h"
#include "imaging/widgets/image_file_types.h"

namespace app::test {
namespace {

using namespace imaging;

TEST(FileTypes, OpenListsSixteenFiltersAndSaveFifteenWithoutMetafiles) {
  const auto open = FileDialogFilters(true);
  const auto save = FileDialogFilters(false);
  // The sizes are asserted first because the fixed indexes below, up to 15, would otherwise read
  // past the end.
  ASSERT_EQ(open.size(), 16u);
  ASSERT_EQ(save.size(), 15u);
  EXPECT_EQ(save.front().first, QStringLiteral("Supported files"));
  EXPECT_EQ(open[10].first, QStringLiteral("WMF EMF files"));
  for (const auto& [description, pattern] : save)
    EXPECT_NE(description, QStringLiteral("WMF EMF files"));
  // RAS stands before PNM, as the table has them.
  EXPECT_EQ(open[14].first, QStringLiteral("RAS files"));
  EXPECT_EQ(open[15].first, QStringLiteral("PNM files"));

  const QString filter = BuildFileFilter(false);
  // Two terminators for each of the 15 save filters make 30.
  EXPECT_EQ(filter.count(QChar(u'\0')), 30);
  EXPECT_TRUE(filter.startsWith(QStringLiteral("Supported files")));
  EXPECT_TRUE(BuildFileFilter(true).contains(QStringLiteral("WMF EMF files")));
}

TEST(FileTypes, PositionsFormatsAndTextsFollowTheEnabledRows) {
  // An index of -1 means the format is not in that list. Format 10 is missing from the save list,
  // so format 11 sits at 11 for opening but at 10 for saving; formats 15 and 14 stand in swapped
  // order in both.
  const struct {
    int format;
    int open_index;
    int save_index;
    // Null skips the check of the extensions, as for the "Supported files" row; an empty string
    // demands an empty result.
    const char* extensions;
    const char* default_extension;
    bool can_save;
  } cases[] = {
      {-1, 0, 0, nullptr, "bmp", true},
      {1, 1, 1, "*.bmp", "bmp", true},
      {3, 3, 3, "*.jpg;*.jpeg", "jpg", true},
      {6, 6, 6, "*.tif;*.tiff", "tif", true},
      {9, 9, 9, "*.wbmp", "wbmp", true},
      {10, 10, -1, "*.wmf;*.emf", "wmf", false},
      {11, 11, 10, "*.j2k;*.jp2", "j2k", true},
      {15, 14, 13, "*.ras", "ras", true},
      {14, 15, 14, "*.pnm;*.pgm;*.ppm", "pnm", true},
      {16, -1, -1, "", "", false},
      {0, -1, -1, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FilterIndexOfType(c.format, true), c.open_index);
    EXPECT_EQ(FilterIndexOfType(c.format, false), c.save_index);
    // The way back is checked only for real positions, since -1 is both the format of filter 0 and
    // the answer for a position outside the list.
    if (c.open_index >= 0) {
      EXPECT_EQ(TypeOfFilterIndex(c.open_index, true), c.format);
    }
    if (c.save_index >= 0) {
      EXPECT_EQ(TypeOfFilterIndex(c.save_index, false), c.format);
    }
    if (c.extensions != nullptr) {
      EXPECT_EQ(GetTypeExtensions(c.format), QString::fromLatin1(c.extensions));
    }
    EXPECT_EQ(DefaultExtension(c.format), QString::fromLatin1(c.default_extension));
    EXPECT_EQ(CanSaveType(c.format), c.can_save);
  }
  // One past the end of each list: open positions run from 0 to 15 and save positions from 0 to
  // 14.
  EXPECT_EQ(TypeOfFilterIndex(16, true), -1);
  EXPECT_EQ(TypeOfFilterIndex(15, false), -1);
  EXPECT_EQ(TypeOfFilterIndex(-1, true), -1);
  EXPECT_EQ(GetTypeDescription(4), QStringLiteral("PNG files"));
  EXPECT_EQ(GetTypeDescription(42), QString());
}

TEST(FileTypes, TheTypeOfANameComesFromItsLastLetters) {
  // Case doesn't matter and neither does a dot: "noxbmp" counts as BMP. "x.wbmp" also ends in
  // "bmp" but must give 9, so the longer ending has to win. Unknown, too short and empty names
  // give 0.
  const struct {
    const char* name;
    int format;
  } cases[] = {
      {"slide.JPEG", 3}, {"a.jpg", 3},     {"clip.avi", 17}, {"fax.jbg", 0}, {"x.wbmp", 9},
      {"X.WBMP", 9},     {"photo.bmp", 1}, {"noxbmp", 1},    {"a.tiff", 6},  {"a.TIF", 6},
      {"a.gif", 2},      {"a.png", 4},     {"a.ico", 5},     {"a.tga", 7},   {"a.pcx", 8},
      {"a.wmf", 10},     {"a.emf", 10},    {"a.j2k", 11},    {"a.jp2", 11},  {"a.j2c", 12},
      {"a.jpc", 12},     {"a.pgx", 13},    {"a.ras", 15},    {"a.pnm", 14},  {"a.pgm", 14},
      {"a.ppm", 14},     {"a.txt", 0},     {"mp", 0},        {"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImageTypeFromFileName(c.name), c.format) << c.name;
  EXPECT_EQ(CQvViewApp::ImageTypeFromFileName(nullptr), 0);
}

class FileDialogTest : public AppTest {};

TEST_F(FileDialogTest, TheDialogStartsOnTheFormatsFilterAndReportsTheChosenOne) {
  Start();
  // Save as PNM: the 15th save filter, the whole first extension as default.
  dialogs->AnswerFile(QStringLiteral("/tmp/out.pgm"), 14);
  QString name = QStringLiteral("start");
  int format = 14;
  // The name and the format go both ways: they set what the dialog starts with, and receive what
  // was chosen.
  ASSERT_TRUE(app->AskImageFileName(name, 0, 0, false, &format));
  EXPECT_EQ(name, QStringLiteral("/tmp/out.pgm"));
  EXPECT_EQ(format, 14);
  ASSERT_EQ(dialogs->file_requests().size(), 1u);
  const ui::FileDialogRequest& save = dialogs->file_requests().back();
  EXPECT_FALSE(save.open);
  EXPECT_EQ(save.title, QStringLiteral("Save image file"));
  EXPECT_EQ(save.file_name, QStringLiteral("start"));
  EXPECT_EQ(save.filters.size(), 15u);
  EXPECT_EQ(save.filter_index, 14);
  // The suffix follows the format's first extension and not the chosen name, which ends in "pgm".
  EXPECT_EQ(save.default_suffix, QStringLiteral("pnm"));

  // Open with format 14 preselects the 16th filter; no format starts on BMP.
  dialogs->CancelFile();
  format = 14;
  EXPECT_FALSE(app->AskImageFileName(name, 0, 0, true, &format));
  EXPECT_EQ(dialogs->file_requests().back().filter_index, 15);
  // Cancelling returns false and leaves the caller's format as it was.
  EXPECT_EQ(format, 14);
  dialogs->CancelFile();
  EXPECT_FALSE(app->AskImageFileName(name, 0, 0, true, nullptr));
  EXPECT_EQ(dialogs->file_requests().back().filter_index, 1);
  EXPECT_EQ(dialogs->file_requests().back().default_suffix, QStringLiteral("bmp"));
  dialogs->AnswerFile(QStringLiteral("/tmp/x.wbmp"), 9);
  // Format 0 has no filter of its own, so the 9 read back below can only come from the filter
  // chosen in the dialog.
  format = 0;
  EXPECT_TRUE(app->AskImageFileName(name, 0, 0, false, &format));
  EXPECT_EQ(format, 9);

  // File > Open always starts on "Supported files" and wants an existing file.
  dialogs->CancelFile();
  app->OnFileOpen();
  EXPECT_EQ(dialogs->file_requests().back().filter_index, 0);
  EXPECT_TRUE(dialogs->file_requests().back().file_must_exist);
  EXPECT_EQ(dialogs->file_requests().back().title, QStringLiteral("Open image file"));
}

}  // namespace
}  // namespace app::test
