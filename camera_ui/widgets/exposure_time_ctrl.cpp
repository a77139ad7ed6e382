/*
 * Shows an exposure time as three parts and lets the user change one of them, either in the time
 * field or in a small entry that takes its place. The time field holds the time itself, so
 * reading, painting and entry go back to it and no second copy has to be kept in step. The
 * children's messages arrive in WindowProc, which opens the entry, lets the slider follow, or
 * tells the parent that the time changed. Create must come before the time, the maximum, the
 * selected part or the enabled state is touched, since these use the children directly; colour,
 * slider visibility and edit height may be set earlier and are picked up by Create.
 */
#include "camera_ui/widgets/exposure_time_ctrl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "camera_ui/widgets/sans_serif_font.h"
#include "camera_ui/widgets/time_field_edit.h"
#include "camera_ui/widgets/time_field_messages.h"
#include "camera_ui/widgets/time_field_slider.h"
#include "camera_ui/widgets/time_field_spin.h"
#include "ui/controls/dialog_controls.h"
#include "ui/controls/shaded_owner_button.h"
#include "ui/controls/sys_colors.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/string_table.h"

using namespace camera_ui;

namespace {

constexpr QSize kTimeEditSize(90, 20);
constexpr QSize kSliderSize(120, 20);
constexpr QSize kSpinSize(20, 20);
constexpr QSize kEntryEditSize(50, 20);
constexpr QSize kButtonSize(15, 20);
constexpr COLORREF kButtonShade = RGB(55, 55, 255);

// Display mode: the time field's left edge, the gap before the spin, the
// slider's distance below its own height, the label under the parts.
constexpr int kTimeEditLeft = 5;
// Added to the field's width, not to its right edge: a field 90 wide starting at 5 ends at 94 and
// the spin starts at 97, so two pixels stay free.
constexpr int kSpinGap = 7;
constexpr int kSliderGap = 12;
constexpr QPoint kLabelOrigin(17, 1);
// The label puts M, S and m under the minutes, seconds and milliseconds.
constexpr char kLabel[] = "  M :  S  .  m  ";
// Entry mode.
constexpr QPoint kEntryOrigin(15, 1);
constexpr int kButtonGap = 5;
constexpr int kPromptLeft = 15;
// Indexed by part number minus one, so the order must stay minutes, seconds, milliseconds.
constexpr UINT kPromptStrings[] = {1252, 1253, 1254};  // "Set Minute" ...

// The button starts hidden because the control opens in display mode; its parent owns it.
ui::CShadedOwnerButton* MakeButton(QWidget* parent, const char* text, int id) {
  auto* button = new ui::CShadedOwnerButton(parent);
  button->setText(QString::fromLatin1(text));
  button->resize(kButtonSize);
  // Enter never confirms through a focused button: the entry's filter does.
  button->setAutoDefault(false);
  ui::SetDlgCtrlID(*button, id);
  button->hide();
  button->SetShade(ui::CShadedOwnerButton::kShadeVertical, 8, 20, 5, kButtonShade);
  return button;
}

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes the digits of other scripts.
bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

CExposureTimeCtrl::CExposureTimeCtrl() : QWidget(nullptr) {
  setFont(SansSerifFont(kTimeFontPixels));
}

CExposureTimeCtrl::~CExposureTimeCtrl() {
  // Children post to the handle; nothing reaches a control that is going.
  ReleaseHandle();
}

BOOL CExposureTimeCtrl::Create(QWidget* parent, const QRect& rect, UINT id) {
  if (parent == nullptr)
    return FALSE;
  // Qt hides a widget when it gets a new parent, hence the show() at the end.
  setParent(parent);
  setGeometry(rect);
  ui::SetDlgCtrlID(*this, static_cast<int>(id));

  time_edit_ = new CTimeFieldEdit(this);
  time_edit_->resize(kTimeEditSize);
  ui::SetDlgCtrlID(*time_edit_, kTimeEditId);

  slider_ = new CTimeFieldSlider(this);
  slider_->resize(kSliderSize);
  ui::SetDlgCtrlID(*slider_, kSliderId);
  slider_->SetTimeEdit(time_edit_);
  // The colour may have been chosen before the slider existed, so it is handed over here.
  slider_->SetChannelColour(background_);
  slider_->SetThumbColours(background_, background_);

  spin_ = new CTimeFieldSpin(this);
  spin_->resize(kSpinSize);
  ui::SetDlgCtrlID(*spin_, kSpinId);
  spin_->SetTimeEdit(time_edit_);

  entry_edit_ = new QLineEdit(this);
  entry_edit_->resize(kEntryEditSize);
  ui::SetDlgCtrlID(*entry_edit_, kEntryEditId);
  entry_edit_->hide();
  entry_edit_->installEventFilter(this);

  yes_ = MakeButton(this, "Y", kYesId);
  no_ = MakeButton(this, "N", kNoId);
  connect(yes_, &QPushButton::clicked, this, [this] { ApplyEnteredValue(); });
  // Dropping the entry leaves the time field untouched; the abandoned text is overwritten when the
  // entry opens again.
  connect(no_, &QPushButton::clicked, this, [this] { ShowDisplayMode(TRUE); });

  Layout();
  show();
  return TRUE;
}

// ---- the time

void CExposureTimeCtrl::SetTime(int minutes, int seconds, int milliseconds) {
  // FormatPart is given no part number, so each value is written only after its own part has been
  // selected.
  const std::pair<int, int> parts[] = {
      {kPartMilliseconds, milliseconds}, {kPartSeconds, seconds}, {kPartMinutes, minutes}};
  for (const auto& [part, value] : parts) {
    time_edit_->SelectPart(part);
    time_edit_->SetWindowText(time_edit_->FormatPart(value, true));
  }
}

// When the split yields nothing, the shown time stays as it was.
void CExposureTimeCtrl::SetTimeMs(unsigned ms) {
  if (const std::optional<TimeParts> time = SplitTimeMs(ms, time_edit_->Limits()))
    SetTime(time->minutes, time->seconds, time->milliseconds);
}

int CExposureTimeCtrl::GetTimeMs() const {
  return TimeMs(time_edit_->Time());
}

// Both forms are needed: the field works with limits per part, while ApplyEnteredValue also checks
// against the maximum as a whole.
void CExposureTimeCtrl::SetMaxTime(int minutes, int seconds, int milliseconds) {
  maximum_ = {minutes, seconds, milliseconds};
  time_edit_->SetLimits(PartLimitsOf(maximum_));
}

void CExposureTimeCtrl::SetMaxTimeMs(int ms) {
  constexpr int kMsPerSecond = 1000;
  constexpr int kMsPerMinute = 60 * kMsPerSecond;
  // The minutes are not wrapped at an hour: 125250 ms gives 2, 5 and 250, and 3600000 ms gives 60,
  // 0 and 0.
  SetMaxTime(ms / kMsPerMinute, (ms / kMsPerSecond) % 60, ms % kMsPerSecond);
}

void CExposureTimeCtrl::SelectPart(int part) {
  time_edit_->SelectPart(part);
}

// Reached from "Y" and from Enter. The value goes to the part selected when the entry opened, and
// a refused one returns before the mode changes, so the text can be corrected.
void CExposureTimeCtrl::ApplyEnteredValue() {
  const int part = time_edit_->SelectedPart();
  const int value = ParseEnteredValue(entry_edit_->text().toStdString());
  if (!EnteredValueAccepted(part, value, time_edit_->Time(), maximum_, time_edit_->Limits()))
    return;
  ShowDisplayMode(TRUE);
  time_edit_->SetWindowText(time_edit_->FormatPart(value, true));
}

// ---- appearance

void CExposureTimeCtrl::EnableControl(BOOL enable) {
  // The control itself comes last. Children enabled while it is still disabled keep that setting
  // and become usable once it is enabled; its own state also decides the text colour in
  // paintEvent.
  for (QWidget* widget :
       std::initializer_list<QWidget*>{time_edit_, slider_, spin_, no_, yes_, entry_edit_, this})
    widget->setEnabled(enable != FALSE);
}

void CExposureTimeCtrl::SetBkColor(COLORREF colour) {
  background_ = colour;
  if (slider_ == nullptr)
    return;
  slider_->SetChannelColour(colour);
  slider_->SetThumbColours(colour, colour);
  update();
}

void CExposureTimeCtrl::ShowSlider(BOOL show) {
  show_slider_ = show != FALSE;
  // Only showing is done here; Layout does the hiding in display mode.
  if (slider_ != nullptr && show_slider_)
    slider_->show();
  Layout();
}

void CExposureTimeCtrl::SetEditHeight(int height) {
  edit_height_ = height;
  Layout();
}

void CExposureTimeCtrl::ShowDisplayMode(BOOL display) {
  display_mode_ = display != FALSE;
  if (time_edit_ == nullptr)
    return;
  time_edit_->setVisible(display_mode_);
  spin_->setVisible(display_mode_);
  // Returning from the entry must not bring back a slider that ShowSlider turned off.
  slider_->setVisible(display_mode_ && show_slider_);
  entry_edit_->setVisible(!display_mode_);
  yes_->setVisible(!display_mode_);
  no_->setVisible(!display_mode_);
  Layout();
  update();
}

// Places only the children of the current mode; the others get their places when ShowDisplayMode
// switches and calls this again.
void CExposureTimeCtrl::Layout() {
  if (time_edit_ == nullptr)
    return;
  if (display_mode_) {
    time_edit_->setGeometry(kTimeEditLeft, 0, time_edit_->width(), edit_height_);
    spin_->move(time_edit_->width() + kSpinGap, 0);
    slider_->move(0, slider_->height() + kSliderGap);
    if (!show_slider_)
      slider_->hide();
  } else {
    entry_edit_->move(kEntryOrigin);
    yes_->move(kEntryOrigin.x() + entry_edit_->width() + kButtonGap, 0);
    // QRect::right() is the last column inside, so one more puts the buttons edge to edge: "Y"
    // covers 70 to 84 and "N" starts at 85.
    no_->move(yes_->geometry().right() + 1, 0);
  }
}

// Uses the children's heights and the selected part, so the control must not be shown before
// Create.
void CExposureTimeCtrl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor background = ui::ToQColor(background_);
  p.fillRect(rect(), background);
  p.setFont(font());
  // Disabled, the texts are greyed half way to the background: the style's
  // disabled grey nearly vanishes on the pop-ups' light blue.
  const QColor text = palette().color(QPalette::Active, QPalette::WindowText);
  // Black text on a background of (177, 204, 247) is drawn as (88, 102, 123) when disabled.
  p.setPen(isEnabled() ? text
                       : QColor((text.red() + background.red()) / 2,
                                (text.green() + background.green()) / 2,
                                (text.blue() + background.blue()) / 2));
  const int line = p.fontMetrics().height();
  if (display_mode_) {
    p.drawText(QRect(kLabelOrigin.x(), spin_->height() + kLabelOrigin.y(), width(), line),
               Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(kLabel));
    return;
  }
  const int part = time_edit_->SelectedPart();
  // A part outside 1 to 3 gives an empty prompt instead of an index beyond the table.
  const QString prompt = part >= kPartMinutes && part <= kPartMilliseconds
                             ? ui::res::LoadString(kPromptStrings[part - kPartMinutes])
                             : QString();
  p.drawText(QRect(kPromptLeft, yes_->height(), width(), line), Qt::AlignLeft | Qt::AlignTop,
             prompt);
}

// ---- messages

LRESULT CExposureTimeCtrl::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CExposureTimeCtrl> map{
      {ui::WM_TIMECHANGE, &CExposureTimeCtrl::OnTimeChange},
      {WM_TIMEFIELD_EDIT_MINUTES, &CExposureTimeCtrl::OnEditPart},
      {WM_TIMEFIELD_EDIT_SECONDS, &CExposureTimeCtrl::OnEditPart},
      {WM_TIMEFIELD_EDIT_MILLISECONDS, &CExposureTimeCtrl::OnEditPart},
      {WM_TIMEFIELD_DIGIT, &CExposureTimeCtrl::OnDigit},
      {WM_TIMEFIELD_SYNC_SLIDER, &CExposureTimeCtrl::OnSyncSlider},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  return ui::MessageWindow::WindowProc(message);
}

// The id is widened with its sign, so a control created with id -1 still reports -1.
LRESULT CExposureTimeCtrl::OnTimeChange(WPARAM, LPARAM) {
  // The parent hears of every change, with the id that tells which control.
  PostMessage(ui::WindowHandleOf(parentWidget()), ui::WM_TIMECHANGE,
              static_cast<WPARAM>(static_cast<std::intptr_t>(ui::GetDlgCtrlID(*this))), 0);
  return 0;
}

// Serves all three edit messages, with the part in wParam. Selecting it first makes the prompt and
// the later confirmation refer to the same part.
LRESULT CExposureTimeCtrl::OnEditPart(WPARAM part, LPARAM) {
  const int selected = static_cast<int>(part);
  time_edit_->SelectPart(selected);
  OpenEntry(QString::number(PartValue(time_edit_->Time(), selected)));
  return 0;
}

// The digit starts a new value for the part already selected, so typing 7 opens the entry with "7"
// and not with the old number.
LRESULT CExposureTimeCtrl::OnDigit(WPARAM character, LPARAM) {
  OpenEntry(QString(QChar(static_cast<char16_t>(character))));
  return 0;
}

void CExposureTimeCtrl::OpenEntry(const QString& text) {
  // The entry has to be visible before it is given the focus, so that the next keys land in it.
  ShowDisplayMode(FALSE);
  entry_edit_->setText(text);
  entry_edit_->setFocus();
  // The caret after the digits, ready for more.
  entry_edit_->end(false);
}

LRESULT CExposureTimeCtrl::OnSyncSlider(WPARAM, LPARAM) {
  slider_->SyncFromTime();
  return 0;
}

bool CExposureTimeCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_edit_ && event->type() == QEvent::KeyPress)
    return FilterEntryKey(static_cast<QKeyEvent&>(*event));
  return QWidget::eventFilter(watched, event);
}

// Returning true swallows the key; false lets the entry handle it as usual.
bool CExposureTimeCtrl::FilterEntryKey(QKeyEvent& event) {
  if (display_mode_)
    return false;
  if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
    ApplyEnteredValue();
    return false;
  }
  // Keys that type nothing (arrows, Delete, Escape) pass; of the characters
  // only digits, Backspace and '.' reach the entry.
  const QString typed = event.text();
  // Delete and Escape are named because they may carry a control character as text and would
  // otherwise be refused below; arrows have no text.
  if (typed.isEmpty() || event.key() == Qt::Key_Delete || event.key() == Qt::Key_Escape)
    return false;
  const QChar c = typed[0];
  // A key that yields several characters at once is refused as a whole.
  const bool passes =
      typed.size() == 1 && (IsDigit(c) || c == QLatin1Char('\b') || c == QLatin1Char('.'));
  return !passes;
}
