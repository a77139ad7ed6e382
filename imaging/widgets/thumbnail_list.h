// The start page's thumbnail list: large thumbnails of the image and video
// files of one folder, the current folder, which is the application's
// DefaultSavePath itself (so choosing a folder here also chooses where the
// next captures go). Entry 0 is always "Video", whose double click opens the
// camera window; a double click on a file opens it as an image document; Del
// and the context menu move the selected files to the trash. The list follows
// the folder tree and takes in every capture file the camera windows write.
//
// The entries and their picture slots are kept here without widgets; the
// window (a QListView in icon mode, made by the start page's view) shows
// them. Thumbnails are made by a few worker threads: a slot shows an empty
// box until its picture arrives, and a picture finds its entry by path and
// request number, never by slot, so entries inserted, removed or replaced by
// another folder meanwhile never get a wrong picture. Pictures made lately
// are kept, so a folder visited again shows at once.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/core/thumbnail_cache.h"
#include "imaging/core/thumbnail_maker.h"
#include "imaging/widgets/start_page.h"
#include "imaging/widgets/thumbnail_image_list.h"
#include "ui/framework/message_window.h"

class QWidget;

namespace imaging {

class ImagingHost;
class ThumbnailListWindow;
class ThumbnailPool;

// Makes the thumbnail of a file of a program file type; runs on worker threads.
using ThumbnailRenderer = std::function<Thumbnail(const std::string& path, int type)>;

class CThumbnailListCtrl : public StartPageList, public ui::MessageWindow {
 public:
  static constexpr int kControlId = 103;
  static constexpr int kImageSlots = 21;  // entry 0 and at most 20 files
  static constexpr int kShownItems = 20;  // entry 0 and entries 1 to 19
  static constexpr UINT kBitmapVideo = 195;
  static constexpr UINT kBitmapUnreadable = 210;
  static constexpr UINT kStrVideo = 1259;
  static constexpr UINT kStrAttention = 32981;
  static constexpr UINT kStrDeleteQuestion = 32982;
  static constexpr UINT kMenuContext = 223;
  static constexpr UINT ID_DELETE_IMAGE = 32987;
  static constexpr UINT WM_OPEN_CAMERA = 0x521;
  // A thumbnail made by a worker thread arrives (private to the list).
  static constexpr UINT kThumbnailMade = 0x8001;

  // What the list asks of the rest of the program. Empty members give no
  // window and open nothing; an empty trash is the desktop's.
  struct Host {
    // The window that opens the camera (WM_OPEN_CAMERA).
    std::function<HWND()> main_window;
    // The owner of the list's message boxes.
    std::function<QWidget*()> message_owner;
    // Opens a file as an image document.
    std::function<void(const QString& path)> open_document;
    // Moves a file to the trash; false (with the reason in *error) when it
    // could not.
    std::function<bool(const QString& path, QString* error)> trash;
  };

  struct Options {
    Host host;
    // Empty: the program's thumbnails (videos through the AVI reader).
    ThumbnailRenderer renderer;
    // Worker threads; 0 makes every thumbnail at once on the calling thread.
    int threads = -1;  // -1: ThumbnailPool::DefaultThreads()
    std::size_t cache_capacity = ThumbnailCache::kDefaultCapacity;
  };

  // current_folder is the application's DefaultSavePath: the list reads and
  // changes that string itself.
  // In the program: the host's main window opens the camera and owns the
  // list's messages, and files open as the host's documents.
  CThumbnailListCtrl(QString& current_folder, ImagingHost& host);
  CThumbnailListCtrl(QString& current_folder, Options options);
  static Host HostedBy(ImagingHost& host);
  ~CThumbnailListCtrl() override;

  // The start page's calls.
  QWidget* CreateWindow(QWidget* parent) override;
  void Init() override;
  void RefreshItems() override;
  void AddFile(const QString& path) override;
  void SetItemFile(int index, const QString& text) override { SetItemFile(index, text, false); }
  void AssociateTree(QWidget* tree) override;
  HWND CommandWindow() const override { return GetSafeHwnd(); }

  // Entry index becomes text; with render its thumbnail is made again.
  void SetItemFile(int index, const QString& text, bool render);
  // Switches to another folder (the same folder changes nothing).
  void SetFolder(QString folder);
  // True when the file lies in the current folder; otherwise switches to the
  // file's folder and returns false.
  bool CheckFolder(const QString& path);
  // Inserts a file entry at index (1 or more); with a full list the last
  // entry drops out. The items are not rebuilt.
  void InsertFile(int index, const QString& path);
  // Removes entry index (1 or more); with delete_file its file goes to the
  // trash first, and when that fails the entry stays (false, reason in *error).
  bool RemoveItem(int index, bool delete_file, QString* error = nullptr);
  // Adds the image and video files of the folder, by name, each at index 1,
  // until the list is full.
  void ScanFolder(const QString& folder);
  int GetEntryCount() const { return static_cast<int>(entries_.size()); }
  int GetShownCount() const { return std::min(GetEntryCount(), kImageSlots); }
  bool DeleteToRecycleBin(const QString& path, QString* error = nullptr);

  // Handlers of the window's notifications and of messages.
  void OnItemDblClk(int item);
  void OnItemRClick(int item, QPoint screen_pos);
  void OnDeleteImage();
  LRESULT OnShellSelect(WPARAM wParam, LPARAM lParam);
  LRESULT OnFolderChanged(WPARAM wParam, LPARAM lParam);
  LRESULT WindowProc(const platform::Message& message) override;

  // What the list holds, for its window and for tests.
  const QString& CurrentFolder() const { return current_folder_; }
  QString Entry(int index) const;
  // The texts of the visible items (as the last RefreshItems made them).
  const QStringList& ItemTexts() const { return items_; }
  const ThumbnailImageList& Images() const { return images_; }
  // Whether a slot still waits for its thumbnail.
  bool IsPending(int index) const;
  int PendingCount() const;
  // Thumbnails the worker threads have still to make (or are making).
  std::size_t ThumbnailsOutstanding() const;
  const QString& WindowText() const { return window_text_; }
  ThumbnailListWindow* Window() const;
  HWND TreeWindow() const { return tree_; }

 private:
  struct FileEntry {
    QString path;
    std::uint64_t request = 0;  // the thumbnail request this entry waits for
    bool pending = false;
  };
  struct Made;

  QString Folder() const;
  void RequestThumbnail(int index);
  void ShowThumbnail(int index, const Thumbnail& thumbnail);
  LRESULT OnThumbnailMade(const platform::Message& message);
  void TakeThumbnail(const Made& made);
  void ClearFiles();
  std::vector<int> SelectedItems() const;
  HWND MainWindow() const;
  QWidget* MessageOwner() const;
  void OpenDocument(const QString& path) const;

  QString& current_folder_;
  Host host_;
  ThumbnailRenderer renderer_;
  std::unique_ptr<ThumbnailPool> pool_;
  ThumbnailCache cache_;
  std::vector<FileEntry> entries_;
  ThumbnailImageList images_;
  QStringList items_;
  QPointer<ThumbnailListWindow> window_;
  HWND tree_ = nullptr;
  QString window_text_;
  std::uint64_t last_request_ = 0;
  bool initialised_ = false;
  bool tree_not_synchronised_ = true;
};

}  // namespace imaging
