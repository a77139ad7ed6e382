// CQvViewDoc: one open picture. The document owns the image, its undo store of
// eight copies, the pending long operation with the worker and progress
// threads that run it, the mouse tool and free selection its view edits, the
// measurement object its first view makes, the histogram arrays the histogram
// window paints, the view options (zoom, stretch, smooth) and the stopwatch
// whose last reading the status bar shows. The first document of a run is the
// start page, which never has a picture.
//
// Busy: while an operation runs on the worker thread, only the worker touches
// the image and the undo store. The user-interface thread never reads them
// then and never waits for the worker (only the destructor does, after asking
// the operation to stop): every command that reads or changes the image is
// refused, the views paint what they cached before, and the status bar shows
// the size it knew. The watcher tells the first view about progress and the
// end with posted messages; at the end the views rebuild what they show.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "imagekit/ximajpg.h"
#include "imaging/core/command_rules.h"
#include "imaging/core/document_tables.h"
#include "imaging/core/image_histogram.h"
#include "imaging/core/image_worker.h"
#include "imaging/core/selection_polygon.h"
#include "imaging/core/stopwatch.h"
#include "imaging/core/undo_ring.h"
#include "imaging/widgets/image_document.h"
#include "imaging/widgets/imaging_host.h"
#include "ui/framework/document.h"

class CQvMeasure;

namespace ui {
class CommandUpdate;
}

namespace imaging {
class EscapeKeyWatch;
class PageHandOver;
}  // namespace imaging

using imaging::WM_PROCESS_DONE;
using imaging::WM_PROCESS_PROGRESS;

// The mouse tool of a document's views; any other value is no tool.
enum class ToolMode : int {
  kNone = -1,  // after a text has been placed
  kMove = 0,
  kSelect = 1,
  kZoom = 2,
  kText = 3,
  kTracker = 4,
  kMeasure = 6,
};

namespace imaging {

// What the status bar and the views need to know of the picture; kept from the
// last time the document was not busy.
struct ImageSummary {
  bool valid = false;
  int width = 0;
  int height = 0;
  int bpp = 0;
  DWORD type = 0;
};

}  // namespace imaging

class CQvViewDoc : public ui::Document, public ImageDocument {
 public:
  static constexpr UINT kStrUndo = 1240;
  static constexpr UINT kStrStartPageStays = 1258;
  static constexpr UINT kStrSaveAs = 61441;
  static constexpr UINT kStrSaveCopyAs = 61444;

  // The host outlives the document.
  explicit CQvViewDoc(imaging::ImagingHost& host,
                      std::shared_ptr<const imaging::DocumentTables> tables = nullptr);
  ~CQvViewDoc() override;

  // The program around the document: its settings, documents and main window.
  imaging::ImagingHost& Host() const { return host_; }

  // ----- the picture -----
  // Takes a picture a creator made (paste, capture, new-document commands).
  // Refused while busy.
  void SetImage(std::unique_ptr<CxImage> image) override;
  CxImage* GetImage() const override { return image_.get(); }
  void UpdateStatusBar() override;
  bool IsStartPage() const override { return start_page_; }
  void SetStartPage() override;
  CQvMeasure* GetMeasure() const override { return measure_.get(); }
  // The first image view makes the measurement object; the document keeps it.
  void SetMeasure(std::unique_ptr<CQvMeasure> measure);
  // The picture's size and format: read now when not busy, else as last known.
  imaging::ImageSummary Summary() const;
  // Counts every change of the picture that the views must show again.
  std::uint64_t ImageGeneration() const { return generation_.load() + worker_.Finished(); }
  // For a command that changes the picture without an undo step.
  void NoteImageChanged() { ++generation_; }

  // ----- files -----
  bool OnNewDocument() override;
  bool OnOpenDocument(const QString& path) override;
  bool OnSaveDocument(const QString& path) override;
  // Never asks to save; only the start page refuses to close, while the
  // program keeps running.
  bool SaveModified() override;
  bool DoSave(const QString& path, bool replace = true) override;
  // The text after the last '.' of the path; "" without one.
  static QString GetFileExtension(const QString& path);
  // The kit's format of a lower-case extension; 0 for any other.
  static int FormatFromExtension(const QString& extension);
  // ----- the further frames of a file -----
  // More frames than this do not open as documents (each is a tab).
  static constexpr long kMaxFrameDocuments = 1000;
  // Asks "File with N images. Read all?" (or whether to read the first
  // kMaxFrameDocuments), then reads the further frames in one pass on the
  // worker: the document is busy, the progress shows, each page read opens
  // as a document "name (n)", and Escape stops the reading, keeping the
  // pages read so far.
  void OfferFurtherFrames(const FrameSource& source) override;
  bool IsReadingPages() const { return page_reading_ != nullptr; }
  // The worker's pages open as documents (its WM_PAGES_READY, and its end).
  void OpenReadPages();
  // Escape: no further page is read.
  void StopReadingPages();

  // The picture a save writes: the image with the measurement overlay drawn
  // in, into burnt; burnt stays null when the overlay draws nothing (the image
  // itself is written). False (after telling the user) when the picture could
  // not be made, so nothing is written. The document's image is not changed.
  bool BurnMeasureOverlay(std::unique_ptr<CxImage>& burnt);

  // The folder of the picture's file; for a picture not saved yet, the
  // program's save folder.
  QString FileFolder() const;

  // ----- measurement -----
  // The Measure menu's commands that reach the measurement object.
  static std::span<const UINT> MeasureCommandIds();
  static constexpr UINT kShowScaleLine = 32978;
  // The calibration list's items, one per calibration in the list's order
  // (a block of ids no other command uses, room for a thousand).
  static constexpr UINT kFirstCalibrationCommand = 36000;
  static constexpr UINT kLastCalibrationCommand = 36999;
  // Makes the picture the overlay is burnt into; tests make it fail as a full
  // memory would (a null image).
  using BurnCanvasMaker = std::function<QImage(int width, int height)>;
  void SetBurnCanvasMaker(BurnCanvasMaker maker) { burn_canvas_maker_ = std::move(maker); }

  // ----- undo -----
  // Stores a copy of the image in the undo store (dropping the redo images).
  // May throw std::bad_alloc, leaving the store as it was.
  void PushUndo();
  // PushUndo for the user-interface thread's commands: out of memory says so
  // and returns false, and the command must then leave the picture alone.
  bool SafePushUndo();
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(ui::CommandUpdate& update);
  void OnUpdateEditRedo(ui::CommandUpdate& update);
  const imaging::UndoRing& UndoStore() const { return undo_; }
  imaging::UndoRing& UndoStore() { return undo_; }

  // ----- stopwatch -----
  // 0 starts it; any other value stops it and keeps the seconds.
  void TimeOperation(int stop);
  float ElapsedSeconds() const { return stopwatch_.ElapsedSeconds(); }
  void SetTickCounter(imaging::TickCounter counter) { stopwatch_.SetCounter(std::move(counter)); }

  // ----- long operations -----
  // True from the start of an operation until the worker has finished with
  // the image (and the watcher has stopped reading it).
  bool IsBusy() const { return worker_.Busy(); }
  // An image, and neither thread of the last operation still running.
  bool CanStartOperation() const { return image_ != nullptr && worker_.Idle(); }
  // Stores the request and starts the worker; false (nothing starts) unless
  // CanStartOperation. Returns at once.
  bool StartOperation(UINT command, const imaging::OperationParams& params = {});
  // The worker command of the tables: its dialog, then the operation.
  void RunOperationCommand(UINT command);
  // A job on the worker that leaves the picture as it is (the FFT): busy
  // without an undo copy, progress from the picture; finished runs on the
  // user-interface thread when the job's end reaches the first view, unless
  // the document closed first. False (nothing starts) unless
  // CanStartOperation.
  bool StartJob(UINT command, imaging::ImageOperation job, std::function<void()> finished);
  // The first view heard that the operation ended.
  void OnOperationDone();
  const imaging::ImageOpRequest& Request() const { return worker_.Request(); }
  // What went wrong in the last operation, for the user; empty when nothing.
  // Reading it clears it.
  QString TakeOperationError() { return QString::fromStdString(worker_.TakeError()); }
  const imaging::DocumentTables& Tables() const { return worker_.Tables(); }
  // The first view's handle, where the watcher posts; views call this when
  // they come and go.
  void RefreshFirstView();

  bool OnCmdMsg(UINT id, ui::CommandUpdate* update) override;
  // What the commands' enable rules look at (imaging/core/command_rules.h).
  imaging::DocumentFacts Facts() const;
  // The enable rule of a document command, asked now.
  bool CommandAllowed(UINT id) const;

  // ----- what the views and commands edit -----
  ToolMode tool_mode = ToolMode::kMove;
  imaging::SelectionPolygon selection;
  int current_measure_code = 10;
  bool show_scale_line = false;
  bool keep_current_measure = false;
  unsigned remembered_tool_index = 0;
  imaging::ImageHistogram histogram;
  CxImageJPG exif;
  bool stretch = false;
  bool smooth = false;
  float zoom = 1.0f;
  bool pick_transparency = false;

 private:
  void OnFileSave() {}
  void OnFileSaveAs();
  void OnUpdateFileSave(ui::CommandUpdate& update);
  void OnUpdateFileSaveAs(ui::CommandUpdate& update);
  void OnUpdateOperationCommand(ui::CommandUpdate& update);
  void OnMeasureCommand(UINT id);
  void OnUpdateMeasureCommand(ui::CommandUpdate& update);
  void OnShowScaleLine();
  void OnUpdateShowScaleLine(ui::CommandUpdate& update);
  void OnCalibration(UINT id);
  void OnUpdateCalibration(ui::CommandUpdate& update);

  void ReadFurtherFrames(const FrameSource& source, long end);
  void EndPageReading();
  // Each page a document "name (n)", counted in the progress.
  void OpenPages(std::vector<std::unique_ptr<CxImage>> pages);
  void ReadExif(const QString& path);
  QString ProposedSaveName(bool replace) const;
  void AfterUndoOrRedo();

  imaging::ImagingHost& host_;
  std::unique_ptr<CxImage> image_;
  std::unique_ptr<CQvMeasure> measure_;
  BurnCanvasMaker burn_canvas_maker_;
  imaging::UndoRing undo_;
  imaging::Stopwatch stopwatch_;
  bool start_page_ = false;
  mutable imaging::ImageSummary summary_;
  std::atomic<std::uint64_t> generation_{0};
  int undo_count_shown_ = 0;
  std::function<void()> job_finished_;
  // The further frames on their way from the worker.
  struct PageReading {
    std::shared_ptr<imaging::PageHandOver> hand_over;
    std::unique_ptr<imaging::EscapeKeyWatch> escape;
    QString name;
    long wanted = 0;  // the pages after the first that are read
    long opened = 0;
  };
  std::unique_ptr<PageReading> page_reading_;
  // Last, so that it stops (and with it both threads) before the picture,
  // the undo store and the stopwatch go.
  imaging::ImageWorker worker_;
};
