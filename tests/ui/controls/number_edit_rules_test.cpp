// How the numeric edit corrects what is typed.
#include <gtest/gtest.h>

#include <climits>

#include "ui/controls/number_edit_rules.h"

namespace ui {
namespace {

using Caret = NumberEditCorrection::Caret;

TEST(NumberEditRules, Corrections) {
  struct Case {
    int minimum, maximum, last_valid;
    const char* text;
    const char* result;
    Caret caret;
    bool beep;
    int new_last_valid;
  };
  const Case cases[] = {
      // A single character is not trimmed, and 0 is below the minimum.
      {1, 60, 5, "0", "5", Caret::kEnd, true, 5},
      {0, 60, 0, "007", "7", Caret::kStart, false, 7},
      {0, 60, 0, "000", "0", Caret::kStart, false, 0},
      {0, 60, 0, "-5", "5", Caret::kStart, false, 5},
      {1, 60, 25, "250", "25", Caret::kEnd, true, 25},
      // Trailing characters stay and are ignored.
      {0, 60, 0, "12a", "12a", Caret::kUnchanged, false, 12},
      {0, 60, 0, " 12", "12", Caret::kStart, false, 12},
      // An emptied field, then a value out of range: emptied again.
      {0, 60, 7, "", "", Caret::kUnchanged, false, -1},
      {0, 60, -1, "99", "", Caret::kEnd, true, -1},
      // No digit at all in a longer text: "0", then checked against the range.
      {0, 60, 3, "ab", "0", Caret::kStart, false, 0},
      {5, 60, 9, "ab", "9", Caret::kEnd, true, 9},
      // A single character that is not a digit counts as 0.
      {0, 60, 4, "x", "x", Caret::kUnchanged, false, 0},
      // Too long for int: saturates and is out of range, even for the
      // largest maximum.
      {0, 100, 42, "99999999999", "42", Caret::kEnd, true, 42},
      {0, INT_MAX, 42, "99999999999", "42", Caret::kEnd, true, 42},
      {0, INT_MAX, 0, "2147483647", "2147483647", Caret::kUnchanged, false, INT_MAX},
  };
  for (const Case& c : cases) {
    const NumberEditCorrection r =
        CorrectNumberText(QString::fromLatin1(c.text), c.minimum, c.maximum, c.last_valid);
    EXPECT_EQ(r.text.toStdString(), c.result) << c.text;
    EXPECT_EQ(r.caret, c.caret) << c.text;
    EXPECT_EQ(r.beep, c.beep) << c.text;
    EXPECT_EQ(r.last_valid, c.new_last_valid) << c.text;
    EXPECT_EQ(r.changed, QString::fromLatin1(c.text) != r.text) << c.text;
  }
}

TEST(NumberEditRules, ACorrectedTextIsAFixedPoint) {
  // Setting the corrected text raises the check again; it must change nothing.
  for (const char* text : {"007", "250", "-5", "ab", "99999999999", "12a"}) {
    const NumberEditCorrection first = CorrectNumberText(QString::fromLatin1(text), 1, 60, 25);
    const NumberEditCorrection again = CorrectNumberText(first.text, 1, 60, first.last_valid);
    EXPECT_FALSE(again.changed) << text;
    EXPECT_FALSE(again.beep) << text;
  }
}

TEST(NumberEditRules, LeadingNumber) {
  bool overflow = true;
  EXPECT_EQ(LeadingNumber(QStringLiteral("123abc"), &overflow), 123);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(LeadingNumber(QStringLiteral("abc")), 0);
  EXPECT_EQ(LeadingNumber(QStringLiteral("")), 0);
  EXPECT_EQ(LeadingNumber(QStringLiteral("2147483648"), &overflow), INT_MAX);
  EXPECT_TRUE(overflow);
  // Digits of other scripts are not decimal digits here.
  EXPECT_EQ(LeadingNumber(QString::fromUtf8("\u0663\u0664")), 0);
}

}  // namespace
}  // namespace ui
