// Writes a file so that it is either complete or absent: the bytes go to a
// temporary file in the same folder, which is flushed to disk and renamed over
// the target only when everything was written. A writer destroyed without
// Commit (an error, a full disk, an exception) removes its temporary file, and a
// crash before the rename leaves the previous file untouched. A file that is
// replaced keeps its permissions; a read-only one is not replaced, and a link
// keeps naming the file, which gets the new bytes.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target_path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False when the temporary file could not be created.
  bool IsOpen() const { return file_ != nullptr; }
  // The open temporary file, for libraries that write through a FILE*.
  std::FILE* File() const { return file_; }
  // The temporary file's path, for libraries that open by name (close File()
  // first with CloseFile()).
  const std::string& TempPath() const { return temp_path_; }
  void CloseFile();

  bool Write(std::string_view bytes);
  // Flushes, syncs and renames over the target. False (and no target change)
  // when any write failed or the rename did not happen.
  bool Commit();
  // The errno of the first step that failed (0 when none has).
  int ErrorNumber() const { return error_number_; }

 private:
  std::string target_path_;
  std::string temp_path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool committed_ = false;
  int error_number_ = 0;

  void Failed();
  // An existing target: false (with the reason) when it is a folder or may
  // not be written; otherwise follows a link to its file and gives the
  // file's permissions.
  bool TakeOverTarget(std::optional<mode_t>& mode);
};

// The whole file at once; on failure *error_number (when given) gets the
// errno of the step that failed.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         int* error_number = nullptr);

// Reads a whole file; false when it can't be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
