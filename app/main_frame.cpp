#include "app/main_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>
#include <utility>

#include "app/control_list.h"
#include "app/desktop_windows.h"
#include "app/power_events.h"
#include "app/program_style.h"
#include "app/qvview_app.h"
#include "app/splash_screen_wnd.h"
#include "imagekit/qt/ximage_qt.h"
#include "imagekit/ximage.h"
#include "imaging/widgets/image_document.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/command_map.h"
#include "ui/framework/customize_dialog.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/message_map.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/resource_ids.h"
#include "ui/resources/string_table.h"

namespace {

const QString kScreen = QStringLiteral("Screen");
const QString kCommandBars = QStringLiteral("CommandBars");
const QString kNormalLayout = QStringLiteral("NormalLayout");

// The default rectangle of the "Screen" keys.
constexpr QRect kDefaultRect(QPoint(0, 0), QPoint(849, 649));
// At close the top-left corner stays this far inside the screen.
constexpr int kOnScreenMargin = 100;
constexpr int kFolderPaneWidth = 200;
// How long a window to be captured stays in front before it is copied.
constexpr int kRaisedForGrabMs = 100;
// How long a status notice stays.
constexpr int kStatusNoticeMs = 10000;

// Commands of the main frame.
constexpr UINT ID_SELECT_SOURCE = 32824;
constexpr UINT ID_ACQUIRE = 32825;
constexpr UINT ID_CAPTURE = 32789;
constexpr UINT ID_MENU_STYLE_DEFAULT = 32846;
constexpr UINT ID_MENU_STYLE_XP = 32847;
constexpr UINT ID_FULL_SCREEN = 32872;
constexpr UINT ID_HISTOGRAM = 32876;
constexpr UINT ID_LONG_EXPOSURE = 32922;
constexpr UINT ID_ZOOM_LIST = 32993;

QRect RectFromProfile(const ui::Profile& profile) {
  const int left = profile.GetProfileInt(kScreen, QStringLiteral("left"), kDefaultRect.left());
  const int top = profile.GetProfileInt(kScreen, QStringLiteral("top"), kDefaultRect.top());
  const int right = profile.GetProfileInt(kScreen, QStringLiteral("right"), 850);
  const int bottom = profile.GetProfileInt(kScreen, QStringLiteral("bottom"), 650);
  // right and bottom are exclusive, as a window rectangle's are.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The XP look: the style's own palette in the blues of that theme.
QPalette XpPalette(QPalette palette) {
  palette.setColor(QPalette::Window, QColor(216, 231, 252));
  palette.setColor(QPalette::Button, QColor(196, 218, 250));
  palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
  palette.setColor(QPalette::AlternateBase, QColor(236, 243, 254));
  return palette;
}

}  // namespace

CMainFrame::CMainFrame(CQvViewApp& app, std::unique_ptr<CameraLibrary> cameras)
    : app_(app), cameras_(std::move(cameras)) {
  setObjectName(QStringLiteral("CMainFrame"));
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnCreate() {
  CSplashScreenWnd::ShowSplash(this);
  CreateStatusBar(kIndicators);
  connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& message) {
    // The notice is over: the start page keeps the bar hidden again.
    if (!message.isEmpty() || !std::exchange(shown_for_notice_, false))
      return;
    const ImageDocument* active = AsImageDocument(GetActiveDocument());
    if (active != nullptr && active->IsStartPage())
      statusBar()->hide();
  });

  standard_bar_ = Bars().AddToolBar(ui::res::IDR_MAINFRAME, ui::res::LoadString(kStrStandard));
  measure_bar_ = Bars().AddToolBar(ui::res::IDR_MEASURE_BAR, ui::res::LoadString(kStrMeasure));
  image_bar_ = Bars().AddToolBar(ui::res::IDR_IMAGE_BAR, ui::res::LoadString(kStrImage));
  if (!standard_bar_ || !measure_bar_ || !image_bar_)
    return false;
  CControlList::Install(Bars());
  // The bars join the top row in order, so "Measure" already sits directly
  // to the right of "Standard".
  image_bar_->hide();

  folder_pane_ = new QDockWidget(ui::res::LoadString(kFolderPane), this);
  folder_pane_->setObjectName(QStringLiteral("Pane%1").arg(kFolderPane));
  folder_pane_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                            QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::LeftDockWidgetArea, folder_pane_);
  resizeDocks({folder_pane_}, {kFolderPaneWidth}, Qt::Horizontal);
  // The pane's tree is made the first time the pane shows, and joins the
  // start page's list at once (the start page is usually made before).
  connect(folder_pane_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (!visible || folder_tree_ != nullptr)
      return;
    const auto& make_tree = app_.Windows().make_folder_tree;
    folder_tree_ = make_tree ? make_tree(folder_pane_) : new QTreeView(folder_pane_);
    folder_tree_->setObjectName(QStringLiteral("FolderTree"));
    folder_tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    folder_tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    folder_pane_->setWidget(folder_tree_);
    app_.StartPage().AssociateTree(folder_tree_);
  });

  MdiArea().setTabsClosable(false);
  full_screen_ = false;

  RestorePlacement();
  LoadBarState(kCommandBars);
  const QByteArray layout =
      app_.GetProfile().GetProfileBinary(kNormalLayout, QStringLiteral("State"));
  if (!layout.isEmpty())
    restoreState(layout);

  if (!listener_ && app_.Windows().make_camera_listener)
    listener_ = app_.Windows().make_camera_listener(GetSafeHwnd());
  power_events_ = std::make_unique<PowerEvents>(GetSafeHwnd());
  return true;
}

void CMainFrame::DockMeasureRightOfStandard() {
  // Adding a bar again moves it to the end of the top row: "Standard", then
  // "Measure" directly to its right.
  addToolBar(Qt::TopToolBarArea, standard_bar_);
  addToolBar(Qt::TopToolBarArea, measure_bar_);
  standard_bar_->show();
  measure_bar_->show();
}

bool CMainFrame::TakeStartPage() {
  if (start_page_taken_)
    return false;
  start_page_taken_ = true;
  return true;
}

void CMainFrame::SetMagnifier(std::unique_ptr<QWidget> magnifier) {
  magnifier_ = std::move(magnifier);
}

std::optional<QRect> CMainFrame::RestorableRect(const QRect& saved, const QList<QRect>& screens) {
  if (!saved.isValid())
    return std::nullopt;
  for (const QRect& screen : screens) {
    if (screen.intersects(saved))
      return saved;
  }
  return std::nullopt;
}

QRect CMainFrame::RectToSave(const QRect& window, const QRect& screen) {
  QRect rect = window;
  const int max_left = screen.left() + screen.width() - kOnScreenMargin;
  const int max_top = screen.top() + screen.height() - kOnScreenMargin;
  if (rect.left() > max_left)
    rect.moveLeft(max_left);
  if (rect.top() > max_top)
    rect.moveTop(max_top);
  return rect;
}

void CMainFrame::RestorePlacement() {
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens())
    screens.append(screen->geometry());
  if (auto rect = RestorableRect(RectFromProfile(app_.GetProfile()), screens))
    setGeometry(*rect);
}

void CMainFrame::SavePlacement() {
  ui::Profile& profile = app_.GetProfile();
  const bool maximized =
      isMaximized() || (full_screen_ && state_before_full_screen_ & Qt::WindowMaximized);
  profile.WriteProfileInt(kScreen, QStringLiteral("maximized"), maximized ? 1 : 0);
  if (maximized || isMinimized() || full_screen_)
    return;
  QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect rect = RectToSave(normalGeometry().isValid() ? normalGeometry() : geometry(),
                                screen != nullptr ? screen->virtualGeometry() : QRect());
  profile.WriteProfileInt(kScreen, QStringLiteral("left"), rect.left());
  profile.WriteProfileInt(kScreen, QStringLiteral("top"), rect.top());
  profile.WriteProfileInt(kScreen, QStringLiteral("right"), rect.right() + 1);
  profile.WriteProfileInt(kScreen, QStringLiteral("bottom"), rect.bottom() + 1);
}

bool CMainFrame::OnClose() {
  CloseCameraWindow();
  histogram_.reset();
  listener_.reset();
  magnifier_.reset();
  power_events_.reset();

  SavePlacement();
  app::WriteAppSettings(app_.GetProfile(), app_.Settings());
  SaveBarState(kCommandBars);
  app_.GetProfile().WriteProfileBinary(kNormalLayout, QStringLiteral("State"), saveState());

  return ui::MdiFrameWindow::OnClose();
}

void CMainFrame::CloseCameraWindow() {
  if (camera_window_)
    SendMessage(camera_window_->GetSafeHwnd(), ui::WM_CLOSE, 0, 0);
}

bool CMainFrame::OnCmdMsg(UINT id, ui::CommandUpdate* update) {
  static const auto map =
      ui::CommandMap<CMainFrame>()
          .On(ui::res::ID_EDIT_PASTE, &CMainFrame::OnEditPaste)
          .OnUpdate(ui::res::ID_EDIT_PASTE, &CMainFrame::OnUpdateEditPaste)
          .OnUpdate(ID_SELECT_SOURCE, &CMainFrame::OnUpdateTwainSource)
          .OnUpdate(ID_ACQUIRE, &CMainFrame::OnUpdateTwainSource)
          .On(ID_CAPTURE, &CMainFrame::OnCapture)
          .OnUpdate(ID_CAPTURE, &CMainFrame::OnUpdateCapture)
          .On(ID_MENU_STYLE_DEFAULT, &CMainFrame::OnMenuStyleDefault)
          .On(ID_MENU_STYLE_XP, &CMainFrame::OnMenuStyleXP)
          .OnUpdateRange(ID_MENU_STYLE_DEFAULT, ID_MENU_STYLE_XP, &CMainFrame::OnUpdateMenuStyle)
          .On(ID_FULL_SCREEN, &CMainFrame::OnFullScreen)
          .OnUpdate(ID_FULL_SCREEN, &CMainFrame::OnUpdateFullScreen)
          .On(ID_HISTOGRAM, &CMainFrame::OnHistogram)
          .OnUpdate(ID_HISTOGRAM, &CMainFrame::OnUpdateHistogram)
          .On(ID_LONG_EXPOSURE, &CMainFrame::OnLongExposure)
          .OnUpdate(ID_LONG_EXPOSURE, &CMainFrame::OnUpdateLongExposure)
          .On(ui::res::ID_VIEW_CUSTOMIZE, &CMainFrame::OnCustomize)
          .OnUpdate(ui::res::ID_VIEW_CUSTOMIZE, &CMainFrame::OnUpdateCustomize);
  return map.Dispatch(*this, id, update) || ui::MdiFrameWindow::OnCmdMsg(id, update);
}

LRESULT CMainFrame::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CMainFrame> map{
      {WM_OPEN_CAMERA, &CMainFrame::OnOpenCamera},
      {WM_CAMERA_REMOVED, &CMainFrame::OnCameraRemoved},
      {WM_FILE_SAVED, &CMainFrame::OnFileSaved},
  };
  if (auto result = map.Dispatch(*this, message))
    return *result;
  switch (message.msg) {
    case ui::WM_POWERBROADCAST:
      if (message.wParam == PBT_APMQUERYSUSPEND || message.wParam == PBT_APMSUSPEND ||
          message.wParam == PBT_APMRESUMEAUTOMATIC) {
        CloseCameraWindow();
      }
      break;
    case ui::WM_DEVICECHANGE:
      return listener_ ? listener_->OnDeviceChange(message.wParam, message.lParam) : 0;
    default:
      break;
  }
  return ui::MdiFrameWindow::WindowProc(message);
}

LRESULT CMainFrame::OnOpenCamera(WPARAM at_launch, LPARAM) {
  if (ui::FrameWindow* open = CameraWindow()) {
    open->showNormal();
    open->raise();
    open->activateWindow();
    return 0;
  }
  cameras_->ReflashCamera();
  const CameraIdInfo camera = cameras_->GetCameraID();
  const int id = camera.id;
  if (IsNoCamera(id)) {
    // At every start without a camera a box would be in the way; a camera
    // the user asked for gets the box.
    if (at_launch == kCameraStartAtLaunch)
      ShowStatusNotice(ui::res::LoadString(kStrNoCamera));
    else
      ui::AfxMessageBox(kStrNoCamera);
    return 0;
  }
  switch (CameraWindowFor(long_exposure_, id)) {
    case CameraWindowKind::kUsb:
      OpenUsbCameraWindow(id);
      break;
    case CameraWindowKind::kVideoDevice:
      OpenVideoDeviceWindow();
      break;
    case CameraWindowKind::kNone:
      ui::AfxMessageBox(QString::fromStdString(NoWindowText(long_exposure_, camera)));
      break;
  }
  app_.StartPage().RefreshItems();
  return 0;
}

void CMainFrame::OpenUsbCameraWindow(int id) {
  const ProgramWindows& windows = app_.Windows();
  if (windows.make_camera_choice) {
    std::unique_ptr<CameraChoiceDialog> choice = windows.make_camera_choice(this);
    choice->SetCameraType(id);
    if (choice->NeedsChoice() && choice->DoModal() == ui::IDOK) {
      id = choice->GetCameraType();
      cameras_->SetCamera(id);
    }
  }
  if (windows.open_usb_camera)
    camera_window_ = windows.open_usb_camera(id, long_exposure_);
}

void CMainFrame::OpenVideoDeviceWindow() {
  const ProgramWindows& windows = app_.Windows();
  if (!windows.select_video_device)
    return;
  const std::optional<int> device = windows.select_video_device(this);
  if (device && windows.open_video_device_camera)
    camera_window_ = windows.open_video_device_camera(*device);
}

LRESULT CMainFrame::OnCameraRemoved(WPARAM id, LPARAM) {
  if (static_cast<int>(id) == -1)
    return 1;
  CloseCameraWindow();
  app_.StartPage().SetItemFile(0, ui::res::LoadString(kStrVideo));
  app_.StartPage().RefreshItems();
  return 1;
}

LRESULT CMainFrame::OnFileSaved(const platform::Message& message) {
  const auto* path = reinterpret_cast<const char*>(message.lParam);
  if (path == nullptr || *path == '\0')
    return 1;
  app_.StartPage().AddFile(QString::fromUtf8(path));
  return 0;
}

void CMainFrame::OnEditPaste() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  auto image = std::make_unique<CxImage>();
  // Only a picture on the clipboard makes a document: an empty one helps nobody.
  if (clipboard == nullptr || !cximage_qt::PasteFromClipboard(*clipboard, *image) ||
      !image->IsValid()) {
    return;
  }
  app_.OpenImageDocument(std::move(image), app_.NextTitle("Clipboard Image %d"));
}

void CMainFrame::OnUpdateEditPaste(ui::CommandUpdate& update) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  update.Enable(clipboard != nullptr && cximage_qt::ClipboardHasImage(*clipboard));
}

void CMainFrame::ShowStatusNotice(const QString& text) {
  if (!statusBar()->isVisible()) {
    shown_for_notice_ = true;
    statusBar()->show();
  }
  statusBar()->showMessage(text, kStatusNoticeMs);
}

void CMainFrame::OnUpdateTwainSource(ui::CommandUpdate& update) {
  // There is no scanner acquisition: the commands stay in the menu as the
  // users know it, greyed out.
  update.Enable(false);
}

void CMainFrame::OnCapture() {
  const ProgramWindows& windows = app_.Windows();
  if (!windows.choose_window_to_capture)
    return;
  // The camera window stays in front while the user picks.
  if (ui::FrameWindow* open = CameraWindow())
    open->raise();
  const std::optional<quintptr> chosen = windows.choose_window_to_capture(this);
  if (!chosen)
    return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  const auto id = static_cast<WId>(*chosen);
  // The window's rectangle, cut to the screen: parts left of or above the
  // screen are skipped, parts beyond its right or bottom edge are not grabbed.
  const QRect rect = CaptureRect(id);
  const QRect bounds = screen->virtualGeometry();
  const QPoint offset(std::max(0, -rect.left()), std::max(0, -rect.top()));
  const int width = std::min(rect.right() + 1, bounds.width()) - std::max(rect.left(), 0);
  const int height = std::min(rect.bottom() + 1, bounds.height()) - std::max(rect.top(), 0);
  if (width < 1 || height < 1)
    return;
  const QPixmap pixmap = GrabInFront(*screen, id, QRect(offset, QSize(width, height)));
  raise();
  activateWindow();
  auto image = std::make_unique<CxImage>();
  if (pixmap.isNull() || !cximage_qt::FromQImage(pixmap.toImage(), *image))
    return;
  app_.OpenImageDocument(std::move(image), app_.NextTitle("Captured Image %d"));
}

QRect CMainFrame::CaptureRect(WId id) const {
  if (const auto& desktop = app_.Windows().desktop_windows) {
    if (const std::optional<QRect> rect = desktop->WindowRect(id))
      return *rect;
  }
  if (QWidget* own = QWidget::find(id))
    return QRect(own->mapToGlobal(QPoint(0, 0)), own->size());
  std::unique_ptr<QWindow> foreign(QWindow::fromWinId(id));
  return foreign ? foreign->geometry() : QRect();
}

QPixmap CMainFrame::GrabInFront(QScreen& screen, WId id, const QRect& source) {
  // The window comes in front for the copy: the grab takes what the screen
  // shows, and a covered part would show its neighbour. Another program's
  // window goes back to its place in the stacking order afterwards.
  std::function<void()> put_back;
  const auto& desktop = app_.Windows().desktop_windows;
  if (desktop && id != desktop->Desktop()) {
    put_back = desktop->RaiseForGrab(id);
  } else if (QWidget* own = QWidget::find(id)) {
    own->window()->raise();
  }
  // Time for it to draw itself, with the event loop (but no input) running.
  QEventLoop settle;
  QTimer::singleShot(kRaisedForGrabMs, &settle, &QEventLoop::quit);
  settle.exec(QEventLoop::ExcludeUserInputEvents);
  const QPixmap pixmap =
      screen.grabWindow(id, source.x(), source.y(), source.width(), source.height());
  if (put_back)
    put_back();
  return pixmap;
}

void CMainFrame::OnUpdateCapture(ui::CommandUpdate& update) {
  update.Enable(static_cast<bool>(app_.Windows().choose_window_to_capture));
}

void CMainFrame::OnMenuStyleDefault() {
  ApplyTheme(Theme::kDefault);
}

void CMainFrame::OnMenuStyleXP() {
  ApplyTheme(Theme::kXp);
}

void CMainFrame::OnUpdateMenuStyle(ui::CommandUpdate& update) {
  const Theme theme = update.Id() == ID_MENU_STYLE_XP ? Theme::kXp : Theme::kDefault;
  update.SetRadio(theme == theme_);
}

void CMainFrame::ApplyTheme(Theme theme) {
  theme_ = theme;
  QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
  if (style != nullptr) {
    const QPalette palette =
        theme == Theme::kXp ? XpPalette(style->standardPalette()) : style->standardPalette();
    QApplication::setStyle(new ProgramStyle(style));
    QApplication::setPalette(palette);
  }
  MdiArea().setTabShape(theme == Theme::kXp ? QTabWidget::Triangular : QTabWidget::Rounded);
  update();
}

void CMainFrame::OnFullScreen() {
  if (!full_screen_) {
    state_before_full_screen_ = windowState();
    if (ui::ChildFrame* child = MDIGetActive())
      child->showMaximized();
    standard_bar_->hide();
    measure_bar_->hide();
    statusBar()->hide();
    showFullScreen();
  } else {
    setWindowState(state_before_full_screen_ & ~Qt::WindowFullScreen);
    if (!(state_before_full_screen_ & (Qt::WindowMaximized | Qt::WindowMinimized)))
      showNormal();
    standard_bar_->show();
    DockMeasureRightOfStandard();
    statusBar()->show();
  }
  full_screen_ = !full_screen_;
}

void CMainFrame::OnUpdateFullScreen(ui::CommandUpdate& update) {
  update.SetCheck(full_screen_ ? 1 : 0);
}

void CMainFrame::OnHistogram() {
  if (!histogram_) {
    if (!app_.Windows().make_histogram)
      return;
    histogram_ = app_.Windows().make_histogram(this);
    if (!histogram_)
      return;
  }
  histogram_->show();
  histogram_->raise();
}

void CMainFrame::OnUpdateHistogram(ui::CommandUpdate& update) {
  update.Enable(histogram_ != nullptr || static_cast<bool>(app_.Windows().make_histogram));
  update.SetCheck(histogram_ != nullptr && histogram_->isVisible() ? 1 : 0);
}

void CMainFrame::OnLongExposure() {
  if (CameraWindow() == nullptr)
    long_exposure_ = !long_exposure_;
}

void CMainFrame::OnUpdateLongExposure(ui::CommandUpdate& update) {
  update.SetCheck(long_exposure_ ? 1 : 0);
}

void CMainFrame::OnCustomize() {
  ui::CustomizeDialog dialog(Bars(), ui::res::IDR_QVVIEWTYPE, this);
  ui::Dialogs().DoModal(dialog);
  // Kept at once, so a crash later does not lose the user's arrangement.
  SaveBarState(kCommandBars);
}

void CMainFrame::OnUpdateCustomize(ui::CommandUpdate& update) {
  update.Enable(true);
}

QWidget* CMainFrame::OnCreateControl(UINT id, QToolBar& bar) {
  if (id != ID_ZOOM_LIST)
    return nullptr;
  auto* zoom = new QComboBox(&bar);
  zoom->setObjectName(QStringLiteral("ZoomList"));
  for (const char* entry :
       {" 25%", " 50%", " 75%", " 100%", " 150%", " 200%", " 400%", " 800%", " 1600%"}) {
    zoom->addItem(QString::fromLatin1(entry));
  }
  zoom->setFixedWidth(70);
  // Editable: the active picture view writes its zoom ("150%") into it, and
  // a text the user confirms (Enter, or an entry of the list) goes to the
  // active document as the box's command.
  zoom->setEditable(true);
  zoom->setInsertPolicy(QComboBox::NoInsert);
  zoom->setCurrentIndex(3);
  connect(zoom, &QComboBox::activated, this, [this] { ExecuteCommand(ID_ZOOM_LIST); });
  connect(zoom->lineEdit(), &QLineEdit::returnPressed, this, [this, zoom] {
    // Enter on a text of the list activates that entry, which sent it already.
    if (zoom->findText(zoom->currentText()) < 0)
      ExecuteCommand(ID_ZOOM_LIST);
  });
  return zoom;
}

void CMainFrame::OnTabContextMenu(ui::ChildFrame* frame, QPoint screen_pos) {
  static const std::vector<ui::MenuItem> kTabMenu{
      {ui::res::ID_FILE_SAVE, "Save", {}},
      {ui::res::ID_FILE_SAVE_AS, "Save &As...", {}},
      {ui::res::ID_FILE_CLOSE, "Close", {}},
  };
  TrackPopupMenu(kTabMenu, screen_pos, frame);
}

void CMainFrame::OnActiveChildChanged(ui::ChildFrame* frame) {
  // After the template has shown the frame (showing it again would undo it).
  // Only while it is still the active one: maximizing activates, so a late
  // maximize of a frame that lost its turn (two opened at once) would take
  // the activation back, and each frame's maximize would queue the other's.
  if (frame != nullptr) {
    QTimer::singleShot(0, frame, [this, frame] {
      if (MDIGetActive() == frame && !frame->isMaximized())
        frame->showMaximized();
    });
  }
  ui::MdiFrameWindow::OnActiveChildChanged(frame);
}
