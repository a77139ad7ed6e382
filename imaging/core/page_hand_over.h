// The further frames (pages) of a file on their way from the document's
// worker, which reads them in one pass over the file, to the user-interface
// thread, which opens a document for each. At most `capacity` pages wait at a
// time, so the reader never runs far ahead of the documents: a user who stops
// the reading keeps every page that was read, and memory holds no more pages
// than the documents show.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "imagekit/ximage.h"

namespace imaging {

class PageHandOver {
 public:
  // ready runs on the worker when a page comes to an empty hand-over and when
  // the reading ends: the user-interface thread should then Take.
  PageHandOver(std::size_t capacity, std::function<void()> ready);

  // Worker: hands a page over, waiting while `capacity` pages wait. False
  // (the page is dropped) once cancelled.
  bool Put(std::unique_ptr<CxImage> page);
  // Worker: no further page comes.
  void Close();

  // User-interface thread: the oldest pages waiting, at most `most` (the
  // last ones stay takeable after Cancel). Pages left waiting bring no new
  // ready call: the taker comes back for them.
  std::vector<std::unique_ptr<CxImage>> Take(std::size_t most = SIZE_MAX);
  bool Waiting() const;
  // User-interface thread: refuses further pages and wakes a waiting Put.
  void Cancel();
  bool Cancelled() const;
  // Closed by the worker and every page taken.
  bool Finished() const;

 private:
  const std::size_t capacity_;
  const std::function<void()> ready_;
  mutable std::mutex mutex_;
  std::condition_variable taken_;
  std::deque<std::unique_ptr<CxImage>> pages_;
  bool cancelled_ = false;
  bool closed_ = false;
};

// Reads frames first .. end - 1 of the stream in one pass into the hand-over
// (the format from the content, imagetype for content without a signature).
// The owner's progress goes from 0 to 100 over them; its escape flag or a
// cancelled hand-over stops the reading. A frame that cannot be read is left
// out. Returns the frames handed over.
long ReadFramesInto(CxFile& stream, DWORD imagetype, long first, long end, CxImage& owner,
                    PageHandOver& out);

}  // namespace imaging
