// The exposure-time control on Qt's offscreen platform, in one table: what a
// fresh control shows, SetTimeMs with its refusals, typed values the limits
// refuse and one they take, which part a click picks, typed letters and
// digits, the spin at both ends, the hidden slider, and a minutes limit of 1.
// Every row checks the text, the time, the mode and what reached the parent.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "camera_ui/widgets/exposure_time_ctrl.h"
#include "camera_ui/widgets/time_field_edit.h"
#include "camera_ui/widgets/time_field_slider.h"
#include "camera_ui/widgets/time_field_spin.h"
#include "tests/ui/gui_test_util.h"
#include "ui/controls/shaded_owner_button.h"
#include "ui/framework/message_window.h"
#include "ui/framework/window_messages.h"

namespace camera_ui {
namespace {

using ui::test::Pump;

constexpr UINT kControlId = 1021;

// The control's parent: it keeps every WM_TIMECHANGE with the time the
// control holds when the notice arrives.
class Parent : public QWidget, public ui::MessageWindow {
 public:
  struct Notice {
    WPARAM id;
    int time_ms;
  };
  LRESULT WindowProc(const platform::Message& m) override {
    if (m.msg == ui::WM_TIMECHANGE) {
      notices.push_back({m.wParam, control->GetTimeMs()});
      return 0;
    }
    return ui::MessageWindow::WindowProc(m);
  }
  CExposureTimeCtrl* control = nullptr;
  std::vector<Notice> notices;
};

struct Harness {
  Harness() {
    parent.resize(220, 90);
    auto owned = std::make_unique<CExposureTimeCtrl>();
    EXPECT_TRUE(owned->Create(&parent, QRect(0, 0, 150, 70), kControlId));
    control = owned.release();  // the parent owns it now
    parent.control = control;
    parent.show();
    Pump();
    parent.notices.clear();
  }
  CTimeFieldEdit& edit() { return control->TimeEdit(); }

  // A click with the caret landing before character p of the time field.
  void ClickAt(int p, bool twice = false) {
    CTimeFieldEdit& e = edit();
    for (int x = 0; x < e.width(); ++x) {
      const QPoint point(x, e.height() / 2);
      if (e.cursorPositionAt(point) == p) {
        if (twice)
          QTest::mouseDClick(&e, Qt::LeftButton, {}, point);
        else
          QTest::mouseClick(&e, Qt::LeftButton, {}, point);
        Pump();
        return;
      }
    }
    ADD_FAILURE() << "no point puts the caret at " << p;
  }
  // Opens the entry of a part with a double click, types, and confirms.
  void Type(int part, const char* text) {
    ClickAt(part == kPartMinutes ? 2 : part == kPartSeconds ? 7 : 12, true);
    control->EntryEdit().clear();
    QTest::keyClicks(&control->EntryEdit(), QString::fromLatin1(text));
    control->YesButton().click();
    Pump();
  }

  Parent parent;
  CExposureTimeCtrl* control = nullptr;
};

struct Row {
  const char* what;
  std::function<void(Harness&)> act;
  const char* text;
  int ms;
  bool display_mode = true;
  const char* entry = nullptr;  // the entry's text, in entry mode
  int part = 0;                 // the selected part, when it matters
};

const Row kRows[] = {
    {"a fresh control", [](Harness&) {}, " 00 : 00 . 001", 1},
    {"SetTimeMs 61001", [](Harness& h) { h.control->SetTimeMs(61001); }, " 01 : 01 . 001", 61001,
     true, nullptr, kPartMinutes},
    {"SetTimeMs of 100 minutes is ignored", [](Harness& h) { h.control->SetTimeMs(6000000); },
     " 00 : 00 . 001", 1},
    {"59 s are beyond a maximum of 0:30.000",
     [](Harness& h) {
       h.control->SetMaxTime(0, 30, 0);
       h.control->SetTimeMs(59999);
     },
     " 00 : 00 . 001", 1},
    {"typing 31 s against 0:30.500 is refused and stays",
     [](Harness& h) {
       h.control->SetMaxTime(0, 30, 500);
       h.Type(kPartSeconds, "31");
     },
     " 00 : 00 . 001", 1, false, "31", kPartSeconds},
    {"typing 30 s while the milliseconds are 600 is refused",
     [](Harness& h) {
       h.control->SetMaxTime(0, 30, 500);
       h.control->SetTimeMs(600);
       h.Type(kPartSeconds, "30");
     },
     " 00 : 00 . 600", 600, false, "30"},
    {"typing 0 ms at 0:00 is refused",
     [](Harness& h) {
       h.control->SetMaxTime(0, 30, 500);
       h.control->SetTimeMs(250);
       h.Type(kPartMilliseconds, "0");
     },
     " 00 : 00 . 250", 250, false, "0"},
    {"typing 12 s is taken",
     [](Harness& h) {
       h.control->SetMaxTime(0, 30, 500);
       h.Type(kPartSeconds, "12");
     },
     " 00 : 12 . 001", 12001, true, nullptr, kPartSeconds},
    {"Enter confirms like Y; the entry takes only digits",
     [](Harness& h) {
       h.ClickAt(2, true);
       h.control->EntryEdit().clear();
       QTest::keyClicks(&h.control->EntryEdit(), QStringLiteral("1a-"));
       EXPECT_EQ(h.control->EntryEdit().text(), QStringLiteral("1"));
       QTest::keyClick(&h.control->EntryEdit(), Qt::Key_Return);
       Pump();
     },
     " 01 : 00 . 001", 60001, true, nullptr, kPartMinutes},
    {"N drops the typed value",
     [](Harness& h) {
       h.ClickAt(2, true);
       QTest::keyClicks(&h.control->EntryEdit(), QStringLiteral("5"));
       h.control->NoButton().click();
       Pump();
     },
     " 00 : 00 . 001", 1},
    {"clicks pick the part under the caret",
     [](Harness& h) {
       h.ClickAt(7);
       EXPECT_EQ(h.edit().SelectedPart(), kPartSeconds);
       h.ClickAt(12);
       EXPECT_EQ(h.edit().SelectedPart(), kPartMilliseconds);
       h.ClickAt(2);
     },
     " 00 : 00 . 001", 1, true, nullptr, kPartMinutes},
    {"clicks on ':' and '.' keep the part",
     [](Harness& h) {
       h.ClickAt(7);
       for (int p : {4, 5, 9, 10})
         h.ClickAt(p);
       EXPECT_EQ(h.edit().selectedText(), QStringLiteral("00"));
     },
     " 00 : 00 . 001", 1, true, nullptr, kPartSeconds},
    {"a letter changes nothing and opens nothing",
     [](Harness& h) {
       QTest::keyClicks(&h.edit(), QStringLiteral("a"));
       QTest::keyClick(&h.edit(), Qt::Key_Delete);
       QTest::keyClick(&h.edit(), Qt::Key_Backspace);
       Pump();
     },
     " 00 : 00 . 001", 1},
    {"a digit opens the entry with it",
     [](Harness& h) {
       h.ClickAt(7);
       QTest::keyClicks(&h.edit(), QStringLiteral("7"));
       Pump();
     },
     " 00 : 00 . 001", 1, false, "7", kPartSeconds},
    {"spinning the milliseconds down from 0:00.001",
     [](Harness& h) {
       h.control->Spin().OnDeltaPos(-1);
       h.control->Spin().OnDeltaPos(-1);
     },
     " 00 : 00 . 000", 0},
    {"spinning the minutes up to the limit with seconds left is refused",
     [](Harness& h) {
       h.control->SetMaxTime(2, 0, 0);
       h.control->SetTimeMs(65000);
       h.control->SelectPart(kPartMinutes);
       h.control->Spin().OnDeltaPos(1);
     },
     " 01 : 05 . 000", 65000},
    {"spinning the minutes up to the limit at whole minutes",
     [](Harness& h) {
       h.control->SetMaxTime(2, 0, 0);
       h.control->SetTimeMs(60000);
       h.control->SelectPart(kPartMinutes);
       h.control->Spin().OnDeltaPos(1);
       h.control->Spin().OnDeltaPos(1);
     },
     " 02 : 00 . 000", 120000},
    {"the hidden slider follows the time",
     [](Harness& h) {
       h.control->ShowSlider(FALSE);
       h.control->SetTimeMs(30000);
       Pump();
       EXPECT_FALSE(h.control->Slider().isVisible());
       // Half a minute is (1 + 29/59) thirds of the slider's 0..100.
       EXPECT_EQ(h.control->Slider().value(), 49);
       h.control->SetTimeMs(999);
       Pump();
       EXPECT_EQ(h.control->Slider().value(), 33);
     },
     " 00 : 00 . 999", 999},
    {"with a minutes limit of 1 the last third is 0:59",
     [](Harness& h) {
       h.control->SetMaxTime(1, 0, 0);
       h.control->SetTimeMs(60000);
       Pump();
       EXPECT_EQ(h.control->Slider().value(), 100) << "a minute sits at the end";
       h.control->Slider().setFocus();
       QTest::keyClick(&h.control->Slider(), Qt::Key_Left);
       Pump();
     },
     " 00 : 59 . 000", 59000},
};

TEST(ExposureTimeCtrl, TheControlsCases) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    Harness h;
    row.act(h);
    Pump();
    EXPECT_EQ(h.edit().text().toStdString(), row.text);
    EXPECT_EQ(h.control->GetTimeMs(), row.ms);
    EXPECT_EQ(h.control->IsDisplayMode() != FALSE, row.display_mode);
    EXPECT_EQ(h.edit().isVisible(), row.display_mode);
    EXPECT_EQ(h.control->EntryEdit().isVisible(), !row.display_mode);
    if (row.entry != nullptr) {
      EXPECT_EQ(h.control->EntryEdit().text().toStdString(), row.entry);
    }
    if (row.part != 0) {
      EXPECT_EQ(h.edit().SelectedPart(), row.part);
    }
    // Whatever changed the time told the parent, with the control's id, and
    // the last notice finds the time as it is now.
    const bool changed = row.ms != 1 || row.text != std::string(" 00 : 00 . 001");
    if (changed) {
      ASSERT_FALSE(h.parent.notices.empty());
      for (const auto& notice : h.parent.notices)
        EXPECT_EQ(notice.id, kControlId);
      EXPECT_EQ(h.parent.notices.back().time_ms, row.ms);
    }
  }
}

// The "M : S . m" legend under the time stays legible when the control is
// disabled (the pop-ups disable it while auto exposure runs): the darkest
// ink of the legend has a contrast of at least 3 to 1 with the background.
TEST(ExposureTimeCtrl, TheDisabledLegendStaysLegible) {
  const auto luminance = [](QRgb rgb) {
    const auto channel = [](int value) {
      const double c = value / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
  };
  const QRgb background = qRgb(177, 204, 247);  // the pop-ups' time background
  Harness h;
  h.control->SetBkColor(RGB(177, 204, 247));
  h.control->ShowSlider(FALSE);
  for (const BOOL enabled : {TRUE, FALSE}) {
    h.control->EnableControl(enabled);
    Pump();
    const QImage image = h.control->grab().toImage();
    const int top = h.edit().geometry().bottom() + 1;
    const QRect legend(0, top, image.width(), h.control->fontMetrics().height() + 2);
    double darkest = luminance(background);
    for (int y = legend.top(); y <= legend.bottom() && y < image.height(); ++y) {
      for (int x = legend.left(); x <= legend.right(); ++x)
        darkest = std::min(darkest, luminance(image.pixel(x, y)));
    }
    const double contrast = (luminance(background) + 0.05) / (darkest + 0.05);
    EXPECT_GE(contrast, 3.0) << (enabled ? "enabled" : "disabled");
  }
}

}  // namespace
}  // namespace camera_ui
