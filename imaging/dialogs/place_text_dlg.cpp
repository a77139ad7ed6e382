/*
 * Edits a copy of the text settings through live controls: font, colours, alignment and background
 * go into record as soon as the user changes them, while the text itself is stored only in OnOK.
 * OnInitDialog works the other way and fills the controls from record. The style and the
 * percentage labels are also drawn from record, not from the controls, so a handler must update
 * record before it calls a Show method. Controls are looked up by id, so each must exist and have
 * its id before ItemAs asks for it.
 */
#include "imaging/dialogs/place_text_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cstring>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/algorithms/dialog_values.h"

namespace {

constexpr int kText = 1000;
constexpr int kFont = 3;
constexpr int kTextColour = 1021;
constexpr int kCentred = 1003;
constexpr int kLeft = 1004;
constexpr int kRight = 1005;
constexpr int kBackground = 1002;
constexpr int kBackgroundColour = 1022;
constexpr int kOpacity = 1023;
constexpr int kRadius = 1024;
constexpr int kOpacityText = 1025;
constexpr int kRadiusText = 1026;

// A COLORREF keeps red in its lowest byte, the reverse of Qt's packed colours, so the channels are
// passed one by one: 0x000000FF is pure red.
QColor ColourOf(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QSlider* MakeSlider(QWidget* parent, int id, int maximum, int line, int page) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setTickPosition(QSlider::TicksBothSides);
  slider->setTickInterval(5);
  slider->setSingleStep(line);
  slider->setPageStep(page);
  slider->setRange(0, maximum);
  // OpacitySlider and RadiusSlider find their slider through this id alone, so each slider needs
  // its own.
  ui::SetDlgCtrlID(*slider, id);
  return slider;
}

QLabel* MakeText(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  // Room for the longer texts, so that the grid does not shift as a label grows from "5%" to
  // "100%".
  label->setMinimumWidth(40);
  ui::SetDlgCtrlID(*label, id);
  return label;
}

// The record's text: zero-terminated within its array, whatever the record
// holds.
QString RecordText(const CXTEXTINFO& record) {
  return QString::fromUtf8(record.text,
                           static_cast<qsizetype>(strnlen(record.text, sizeof(record.text))));
}

}  // namespace

CPlaceTextDlg::CPlaceTextDlg(const CXTEXTINFO& settings, QWidget* parent)
    : CommandDialog(parent, QStringLiteral("Place text to image")), record(settings) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Text to place:"), this));
  edit_ = new QPlainTextEdit(this);
  ui::SetDlgCtrlID(*edit_, kText);
  // Tab moves on to the next control instead of putting a tab character into the text.
  edit_->setTabChangesFocus(true);
  layout->addWidget(edit_, 1);

  auto* text_row = new QHBoxLayout;
  QPushButton* font = MakePushButton(kFont, QStringLiteral("Font"));
  QPushButton* colour = MakePushButton(kTextColour, QStringLiteral("Color..."));
  text_row->addWidget(font);
  text_row->addWidget(colour);
  auto* alignment = new QGroupBox(QStringLiteral("Alignment"), this);
  auto* alignment_row = new QHBoxLayout(alignment);
  alignment_row->addWidget(MakeRadio(kLeft, QStringLiteral("to left")));
  alignment_row->addWidget(MakeRadio(kCentred, QStringLiteral("centered")));
  alignment_row->addWidget(MakeRadio(kRight, QStringLiteral("to right")));
  text_row->addWidget(alignment, 1);
  layout->addLayout(text_row);

  auto* background = new QGroupBox(QStringLiteral("Background"), this);
  auto* grid = new QGridLayout(background);
  grid->addWidget(MakeCheck(kBackground, QStringLiteral("Text has background")), 0, 0, 1, 2);
  grid->addWidget(MakePushButton(kBackgroundColour, QStringLiteral("Color...")), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Opacity:"), background), 1, 0);
  grid->addWidget(MakeSlider(background, kOpacity, 100, 10, 20), 1, 1);
  opacity_text_ = MakeText(background, kOpacityText);
  grid->addWidget(opacity_text_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Round radius:"), background), 2, 0);
  grid->addWidget(MakeSlider(background, kRadius, 50, 5, 10), 2, 1);
  radius_text_ = MakeText(background, kRadiusText);
  grid->addWidget(radius_text_, 2, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(background);
  AddButtonRow(*layout, Buttons::kPlain);

  connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
  // The field is passed by reference, so ChooseColour can serve both buttons and write straight
  // into the record.
  connect(colour, &QPushButton::clicked, this, [this] { ChooseColour(record.fcolor); });
  connect(ItemAs<QPushButton>(kBackgroundColour), &QPushButton::clicked, this,
          [this] { ChooseColour(record.bcolor); });
  connect(ItemAs<QCheckBox>(kBackground), &QCheckBox::clicked, this,
          [this](bool checked) { OnBackgroundChecked(checked); });
  // The pairs must agree with the choice of radio in OnInitDialog: 0 is left, 1 centred, 2 right.
  // The connection uses clicked, which setChecked does not emit, so preselecting a radio does not
  // write to the record.
  const std::pair<int, LONG> alignments[] = {{kCentred, 1}, {kLeft, 0}, {kRight, 2}};
  for (const auto& [id, value] : alignments) {
    connect(ItemAs<QRadioButton>(id), &QRadioButton::clicked, this,
            [this, value = value] { record.align = value; });
  }
  // Only the thumb dragged by the mouse changes the record; keys and clicks
  // beside the thumb move the slider alone.
  connect(OpacitySlider(), &QSlider::sliderMoved, this, [this](int position) {
    // The slider counts whole percent and the record holds a fraction: position 45 is stored as
    // 0.45 and shown as "45%".
    record.b_opacity = static_cast<float>(position) * 0.01f;
    ShowOpacity();
  });
  connect(RadiusSlider(), &QSlider::sliderMoved, this, [this](int position) {
    record.b_round = static_cast<BYTE>(position);
    ShowRadius();
  });
}

QSlider* CPlaceTextDlg::OpacitySlider() const {
  return ItemAs<QSlider>(kOpacity);
}

QSlider* CPlaceTextDlg::RadiusSlider() const {
  return ItemAs<QSlider>(kRadius);
}

void CPlaceTextDlg::OnInitDialog() {
  SetChecked(kBackground, record.opaque != 0);
  ShowStyle();
  edit_->setPlainText(RecordText(record));
  // With everything selected, the first key typed replaces the old text.
  edit_->selectAll();
  edit_->ensureCursorVisible();
  // An alignment other than 0 or 2 shows as centred, but the record keeps its value until a radio
  // is clicked.
  SetChecked(record.align == 0 ? kLeft : record.align == 2 ? kRight : kCentred, true);
  // Setting a value on a slider that is not being dragged emits no sliderMoved. The record
  // therefore keeps its exact opacity, say 0.456, until the user drags the thumb, and the two
  // labels have to be filled by the explicit calls below.
  OpacitySlider()->setValue(imaging::OpacityPosition(record.b_opacity));
  RadiusSlider()->setValue(record.b_round);
  ShowOpacity();
  ShowRadius();
  edit_->setFocus();
}

void CPlaceTextDlg::ShowStyle() {
  edit_->setFont(cximage_qt::FontFromLogFont(record.lfont));
  QPalette colours = edit_->palette();
  // The empty area is black whatever the record holds; the record's background colour appears only
  // behind characters, through the format below.
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, ColourOf(record.fcolor));
  edit_->setPalette(colours);
  // The background colour behind the characters, for the text there and
  // what is typed next.
  QTextCharFormat format;
  format.setBackground(ColourOf(record.bcolor));
  format.setForeground(ColourOf(record.fcolor));
  // A cursor of its own selects the whole document, so the user's caret and selection in the edit
  // stay where they are.
  QTextCursor all(edit_->document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  edit_->mergeCurrentCharFormat(format);
}

void CPlaceTextDlg::ShowOpacity() {
  opacity_text_->setText(
      QString::asprintf("%.0f%%", static_cast<double>(record.b_opacity) * 100.0));
}

void CPlaceTextDlg::ShowRadius() {
  radius_text_->setText(QString::asprintf("%d%%", record.b_round));
}

void CPlaceTextDlg::OnFont() {
  const std::optional<QFont> chosen =
      ui::Dialogs().FontDialog(this, cximage_qt::FontFromLogFont(record.lfont));
  // A cancelled dialog gives no value and leaves the record's font as it was.
  if (!chosen)
    return;
  record.lfont = cximage_qt::LogFontFromFont(*chosen, record.lfont);
  ShowStyle();
}

// Starts the colour dialog at the given field of the record and writes the choice back into that
// same field. After a cancel neither the colour nor the edit's style changes.
void CPlaceTextDlg::ChooseColour(COLORREF& colour) {
  const std::optional<QColor> chosen =
      ui::Dialogs().ColorDialog(this, ColourOf(colour), &custom_colours_);
  if (!chosen)
    return;
  colour = RGB(static_cast<BYTE>(chosen->red()), static_cast<BYTE>(chosen->green()),
               static_cast<BYTE>(chosen->blue()));
  ShowStyle();
}

// Unticking only disables the controls; colour, opacity and radius stay in the record, so ticking
// the box again brings the same background back.
void CPlaceTextDlg::OnBackgroundChecked(bool checked) {
  record.opaque = checked ? 1 : 0;
  for (int id : {kBackgroundColour, kOpacity, kRadius, kOpacityText, kRadiusText})
    Item(id)->setEnabled(checked);
}

bool CPlaceTextDlg::OnOK() {
  const QByteArray text = edit_->toPlainText().toUtf8();
  // The limit counts UTF-8 bytes, not characters ("é" takes two), and leaves the array's last byte
  // free for the terminating zero.
  const std::size_t length = imaging::Utf8FitLength(
      std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
      sizeof(record.text) - 1);
  // Clearing the whole array first supplies the terminating zero and removes the rest of a longer
  // earlier text: "Hi" over "Hello" leaves no "llo" behind.
  std::memset(record.text, 0, sizeof(record.text));
  std::memcpy(record.text, text.constData(), length);
  // Read from the box once more, so that a nonzero value such as 5 in the settings becomes 1 even
  // when the box was never clicked.
  record.opaque = IsChecked(kBackground) ? 1 : 0;
  return true;
}
