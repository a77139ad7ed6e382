// The resource tables.
#include <gtest/gtest.h>

#include "gui_test_util.h"

#include <set>

#include "ui/resources/accelerator_tables.h"
#include "ui/resources/artwork.h"
#include "ui/resources/menu_tables.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"
#include "ui/resources/toolbar_tables.h"

namespace ui::res {
namespace {

// Checks the program's resource tables by id: fixed texts, menus, keys and picture sizes, and
// rules that whole tables must keep. An id without an entry, 4242 here, is an ordinary case:
// lookups answer it with an empty text, a null pointer, an empty list or a null picture, and for
// cursors with the arrow. The same number can name different things in different tables, so each
// lookup belongs to one table.
TEST(Resources, StringsAreThePrograms) {
  EXPECT_EQ(LoadString(1257), QStringLiteral("Orvex is running!"));
  EXPECT_EQ(LoadString(1258), QStringLiteral("Start Page, Cannot close!"));
  EXPECT_EQ(LoadString(61459), QStringLiteral("No Camera!"));
  EXPECT_EQ(LoadString(59143).size(), 28);
  EXPECT_EQ(CommandPrompt(1230), QStringLiteral("Camera Snap"));
  EXPECT_EQ(CommandTooltip(1230), QStringLiteral("Snap"));
  // The leading blank is part of the stored text and has to come through the lookup untrimmed.
  EXPECT_EQ(CommandTooltip(32922), QStringLiteral(" Long Exposure"));
  EXPECT_TRUE(LoadString(4242).isEmpty());
}

TEST(Resources, TheFramesMenusAndBarsExist) {
  for (UINT menu : {IDR_MAINFRAME, IDR_QVVIEWTYPE, IDR_VIEW_CONTEXT, IDR_THUMBNAIL_CONTEXT, 284u,
                    1230u, 1231u, 1234u, 1261u}) {
    const auto* items = FindMenu(menu);
    ASSERT_NE(items, nullptr) << menu;
    EXPECT_FALSE(items->empty()) << menu;
  }
  for (UINT bar :
       {IDR_MAINFRAME, IDR_MEASURE_BAR, IDR_IMAGE_BAR, IDR_CAMERA_BAR, IDR_DSCAMERA_BAR}) {
    EXPECT_NE(FindToolBar(bar), nullptr) << bar;
  }
  EXPECT_EQ(FindMenu(4242), nullptr);
}

TEST(Resources, EveryToolbarButtonHasAnIconAndEveryMenuItemAText) {
  for (UINT bar :
       {IDR_MAINFRAME, IDR_MEASURE_BAR, IDR_IMAGE_BAR, IDR_CAMERA_BAR, IDR_DSCAMERA_BAR}) {
    for (const auto& button : *FindToolBar(bar)) {
      if (button.id == 0 || button.id == 32993)
        continue;  // the zoom box is a control of its own
      EXPECT_TRUE(HasCommandIcon(button.id, bar)) << "toolbar " << bar << " button " << button.id;
      EXPECT_FALSE(CommandIcon(button.id, bar).isNull()) << button.id;
    }
  }
  // A std::function lets the lambda call itself by name for nested menus. A popup is checked twice
  // over, for its children and for its own text, since only separators may go without one.
  std::function<void(const std::vector<MenuItem>&)> check = [&](const auto& items) {
    for (const auto& item : items) {
      if (item.IsPopup())
        check(item.items);
      if (!item.IsSeparator()) {
        EXPECT_FALSE(item.text.empty()) << item.id;
      }
    }
  };
  for (UINT menu : {IDR_MAINFRAME, IDR_QVVIEWTYPE, IDR_VIEW_CONTEXT})
    check(*FindMenu(menu));
}

// Punctuation beyond ASCII (a full-width comma, curly quotes) is missing from
// the usual fonts and shows as a box; symbols such as the degree sign are not
// punctuation and stay.
TEST(Resources, TextsUseOnlyPunctuationTheUsualFontsHave) {
  // Returns the characters at fault instead of a yes or no, so a failed comparison prints them. A
  // full-width comma, U+FF0C, is caught; the degree sign, U+00B0, is neither punctuation nor in
  // the full-width range and passes. The range test also catches full-width letters and digits,
  // which are not punctuation.
  const auto offending = [](const QString& text) {
    QString found;
    for (const QChar c : text) {
      const bool full_width = c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF;
      if (c.unicode() > 0x7F && (c.isPunct() || full_width))
        found += c;
    }
    return found;
  };
  std::function<void(const std::vector<MenuItem>&, UINT)> check_menu = [&](const auto& items,
                                                                           UINT menu) {
    for (const auto& item : items) {
      const QString text = QString::fromUtf8(item.text.data(), qsizetype(item.text.size()));
      EXPECT_EQ(offending(text), QString()) << "menu " << menu << ": " << text.toStdString();
      // No popup test is needed here: an item without items of its own ends the recursion.
      check_menu(item.items, menu);
    }
  };
  int strings = 0;
  // Tries each 16-bit id, so a string or menu added later is covered without being listed here.
  // HasString keeps absent ids out of the count, which would otherwise prove nothing.
  for (UINT id = 0; id <= 0xFFFF; ++id) {
    if (HasString(id)) {
      ++strings;
      EXPECT_EQ(offending(LoadString(id)), QString()) << "string " << id;
    }
    if (const auto* menu = FindMenu(id))
      check_menu(*menu, id);
  }
  EXPECT_GT(strings, 50) << "the whole table was read";
}

TEST(Resources, TheViewContextMenuHoldsTheDocumentsCommandsInOrder) {
  const auto& popup = FindMenu(IDR_VIEW_CONTEXT)->front();
  ASSERT_TRUE(popup.IsPopup());
  std::vector<UINT> top;
  // Submenus are left out, and the remaining ids are compared as a sequence, so an added, dropped
  // or moved command fails the test.
  for (const auto& item : popup.items) {
    if (!item.IsPopup())
      top.push_back(item.id);
  }
  EXPECT_EQ(top, (std::vector<UINT>{57643, 57644, 57634, 57637, 32920, 32774, 32775, 32777, 32779,
                                    32794, 32915, 32848, 32792, 32793, 32778, 32798}));
}

TEST(Resources, DocumentAcceleratorsAreTheTablesKeys) {
  // A multiset, because several keys may run one command and the number of keys is what is
  // checked.
  std::multiset<UINT> commands;
  for (const auto& accel : FindAccelerators(IDR_MAINFRAME))
    commands.insert(accel.command);
  EXPECT_EQ(commands.count(ID_EDIT_COPY), 2u);
  EXPECT_EQ(commands.count(ID_EDIT_UNDO), 2u);
  EXPECT_EQ(commands.count(32776), 1u);
  // Zoom In: the keypad's and the main keyboard's "+", and Ctrl++.
  EXPECT_EQ(commands.count(32786), 3u);
  EXPECT_TRUE(FindAccelerators(4242).empty());
}

TEST(Resources, IconsAndBitmapsAreDrawnAtTheirSizes) {
  for (UINT id : {128u, 154u, 155u, 156u, 214u, 215u, 233u, 234u, 239u}) {
    const QIcon icon = Icon(id);
    ASSERT_FALSE(icon.isNull()) << id;
    // QIcon hands out a smaller pixmap when it holds nothing as large as asked for, so the exact
    // size shows that the icon really has a 32-pixel picture or can draw one.
    EXPECT_EQ(icon.pixmap(32, 32).size(), QSize(32, 32)) << id;
  }
  EXPECT_TRUE(Icon(4242).isNull());
  // Icon 233 (the pressed lock) and command 233 (the calibration table) differ.
  EXPECT_NE(Icon(233).pixmap(16, 16).toImage(), CommandIcon(233).pixmap(16, 16).toImage());

  const struct {
    UINT id;
    QSize size;
  } bitmaps[] = {{216, {700, 443}}, {195, {200, 180}}, {210, {200, 180}}, {209, {160, 120}},
                 {186, {12, 22}},   {187, {12, 22}},   {189, {180, 24}},  {263, {260, 200}},
                 {199, {11, 15}},   {200, {115, 18}},  {201, {115, 18}},  {202, {11, 15}}};
  for (const auto& b : bitmaps)
    EXPECT_EQ(Bitmap(b.id).size(), b.size) << b.id;
  EXPECT_TRUE(Bitmap(4242).isNull());
  // The slider takes a thumb's transparent colour from its first pixel.
  const QImage thumb = Bitmap(186);
  EXPECT_EQ(thumb.pixelColor(0, 0), QColor(255, 0, 255));
  // A pixel in the middle of the 12 x 22 thumb must differ from the corner's colour, or the whole
  // thumb could be transparent.
  EXPECT_NE(thumb.pixelColor(6, 10), QColor(255, 0, 255));
  EXPECT_EQ(Bitmap(202).pixelColor(0, 0), QColor(255, 0, 255));

  EXPECT_EQ(Cursor(231).shape(), Qt::SizeFDiagCursor);
  EXPECT_EQ(Cursor(4242).shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace ui::res
