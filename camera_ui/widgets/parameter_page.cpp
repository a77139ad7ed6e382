/*
 * Shows the gains, the two-way modes and the parameter team of a camera record and carries the
 * user's changes back. The tables kGains and kTeams drive both the building of the controls and
 * their later use. SetParam attaches the record and fills the controls; until then the gain and
 * mode handlers do nothing. Gains live in the sliders, from which SendGains and StoreValues read
 * them, while the modes and the team are kept in members. StoreValues writes them all to a record,
 * with the team for the next start.
 */
#include "camera_ui/widgets/parameter_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <array>

#include "camera_ui/core/camera_calls.h"
#include "camera_ui/core/camera_messages.h"
#include "ui/controls/image_slider_ctrl.h"
#include "ui/framework/data_exchange.h"

namespace camera_ui {
namespace {

// Ties one gain's slider and edit to its field in the record. The member pointer names the field
// without a record, so the same table serves whichever record is attached.
struct GainControl {
  int slider_id;
  int edit_id;
  UINT active_channel;
  CameraRange CameraParam::*range;
};

constexpr std::array kGains{
    GainControl{CParameterPage::kRedSlider, CParameterPage::kRedEdit, 194, &CameraParam::RedGain},
    GainControl{CParameterPage::kGreenSlider, CParameterPage::kGreenEdit, 192,
                &CameraParam::GreenGain},
    GainControl{CParameterPage::kBlueSlider, CParameterPage::kBlueEdit, 188,
                &CameraParam::BlueGain},
};

// The team radio buttons and the parameter teams they stand for; "D" is
// hidden.
struct TeamButton {
  int id;
  // The number kept in byTeam and byNextTeam. It does not follow the order of the buttons: "A" is
  // 3 and "B" is 1.
  std::uint8_t team;
  const char* name;
};
constexpr std::array kTeams{
    TeamButton{CParameterPage::kTeamA, 3, "A"},
    TeamButton{CParameterPage::kTeamB, 1, "B"},
    TeamButton{CParameterPage::kTeamC, 2, "C"},
    TeamButton{CParameterPage::kTeamD, 0, "D"},
};

}  // namespace

CParameterPage::CParameterPage(QWidget* parent, HWND frame, CameraCalls& calls)
    : CCameraPage(parent), frame_(frame), calls_(calls) {
  // The order matters: BuildGains installs the page's QVBoxLayout, which the two later builders
  // and the stretch below fetch through layout(). Run first, either of them would get a null
  // layout.
  BuildGains();
  BuildModes();
  BuildTeams();
  qobject_cast<QVBoxLayout*>(layout())->addStretch();
}

void CParameterPage::BuildGains() {
  auto* page = new QVBoxLayout(this);
  auto* rgb = MakeGroup(kRgbGroup, QStringLiteral("RGB"));
  auto* grid = new QGridLayout(rgb);
  int row = 0;
  for (const GainControl& gain : kGains) {
    auto* slider = MakeSlider(gain.slider_id, kGainChannel, gain.active_channel, true);
    auto* edit = MakeEdit(gain.edit_id, true);
    edit->setFixedWidth(kEditWidth);
    // Digits only.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    grid->addWidget(slider, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
    // Capturing gain by reference is fine because kGains has static storage and outlives the page.
    // textEdited reports only the user's typing, so the setText calls in SetParam and
    // OnSliderMoved do not come back here.
    connect(edit, &QLineEdit::textEdited, this,
            [this, &gain] { OnGainEdit(gain.slider_id, gain.edit_id); });
  }
  page->addWidget(rgb);
}

void CParameterPage::BuildModes() {
  auto* modes = new QHBoxLayout;
  // Builds one group of two radio buttons. chosen is called with 0 for the first button and 1 for
  // the second, which are also the values that go to the camera and the record. It is copied into
  // both connections, so it may outlive this function.
  const auto add = [&](int group_id, const char* title, int first_id, const char* first_text,
                       int second_id, const char* second_text, auto chosen) {
    auto* group = MakeGroup(group_id, QString::fromLatin1(title));
    auto* column = new QVBoxLayout(group);
    auto* first = MakeRadio(first_id, QString::fromLatin1(first_text));
    auto* second = MakeRadio(second_id, QString::fromLatin1(second_text));
    column->addWidget(first);
    column->addWidget(second);
    connect(first, &QRadioButton::clicked, this, [this, chosen] { chosen(*this, 0); });
    connect(second, &QRadioButton::clicked, this, [this, chosen] { chosen(*this, 1); });
    modes->addWidget(group);
  };
  add(kSpeedGroup, "Frame Speed", kNormalSpeed, "Normal Speed", kHighSpeed, "High Speed",
      [](CParameterPage& page, int speed) {
        // Without a record the click reaches neither the camera nor frame_speed_, so a later
        // StoreValues does not pick it up.
        if (page.param_ == nullptr)
          return;
        page.calls_.SetFrameSpeed(speed);
        page.frame_speed_ = speed;
        page.param_->FrameSpeed.nValue = speed;
      });
  add(kLightGroup, "Light Frequency", k50Hz, "50 Hz", k60Hz, "60 Hz",
      [](CParameterPage& page, int frequency) {
        if (page.param_ == nullptr)
          return;
        page.calls_.SetLightFrquency(frequency);
        page.light_frequency_ = frequency;
        page.param_->LightFrequency.nValue = frequency;
      });
  add(kQualityGroup, "Image Quality", kSmooth, "Smooth", kSharp, "Sharp",
      [](CParameterPage& page, int mode) {
        if (page.param_ == nullptr)
          return;
        page.calls_.SetB2RGBMode(mode);
        page.b2rgb_ = mode;
        page.param_->B2RGB.nValue = mode;
      });
  qobject_cast<QVBoxLayout*>(layout())->addLayout(modes);
}

void CParameterPage::BuildTeams() {
  auto* group = MakeGroup(kTeamGroup, QStringLiteral("Parameter Mode"));
  auto* grid = new QGridLayout(group);
  auto* teams = new QHBoxLayout;
  for (const TeamButton& team : kTeams) {
    QRadioButton* button = MakeRadio(team.id, QString::fromLatin1(team.name));
    teams->addWidget(button);
    // The button is hidden but still created, so SetParam can check it when the record holds team
    // 0.
    if (team.team == 0)
      button->hide();
    const std::uint8_t chosen = team.team;
    connect(button, &QRadioButton::clicked, this, [this, chosen] { OnTeam(chosen); });
  }
  auto* save = MakeButton(kSave, QStringLiteral("Save"));
  auto* load = MakeButton(kLoad, QStringLiteral("Load"));
  auto* next_start = MakeCheck(kLoadAtNextStart, QStringLiteral("Load this mode when next start"));
  grid->addLayout(teams, 0, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addWidget(load);
  grid->addLayout(buttons, 0, 1);
  grid->addWidget(next_start, 1, 0, 1, 2);
  qobject_cast<QVBoxLayout*>(layout())->addWidget(group);

  connect(save, &QPushButton::clicked, this, [this] { calls_.SaveParameter(team_); });
  connect(load, &QPushButton::clicked, this, [this] {
    if (param_ == nullptr)
      return;
    // The steps run in this order because SendMessage returns only after the frame has handled the
    // message: by then the camera has been told to read the team, and the record already names it.
    calls_.ReadParameter(team_);
    param_->byTeam = team_;
    SendMessage(frame_, WM_CAMERA_READ_PARAMS, 0, 0);
  });
}

// ---- showing the record

void CParameterPage::SetParam(CameraParam* record) {
  // A null record detaches the page: the controls keep what they show, and the gain and mode
  // handlers return early.
  param_ = record;
  if (param_ == nullptr)
    return;
  const CameraParam& p = *param_;
  for (const GainControl& gain : kGains) {
    const CameraRange& range = p.*gain.range;
    auto* slider = ControlAs<ui::CImageSliderCtrl>(gain.slider_id);
    slider->EnableSlider(range.bSupported);
    EnableControl(gain.slider_id, range.bSupported != 0);
    EnableControl(gain.edit_id, range.bSupported != 0);
    // The range goes in before the position, so that the value is held against this camera's
    // limits and not the previous ones. The edit then shows what the slider reports, not the raw
    // nValue.
    slider->SetRange(range.nMin, range.nMax, FALSE);
    slider->SetPos(range.nValue);
    ControlAs<QLineEdit>(gain.edit_id)->setText(QString::number(slider->GetPos()));
  }
  ShowMode(kNormalSpeed, kHighSpeed, p.FrameSpeed, frame_speed_);
  ShowMode(k50Hz, k60Hz, p.LightFrequency, light_frequency_);
  ShowMode(kSmooth, kSharp, p.B2RGB, b2rgb_);
  team_ = p.byTeam;
  for (const TeamButton& team : kTeams) {
    EnableControl(team.id, true);
    SetRadio(team.id, team.team == team_);
  }
  EnableControl(kLoadAtNextStart, team_ != 0);
  // Checked only when the current team is also the one for the next start: byTeam 3 with
  // byNextTeam 3 checks it, byTeam 3 with byNextTeam 1 does not. Team 0 never does, even when both
  // are 0.
  CheckControl(kLoadAtNextStart, team_ != 0 && team_ == p.byNextTeam);
}

// Shows one mode and remembers its value in choice, the member StoreValues later writes back. An
// unsupported mode ends with both buttons disabled and choice as it was. Any value other than 0
// selects the second button.
void CParameterPage::ShowMode(int first_id, int second_id, const CameraSwitch& mode, int& choice) {
  EnableControl(first_id, mode.bSupported != 0);
  EnableControl(second_id, mode.bSupported != 0);
  SetRadio(first_id, false);
  SetRadio(second_id, false);
  if (!mode.bSupported)
    return;
  SetRadio(first_id, mode.nValue == 0);
  SetRadio(second_id, mode.nValue != 0);
  choice = mode.nValue;
}

void CParameterPage::StoreValues(CameraParam* record) {
  param_ = record;
  if (param_ == nullptr)
    return;
  CameraParam& p = *param_;
  for (const GainControl& gain : kGains)
    (p.*gain.range).nValue = ControlAs<ui::CImageSliderCtrl>(gain.slider_id)->GetPos();
  p.FrameSpeed.nValue = frame_speed_;
  p.LightFrequency.nValue = light_frequency_;
  p.B2RGB.nValue = b2rgb_;
  p.byTeam = team_;
  // 0 stands for no team at the next start. With team 3 chosen, a checked box stores 3 and an
  // unchecked one stores 0, whatever was there before.
  p.byNextTeam = IsChecked(kLoadAtNextStart) ? team_ : 0;
}

// ---- the user's changes

void CParameterPage::SendGains() {
  const auto position = [this](int id) {
    return static_cast<std::uint16_t>(ControlAs<ui::CImageSliderCtrl>(id)->GetPos());
  };
  // The camera takes the three gains in one call, so a change to one sends the other two again
  // from their sliders.
  calls_.SetGain(position(kRedSlider), position(kGreenSlider), position(kBlueSlider));
}

void CParameterPage::OnSliderMoved(int id, int) {
  // The range test relies on the three slider ids being consecutive, 1012 to 1014, with red lowest
  // and blue highest. Renumbering them would let other sliders in or shut a gain out.
  if (param_ == nullptr || id < kRedSlider || id > kBlueSlider)
    return;
  SendGains();
  for (const GainControl& gain : kGains) {
    const int position = ControlAs<ui::CImageSliderCtrl>(gain.slider_id)->GetPos();
    ControlAs<QLineEdit>(gain.edit_id)->setText(QString::number(position));
    (param_->*gain.range).nValue = position;
  }
}

void CParameterPage::OnGainEdit(int slider_id, int edit_id) {
  if (param_ == nullptr)
    return;
  // The edit keeps what was typed; the slider, the record and the camera
  // take it within the gain's range. An empty edit changes nothing.
  const auto parsed = ui::ParseIntField(ControlAs<QLineEdit>(edit_id)->text());
  if (!parsed.value)
    return;
  auto* slider = ControlAs<ui::CImageSliderCtrl>(slider_id);
  // Must precede SendGains, which reads the sliders and not the record. The record is likewise
  // filled from GetPos, so it matches what is sent.
  slider->SetPos(*parsed.value);
  for (const GainControl& gain : kGains) {
    if (gain.slider_id == slider_id)
      (param_->*gain.range).nValue = slider->GetPos();
  }
  SendGains();
}

// Only remembers the team; "Load" and StoreValues carry it to the record. The check box is set
// anew from the record's byNextTeam, so a tick not yet stored is lost when another team is picked:
// with byNextTeam 1, "B" shows it checked and "A" unchecked.
void CParameterPage::OnTeam(std::uint8_t team) {
  team_ = team;
  if (team == 0 || param_ == nullptr)
    return;
  EnableControl(kLoadAtNextStart, true);
  CheckControl(kLoadAtNextStart, param_->byNextTeam == team);
}

}  // namespace camera_ui
