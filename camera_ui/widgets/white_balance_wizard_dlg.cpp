/*
 * Runs a modal wizard whose state is step_: 1 waits for the balance, 2 waits for the result to be
 * accepted or redone, and 0 is the reference step entered through OnReference. Each button handler
 * changes step_ and then calls UpdateStep, which derives the state of the step controls from it.
 * The first show lays the window out and reads the camera's gains into saved_, so that must happen
 * before OnRedo or closeEvent can send them back. Accepting leaves the camera as it is.
 */
#include "camera_ui/widgets/white_balance_wizard_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/widgets/bitmap_button.h"
#include "camera_ui/widgets/preview_surface.h"
#include "ui/controls/dialog_controls.h"
#include "ui/resources/artwork.h"
#include "ui/resources/string_table.h"

namespace {

constexpr UINT kStrStep1 = 61453;
constexpr UINT kStrStep2 = 61454;
constexpr UINT kStepIcon = 239;
// Indexed by step_, so the middle entry is the one shown when the dialog opens.
constexpr UINT kStepPictures[3] = {263, 250, 251};
const QColor kPanelColour(216, 231, 254);
// The buttons' size as the dialog lays them out.
constexpr QSize kButtonSize(140, 32);
constexpr int kIconSize = 32;

}  // namespace

std::optional<QRect> FitWizardPreview(int image_width, int image_height, int area_width,
                                      int area_height) {
  if (area_width <= 0 || area_height <= 0)
    return std::nullopt;
  const float sx = static_cast<float>(image_width) / static_cast<float>(area_width);
  const float sy = static_cast<float>(image_height) / static_cast<float>(area_height);
  // The larger ratio decides, so that both sides fit. A 2000 x 1000 image in a 1000 x 800 area
  // gives 2 and 1.25; dividing by 2 makes it 1000 x 500, and the result is (0, 150) with size 992
  // x 500.
  const float d = std::max(sx, sy);
  if (!(d > 0.0f))
    return std::nullopt;
  const int e = static_cast<int>(static_cast<float>(image_width) / d);
  const int f = static_cast<int>(static_cast<float>(image_height) / d);
  // The left edge is centred for the full fitted width, so the 8 pixels taken off all leave a gap
  // on the right.
  return QRect((area_width - e) >> 1, (area_height - f) >> 1, e - 8, f);
}

CWhiteBalanceWizardDlg::CWhiteBalanceWizardDlg(QWidget* parent, int image_width, int image_height,
                                               camera_ui::CameraCalls& calls)
    : QDialog(parent),
      calls_(calls),
      picture_(new CBitmapButton(this)),
      white_balance_(new QPushButton(QStringLiteral("White Balance"), this)),
      reference_(new QPushButton(QStringLiteral("Reference"), this)),
      redo_(new QPushButton(QStringLiteral("Redo"), this)),
      finish_(new QPushButton(QStringLiteral("Finish"), this)),
      preview_(new PreviewSurface(this)),
      step1_text_(new QLabel(QStringLiteral("Step1:"), this)),
      step2_text_(new QLabel(QStringLiteral("Step2:"), this)),
      image_width_(image_width),
      image_height_(image_height) {
  setObjectName(QStringLiteral("CWhiteBalanceWizardDlg"));
  setWindowTitle(QStringLiteral("z"));
  setModal(true);
  ui::SetDlgCtrlID(*picture_, kPicture);
  ui::SetDlgCtrlID(*white_balance_, kWhiteBalance);
  ui::SetDlgCtrlID(*reference_, kReference);
  ui::SetDlgCtrlID(*redo_, kRedo);
  ui::SetDlgCtrlID(*finish_, kFinish);
  ui::SetDlgCtrlID(*preview_, kPreview);
  ui::SetDlgCtrlID(*step1_text_, kStep1Text);
  ui::SetDlgCtrlID(*step2_text_, kStep2Text);
  for (int i = 0; i < 4; ++i) {
    icons_[i] = new QLabel(this);
    icons_[i]->setPixmap(ui::res::Icon(kStepIcon).pixmap(kIconSize, kIconSize));
    ui::SetDlgCtrlID(*icons_[i], kReferenceIcon + i);
  }
  // The reference button and its icon start hidden. UpdateStep shows the icon again in step 0 but
  // never the button.
  icons_[0]->hide();
  reference_->hide();
  for (QPushButton* button : {white_balance_, reference_, redo_, finish_}) {
    // Enter ends the dialog as OK, whichever button has the focus.
    button->setAutoDefault(false);
    button->resize(kButtonSize);
  }
  for (QLabel* text : {step1_text_, step2_text_}) {
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = text->palette();
    // The panel behind the texts is painted in a fixed light colour, so a light text colour from
    // the system's palette would be hard to read.
    palette.setColor(QPalette::WindowText, Qt::black);
    text->setPalette(palette);
  }
  connect(white_balance_, &QPushButton::clicked, this, [this] { OnWhiteBalance(); });
  connect(redo_, &QPushButton::clicked, this, [this] { OnRedo(); });
  connect(finish_, &QPushButton::clicked, this, [this] { OnFinish(); });
  connect(reference_, &QPushButton::clicked, this, [this] { OnReference(); });
}

CWhiteBalanceWizardDlg::~CWhiteBalanceWizardDlg() = default;

void CWhiteBalanceWizardDlg::showEvent(QShowEvent* event) {
  // A later show must not run the setup again: it would replace the saved gains with the camera's
  // current ones.
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CWhiteBalanceWizardDlg::OnInitDialog() {
  // The whole screen the camera window is on.
  QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : nullptr;
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  const QRect bounds = screen != nullptr ? screen->geometry() : QRect(0, 0, 1280, 1024);
  // The window with its frame and caption covers the screen (the close box
  // stays reachable); the layout fills what lies inside the frame.
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  // The margins are the frame's thickness on each side. With 8 pixels left, right and below and a
  // 30 pixel caption, a 1920 x 1080 screen leaves an inner area of 1904 x 1042 at (8, 30).
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  setGeometry(bounds.marginsRemoved(frame));
  // Read after setGeometry, since the controls below are placed from the new right edge.
  const int w = width();
  const int h = height();
  preview_->setGeometry(0, 0, w - kPanelWidth, h - 30);
  picture_->setGeometry(w - 263, 0, 260, 200);
  step1_text_->setGeometry(w - 254, 230, 240, 70);
  // Shares its place with the step 1 text; UpdateStep shows at most one of the two.
  step2_text_->setGeometry(w - 254, 230, 240, 70);
  step2_text_->hide();
  white_balance_->move(w - 230, 320);
  icons_[1]->setGeometry(w - 80, 318, kIconSize, kIconSize);
  finish_->move(w - 230, 380);
  icons_[2]->setGeometry(w - 80, 378, kIconSize, kIconSize);
  redo_->move(w - 230, 440);
  icons_[3]->setGeometry(w - 80, 438, kIconSize, kIconSize);
  step1_text_->setText(ui::res::LoadString(kStrStep1));
  step2_text_->setText(ui::res::LoadString(kStrStep2));
  // Only a result of 1 counts as success. Otherwise saved_ is reset, so values from a failed call
  // are not kept.
  if (calls_.GetGain(saved_.red, saved_.green, saved_.blue) != 1)
    saved_ = {};
  UpdateStep();
  FitPreview();
}

void CWhiteBalanceWizardDlg::UpdateStep() {
  // step_ also indexes kStepPictures below, which has just these three entries.
  if (step_ < 0 || step_ > 2)
    return;
  reference_->setEnabled(step_ == 0);
  icons_[0]->setVisible(step_ == 0);
  white_balance_->setEnabled(step_ == 1);
  icons_[1]->setVisible(step_ == 1);
  step1_text_->setVisible(step_ == 1);
  finish_->setEnabled(step_ == 2);
  icons_[2]->setVisible(step_ == 2);
  step2_text_->setVisible(step_ == 2);
  redo_->setEnabled(step_ != 1);
  icons_[3]->setVisible(step_ != 1);
  picture_->LoadBitmaps(kStepPictures[step_]);
  picture_->update();
}

// The preview's current size is the area to fit into, so OnInitDialog sizes it first. Each further
// call starts from the already fitted size and makes it narrower again; give the preview its full
// area before fitting anew. The result can be used directly because that area starts at (0, 0).
void CWhiteBalanceWizardDlg::FitPreview() {
  const std::optional<QRect> place =
      FitWizardPreview(image_width_, image_height_, preview_->width(), preview_->height());
  if (!place)
    return;
  preview_->setGeometry(*place);
  preview_->repaint();
}

void CWhiteBalanceWizardDlg::OnWhiteBalance() {
  calls_.SetAWBState(1);
  // Step 2 disables "White Balance", so another balance has to go through OnRedo, which puts the
  // saved gains back first.
  step_ = 2;
  UpdateStep();
}

void CWhiteBalanceWizardDlg::OnRedo() {
  if (step_ != 2)
    return;
  RestoreGains();
  step_ = 1;
  UpdateStep();
}

void CWhiteBalanceWizardDlg::OnFinish() {
  // accept() hides the dialog without a close event, so the gains are not restored.
  accept();
}

void CWhiteBalanceWizardDlg::OnReference() {
  step_ = 0;
  UpdateStep();
}

void CWhiteBalanceWizardDlg::RestoreGains() {
  calls_.SetGain(static_cast<std::uint16_t>(saved_.red), static_cast<std::uint16_t>(saved_.green),
                 static_cast<std::uint16_t>(saved_.blue));
}

void CWhiteBalanceWizardDlg::closeEvent(QCloseEvent* event) {
  // Only the close box (and Alt+F4) goes back to the gains from before.
  RestoreGains();
  QDialog::closeEvent(event);
}

void CWhiteBalanceWizardDlg::keyPressEvent(QKeyEvent* event) {
  // Both Enter keys accept in any step, even before a balance was made.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CWhiteBalanceWizardDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect panel(width() - kPanelWidth, 0, kPanelWidth, height());
  painter.fillRect(panel, kPanelColour);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  // The outline adds one pixel to the given size, hence the -1: at width 1904 the white area
  // covers columns 0 to 1643 and the panel starts at 1644.
  painter.drawRect(QRect(0, 0, width() - kPanelWidth - 1, height() - 1));
}
