/*
 * Holds the entries of the current folder beside a row of picture slots, has their thumbnails made
 * and carries out the user's commands on them. Entry i owns slot i, so each insertion or removal
 * changes both and then sets the row back to 21 slots. RequestThumbnail answers from the cache or
 * gives the drawing to the pool, whose result returns as a posted message for TakeThumbnail to
 * match to its entry. The window's rows change through RefreshItems, so code that inserts or
 * removes entries has to call it before the rows show them. Files can be added once Init has made
 * entry 0.
 */
#include "imaging/widgets/thumbnail_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "imagekit/qt/ximage_qt.h"
#include "imaging/core/thumbnail_pool.h"
#include "imaging/core/video_frames.h"
#include "imaging/widgets/folder_messages.h"
#include "imaging/widgets/folder_tree.h"
#include "imaging/widgets/image_file_types.h"
#include "imaging/widgets/imaging_host.h"
#include "imaging/widgets/shell_file_op.h"
#include "imaging/widgets/thumbnail_list_window.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/message_map.h"
#include "ui/framework/resource_tables.h"
#include "ui/framework/view.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window_messages.h"
#include "ui/resources/string_table.h"

namespace imaging {
namespace {

// The texts of the trash failure box.
const char kTrashFailed[] = "Could not move to the trash:";

// The type comes from the name alone. 0 means no known type: ScanFolder skips such a file and
// RequestThumbnail draws nothing for it.
int FileType(const QString& path) {
  return imaging::ImageTypeFromFileName(QFile::encodeName(path).toStdString());
}

// Without a separator lastIndexOf gives -1, so mid(0) returns the whole text.
QString FileName(const QString& path) {
  return path.mid(path.lastIndexOf(kSeparator) + 1);
}

// The readers are captured by value, so the function stays usable on the worker threads after this
// call has returned.
ThumbnailRenderer ProgramRenderer() {
  return [videos = DefaultVideoReaders()](const std::string& path, int type) {
    return MakeThumbnail(path, type, kThumbnailWidth, kThumbnailHeight, videos);
  };
}

}  // namespace

// A thumbnail on its way from a worker thread to the entry that asked for it.
struct CThumbnailListCtrl::Made {
  // Path and request number are copies of the entry's values at the time of the request; both must
  // still match when the thumbnail arrives.
  QString path;
  std::uint64_t request = 0;
  // Empty when no key could be had for the file; the thumbnail is then shown but not cached.
  std::optional<ThumbnailKey> key;
  Thumbnail thumbnail;
};

namespace {

CThumbnailListCtrl::Options HostedOptions(ImagingHost& host) {
  CThumbnailListCtrl::Options options;
  options.host = CThumbnailListCtrl::HostedBy(host);
  return options;
}

}  // namespace

CThumbnailListCtrl::CThumbnailListCtrl(QString& current_folder, ImagingHost& host)
    : CThumbnailListCtrl(current_folder, HostedOptions(host)) {}

// The functions keep a reference to the host, so it must outlive the list. They ask for the main
// window at each call, because it may not exist yet or may have changed. The empty trash member
// makes DeleteToRecycleBin use CShellFileOp.
CThumbnailListCtrl::Host CThumbnailListCtrl::HostedBy(ImagingHost& host) {
  return {.main_window = [&host]() -> HWND {
            const ui::FrameWindow* frame = host.MainWindow();
            return frame != nullptr ? frame->GetSafeHwnd() : nullptr;
          },
          .message_owner = [&host]() -> QWidget* { return host.MainWindow(); },
          .open_document = [&host](const QString& path) { host.OpenDocumentFile(path); },
          .trash = {}};
}

CThumbnailListCtrl::CThumbnailListCtrl(QString& current_folder, Options options)
    : current_folder_(current_folder),
      host_(std::move(options.host)),
      renderer_(options.renderer ? std::move(options.renderer) : ProgramRenderer()),
      cache_(options.cache_capacity),
      images_(kThumbnailWidth, kThumbnailHeight) {
  // A negative count takes the pool's default. With 0 no pool is made, and RequestThumbnail then
  // draws on the calling thread before it returns.
  const int threads = options.threads < 0 ? ThumbnailPool::DefaultThreads() : options.threads;
  if (threads > 0)
    pool_ = std::make_unique<ThumbnailPool>(threads);
}

CThumbnailListCtrl::~CThumbnailListCtrl() {
  // The workers finish before the window handle goes: what they post then is
  // dropped with the handle.
  pool_.reset();
  // The QPointer is null when a parent widget has already destroyed the window, so it is not
  // deleted twice.
  delete window_.data();
}

QWidget* CThumbnailListCtrl::CreateWindow(QWidget* parent) {
  if (!window_)
    window_ = new ThumbnailListWindow(*this, parent);
  return window_.data();
}

ThumbnailListWindow* CThumbnailListCtrl::Window() const {
  return window_.data();
}

void CThumbnailListCtrl::Init() {
  if (initialised_)
    return;
  // The order matters: the slots must exist before entry 0 gets its bitmap, and entry 0 must exist
  // before the scan, since InsertFile refuses index 1 in an empty list. The item texts are not
  // built here; RefreshItems does that.
  initialised_ = true;
  current_folder_ = WithSeparator(current_folder_);
  images_.SetImageCount(kImageSlots);
  entries_.insert(entries_.begin(), FileEntry{ui::res::LoadString(kStrVideo)});
  ImageListSetBitmap(&images_, 0, kBitmapVideo);
  ScanFolder(current_folder_);
}

void CThumbnailListCtrl::RefreshItems() {
  items_.clear();
  // Of 21 entries, 0 to 19 get a text. Entry 20 stays in reserve and moves into view when one
  // before it is removed. Entry 0 is a label and not a path, so it is taken whole.
  for (int i = 0; i < GetShownCount() && i < kShownItems; ++i)
    items_.append(i == 0 ? entries_[0].path : FileName(entries_[static_cast<size_t>(i)].path));
  if (window_)
    window_->RebuildItems();
}

QString CThumbnailListCtrl::Folder() const {
  // The profile may give the folder without its separator.
  return WithSeparator(current_folder_);
}

QString CThumbnailListCtrl::Entry(int index) const {
  if (index < 0 || index >= GetEntryCount())
    return {};
  return entries_[static_cast<size_t>(index)].path;
}

bool CThumbnailListCtrl::IsPending(int index) const {
  return index >= 0 && index < GetEntryCount() && entries_[static_cast<size_t>(index)].pending;
}

int CThumbnailListCtrl::PendingCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const FileEntry& e) { return e.pending; }));
}

std::size_t CThumbnailListCtrl::ThumbnailsOutstanding() const {
  return pool_ ? pool_->Outstanding() : 0;
}

// ----- entries -----

void CThumbnailListCtrl::SetItemFile(int index, const QString& text, bool render) {
  if (index < 0 || index >= GetEntryCount())
    return;
  entries_[static_cast<size_t>(index)].path = text;
  // Entry 0 keeps its bitmap whatever its text becomes, as it stands for no file.
  if (render && index > 0)
    RequestThumbnail(index);
}

void CThumbnailListCtrl::InsertFile(int index, const QString& path) {
  if (index < 1 || index > GetEntryCount())
    return;
  // Making room first can shorten the list below index, hence the min after it: index 21 with 21
  // entries becomes 20 once the last has gone. The dropped entry's file stays on the disk.
  if (GetEntryCount() >= kImageSlots)
    RemoveItem(GetEntryCount() - 1, false);
  index = std::min(index, GetEntryCount());
  images_.Insert(index);
  // The insertion made 22 slots; this cuts off the last, which belonged to no remaining entry.
  images_.SetImageCount(kImageSlots);
  entries_.insert(entries_.begin() + index, FileEntry{path});
  RequestThumbnail(index);
}

bool CThumbnailListCtrl::RemoveItem(int index, bool delete_file, QString* error) {
  if (index < 1 || index >= GetEntryCount())
    return false;
  // A file that stays on the disk keeps its entry, so the user sees it is
  // still there.
  if (delete_file && !DeleteToRecycleBin(entries_[static_cast<size_t>(index)].path, error))
    return false;
  images_.Remove(index);
  // Adds an empty box at the end for the slot just removed.
  images_.SetImageCount(kImageSlots);
  entries_.erase(entries_.begin() + index);
  return true;
}

// The folder must end in its separator, as names are appended directly. Inserting each file at
// index 1 reverses the order: a, b and c end up as c, b, a. From an empty list the scan stops
// after the first 20 known files by name, so later names are left out.
void CThumbnailListCtrl::ScanFolder(const QString& folder) {
  const QDir dir(folder);
  const QStringList names = dir.entryList(QDir::Files, QDir::Name);
  for (const QString& name : names) {
    const QString path = folder + name;
    if (FileType(path) != 0)
      InsertFile(1, path);
    if (GetEntryCount() >= kImageSlots)
      break;
  }
}

void CThumbnailListCtrl::ClearFiles() {
  // A drawing already under way may still arrive afterwards. Its request number belongs to no
  // entry any more, so it only reaches the cache.
  if (pool_)
    pool_->DropQueued();
  if (!entries_.empty())
    entries_.erase(entries_.begin() + 1, entries_.end());
  const QImage first = images_.Image(0);
  // SetImageCount fills new slots only, so the row is cut to one and grown again to turn slots 1
  // to 20 into empty boxes.
  images_.SetImageCount(1);
  images_.SetImageCount(kImageSlots);
  if (!first.isNull())
    images_.Replace(0, first);
}

void CThumbnailListCtrl::SetFolder(QString folder) {
  folder = WithSeparator(folder);
  if (folder.isEmpty())
    return;
  // Paths keep their case: another case is another folder.
  const bool same = folder == Folder();
  // The comparison has to come before this, since Folder() reads the same string. The string is
  // written even for an unchanged folder, which gives it its separator.
  current_folder_ = folder;
  if (same)
    return;
  // Before Init there is nothing to show; Init scans the folder.
  if (!initialised_)
    return;
  ClearFiles();
  ScanFolder(current_folder_);
  RefreshItems();
}

bool CThumbnailListCtrl::CheckFolder(const QString& path) {
  // The separator is kept, so the result compares directly with Folder().
  const QString folder = path.left(path.lastIndexOf(kSeparator) + 1);
  if (folder == Folder())
    return true;
  SetFolder(folder);
  return false;
}

void CThumbnailListCtrl::AddFile(const QString& path) {
  // A file written under a name already listed has a new picture.
  cache_.Forget(QFile::encodeName(path).toStdString());
  // The switch to another folder has already scanned it and rebuilt the items, so nothing is
  // inserted here.
  if (!CheckFolder(path))
    return;
  const QString name = FileName(path);
  for (int i = 1; i < GetEntryCount(); ++i) {
    if (FileName(entries_[static_cast<size_t>(i)].path) == name) {
      // The name is unchanged, so the entry keeps its place and text and only its picture is made
      // again.
      SetItemFile(i, path, true);
      return;
    }
  }
  InsertFile(1, path);
  RefreshItems();
}

bool CThumbnailListCtrl::DeleteToRecycleBin(const QString& path, QString* error) {
  if (host_.trash)
    return host_.trash(path, error);
  CShellFileOp operation;
  const bool done = operation.Delete(path, false);
  if (!done && error != nullptr)
    *error = operation.LastError();
  return done;
}

// ----- thumbnails -----

void CThumbnailListCtrl::RequestThumbnail(int index) {
  FileEntry& entry = entries_[static_cast<size_t>(index)];
  // A new number makes a thumbnail still on its way for this entry stale: after request 8, the
  // result of request 7 matches nothing.
  entry.request = ++last_request_;
  entry.pending = false;
  const int type = FileType(entry.path);
  if (type == 0)
    return;  // nothing is drawn: the slot keeps what it holds
  const std::string local_path = QFile::encodeName(entry.path).toStdString();
  std::optional<ThumbnailKey> key = ThumbnailKey::Of(local_path);
  if (key) {
    if (std::optional<Thumbnail> kept = cache_.Find(*key)) {
      ShowThumbnail(index, *kept);
      return;
    }
  }
  images_.Replace(index, images_.EmptyBox());
  if (window_)
    window_->RefreshPicture(index);
  entry.pending = true;
  Made made{entry.path, entry.request, std::move(key), {}};
  if (!pool_) {
    made.thumbnail = renderer_(local_path, type);
    TakeThumbnail(made);
    return;
  }
  // The job captures copies and the window handle, not the list itself, so a worker never touches
  // entries or slots. The finished thumbnail changes them when WindowProc handles the posted
  // message.
  pool_->Submit([renderer = renderer_, local_path, type, hwnd = GetSafeHwnd(),
                 made = std::move(made)]() mutable {
    made.thumbnail = renderer(local_path, type);
    platform::PostMessageWithPayload(hwnd, kThumbnailMade, 0, 0,
                                     std::make_unique<platform::Payload<Made>>(std::move(made)));
  });
}

LRESULT CThumbnailListCtrl::OnThumbnailMade(const platform::Message& message) {
  if (const Made* made = message.PayloadAs<Made>())
    TakeThumbnail(*made);
  return 0;
}

void CThumbnailListCtrl::TakeThumbnail(const Made& made) {
  // Stored even when no entry wants it any more, so a return to its folder can use it.
  if (made.key)
    cache_.Store(*made.key, made.thumbnail);
  for (int i = 1; i < GetEntryCount(); ++i) {
    const FileEntry& entry = entries_[static_cast<size_t>(i)];
    // The number finds the entry wherever insertions have moved it. The path is compared too,
    // because SetItemFile without render changes the path and leaves the number.
    if (entry.request == made.request && entry.path == made.path) {
      ShowThumbnail(i, made.thumbnail);
      break;
    }
  }
}

void CThumbnailListCtrl::ShowThumbnail(int index, const Thumbnail& thumbnail) {
  entries_[static_cast<size_t>(index)].pending = false;
  switch (thumbnail.status) {
    case Thumbnail::Status::kNotDrawn:
      // The slot keeps its present picture, so the window needs no refresh.
      return;
    case Thumbnail::Status::kUnreadable:
      ImageListSetBitmap(&images_, index, kBitmapUnreadable);
      break;
    case Thumbnail::Status::kDrawn:
      images_.Replace(index, cximage_qt::ToQImage(*thumbnail.picture, false));
      break;
  }
  if (window_)
    window_->RefreshPicture(index);
}

// ----- user input -----

void CThumbnailListCtrl::OnItemDblClk(int item) {
  if (item < 0 || item >= GetEntryCount())
    return;
  ui::WaitCursor wait;
  if (item == 0) {
    SendMessage(MainWindow(), WM_OPEN_CAMERA, 0, 0);
    return;
  }
  const QString path = entries_[static_cast<size_t>(item)].path;
  // Videos do not open as documents.
  if (FileType(path) == kVideoFileType)
    return;
  if (QFileInfo::exists(path)) {
    OpenDocument(path);
    return;
  }
  // The file has gone from the disk, so only its entry is dropped.
  RemoveItem(item, false);
  RefreshItems();
}

void CThumbnailListCtrl::OnItemRClick(int item, QPoint screen_pos) {
  // Entry 0 and empty space (-1) have no menu.
  if (item <= 0)
    return;
  const auto* menu = ui::Resources().Menu(kMenuContext);
  if (menu == nullptr || menu->empty())
    return;
  const auto popup = ui::CommandBars::BuildPopup(menu->front().items);
  const UINT chosen = ui::Dialogs().TrackPopupMenu(*popup, screen_pos);
  // The choice goes through WindowProc, so the menu's delete command takes the same path as the
  // Del key.
  if (chosen != 0)
    SendMessage(GetSafeHwnd(), ui::WM_COMMAND, chosen, 0);
}

void CThumbnailListCtrl::OnDeleteImage() {
  const int answer = ui::Dialogs().MessageBox(
      MessageOwner(), ui::res::LoadString(kStrDeleteQuestion), ui::res::LoadString(kStrAttention),
      ui::MB_YESNO | ui::MB_ICONQUESTION);
  if (answer == ui::IDNO)
    return;
  const std::vector<int> selected = SelectedItems();
  QStringList kept;
  // From the highest index down, because a removal shifts the entries after it: with 2 and 5
  // selected, removing 2 first would turn 5 into 4. Prepending puts the failed files back into
  // list order.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 1 || *it >= GetEntryCount())
      continue;
    const QString path = entries_[static_cast<size_t>(*it)].path;
    QString error;
    if (!RemoveItem(*it, true, &error))
      kept.prepend(error.isEmpty() ? path : path + QStringLiteral(" (") + error + ')');
  }
  RefreshItems();
  if (!kept.isEmpty()) {
    ui::Dialogs().MessageBox(MessageOwner(),
                             QString::fromLatin1(kTrashFailed) + '\n' + kept.join('\n'),
                             ui::res::LoadString(kStrAttention), ui::MB_OK | ui::MB_ICONERROR);
  }
}

std::vector<int> CThumbnailListCtrl::SelectedItems() const {
  return window_ ? window_->SelectedItems() : std::vector<int>{};
}

// ----- the folder tree -----

void CThumbnailListCtrl::AssociateTree(QWidget* tree) {
  auto* folder_tree = dynamic_cast<CFolderTreeCtrl*>(tree);
  // A null or different widget also ends here and leaves the existing pairing as it is.
  if (folder_tree == nullptr || folder_tree->GetSafeHwnd() == tree_)
    return;
  tree_ = folder_tree->GetSafeHwnd();
  folder_tree->AssociateList(GetSafeHwnd());
}

LRESULT CThumbnailListCtrl::OnShellSelect(WPARAM wParam, LPARAM lParam) {
  if (wParam != kFolderSelected)
    return 0;
  if (tree_not_synchronised_) {
    // The tree's first report: it opens the list's folder instead.
    tree_not_synchronised_ = false;
    SetWindowText(tree_, Folder());
    PostMessage(tree_, WM_FOLDER_CHANGED, kFolderSelected, lParam);
    return 0;
  }
  // The folder arrives as window text, so the sender has to set the text before it sends
  // WM_SHELL_SELECT.
  SetFolder(window_text_);
  return 0;
}

LRESULT CThumbnailListCtrl::OnFolderChanged(WPARAM wParam, LPARAM lParam) {
  PostMessage(tree_, WM_FOLDER_CHANGED, wParam, lParam);
  return 0;
}

LRESULT CThumbnailListCtrl::WindowProc(const platform::Message& message) {
  static const ui::MessageMap<CThumbnailListCtrl> map{
      {WM_SHELL_SELECT, &CThumbnailListCtrl::OnShellSelect},
      {WM_FOLDER_CHANGED, &CThumbnailListCtrl::OnFolderChanged},
      {kThumbnailMade, &CThumbnailListCtrl::OnThumbnailMade},
  };
  // Mapped messages end here; the text and delete commands follow, and the rest goes to the base
  // class.
  if (auto result = map.Dispatch(*this, message))
    return *result;
  switch (message.msg) {
    case ui::WM_SETTEXT:
      window_text_ = WindowTextOf(message.lParam);
      return TRUE;
    case ui::WM_COMMAND:
      if (ui::LOWORD(message.wParam) == ID_DELETE_IMAGE) {
        OnDeleteImage();
        return 0;
      }
      break;
    default:
      break;
  }
  return ui::MessageWindow::WindowProc(message);
}

// ----- the program around the list -----

HWND CThumbnailListCtrl::MainWindow() const {
  return host_.main_window ? host_.main_window() : nullptr;
}

QWidget* CThumbnailListCtrl::MessageOwner() const {
  return host_.message_owner ? host_.message_owner() : nullptr;
}

void CThumbnailListCtrl::OpenDocument(const QString& path) const {
  if (host_.open_document)
    host_.open_document(path);
}

}  // namespace imaging
