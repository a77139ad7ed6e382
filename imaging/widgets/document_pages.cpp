// The further frames (pages) of a file: read in one pass on the document's
// worker and opened as documents of their own as they arrive.
#include <QFile>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagekit/xiofile.h"
#include "imagekit/xmemfile.h"
#include "imaging/core/page_hand_over.h"
#include "imaging/widgets/escape_key_watch.h"
#include "imaging/widgets/qvview_doc.h"
#include "platform/clock.h"
#include "ui/framework/dialog_service.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/framework_ids.h"
#include "ui/framework/view.h"
#include "ui/resources/string_table.h"

namespace {

// Pages read ahead of their documents: enough to keep the worker busy while
// a document opens, few enough that the pages still to open after Escape
// (the user keeps them) take no noticeable time, even when each of them
// takes long with hundreds of tabs open.
constexpr std::size_t kPagesAhead = 2;

// How long pages open before the event loop has its turn.
constexpr std::uint64_t kOpeningSliceMs = 50;

QString FramesQuestion(long frames, long documents) {
  if (frames <= documents)
    return QStringLiteral("File with %1 images. Read all?").arg(frames);
  return QStringLiteral("File with %1 images. Read the first %2?").arg(frames).arg(documents);
}

// The main frame's message pane says how far the reading is: the progress
// pane is the documents' time pane, which each new page's document rewrites.
void ShowReadingState(const imaging::ImagingHost& host, const QString& text) {
  if (ui::FrameWindow* frame = host.MainWindow())
    frame->SetPaneText(0, text);
}

// The file the worker reads: its own open of the path, or the bytes given.
std::unique_ptr<CxFile> OpenSource(const std::string& path, const QByteArray& bytes) {
  if (path.empty()) {
    return std::make_unique<CxMemFile>(std::span(reinterpret_cast<const BYTE*>(bytes.constData()),
                                                 static_cast<std::size_t>(bytes.size())));
  }
  auto file = std::make_unique<CxIOFile>();
  if (!file->Open(path.c_str(), "rb"))
    return nullptr;
  return file;
}

}  // namespace

void CQvViewDoc::OfferFurtherFrames(const FrameSource& source) {
  if (source.frames <= 1 || !image_)
    return;
  const long documents = std::min(source.frames, kMaxFrameDocuments);
  if (ui::AfxMessageBox(FramesQuestion(source.frames, documents), ui::MB_OKCANCEL) != ui::IDOK)
    return;
  ReadFurtherFrames(source, documents);
}

void CQvViewDoc::ReadFurtherFrames(const FrameSource& source, long end) {
  if (page_reading_ || !CanStartOperation())
    return;
  auto hand_over = std::make_shared<imaging::PageHandOver>(
      kPagesAhead, [worker = &worker_] { worker->Notify(imaging::WM_PAGES_READY); });
  const std::string path =
      source.path.isEmpty() ? std::string() : QFile::encodeName(source.path).toStdString();
  const QByteArray bytes = source.bytes;
  const DWORD format = source.format;
  const bool started = StartJob(
      ui::ID_FILE_OPEN,
      [hand_over, path, bytes, format, end](CxImage& owner, const imaging::ImageOpRequest&) {
        if (std::unique_ptr<CxFile> file = OpenSource(path, bytes))
          imaging::ReadFramesInto(*file, format, 1, end, owner, *hand_over);
        hand_over->Close();
        return true;
      },
      [this] { EndPageReading(); });
  if (!started)
    return;
  page_reading_ = std::make_unique<PageReading>();
  page_reading_->hand_over = std::move(hand_over);
  page_reading_->escape = std::make_unique<imaging::EscapeKeyWatch>([this] { StopReadingPages(); });
  page_reading_->name = source.name;
  page_reading_->wanted = end - 1;
  ShowReadingState(host_,
                   QStringLiteral("Reading the pages of %1 (Escape stops)").arg(source.name));
}

void CQvViewDoc::OpenReadPages() {
  if (!page_reading_)
    return;
  // Pages open for a short while each turn of the event loop: a key pressed
  // (Escape) is seen between them however long a document takes to open,
  // and the window paints once for several.
  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t until = clock.NowMs() + kOpeningSliceMs;
  do {
    OpenPages(page_reading_->hand_over->Take(1));
  } while (page_reading_ && page_reading_->hand_over->Waiting() && clock.NowMs() < until);
  if (page_reading_ && page_reading_->hand_over->Waiting())
    worker_.Notify(imaging::WM_PAGES_READY);
}

void CQvViewDoc::OpenPages(std::vector<std::unique_ptr<CxImage>> pages) {
  if (pages.empty())
    return;
  const QString name = page_reading_->name;
  page_reading_->opened += static_cast<long>(pages.size());
  ShowReadingState(host_, QStringLiteral("Reading the pages of %1: %2 of %3 (Escape stops)")
                              .arg(name)
                              .arg(page_reading_->opened)
                              .arg(page_reading_->wanted));
  for (std::unique_ptr<CxImage>& page : pages) {
    const long number = page->GetFrame() + 1;
    host_.OpenImageDocument(std::move(page), QStringLiteral("%1 (%2)").arg(name).arg(number));
  }
}

void CQvViewDoc::StopReadingPages() {
  if (!page_reading_)
    return;
  page_reading_->hand_over->Cancel();
  if (image_)
    image_->SetEscape(1);
}

void CQvViewDoc::EndPageReading() {
  if (!page_reading_)
    return;
  // The pages read before a stop open too: the user keeps what was read.
  OpenPages(page_reading_->hand_over->Take());
  const PageReading& reading = *page_reading_;
  ShowReadingState(host_, reading.hand_over->Cancelled()
                              ? QStringLiteral("Stopped: %1 of %2 further pages of %3 opened")
                                    .arg(reading.opened)
                                    .arg(reading.wanted)
                                    .arg(reading.name)
                              : ui::res::LoadString(ui::kStrIdleMessage));
  page_reading_.reset();
}
