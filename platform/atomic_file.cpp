/*
 * Carries bytes to a temporary file beside the target and swaps it in with one rename. The
 * constructor checks the target, creates the temporary file and opens a stream on it; Write feeds
 * that stream, and Commit closes it, renames and syncs the folder. A failed write or flush sticks
 * in failed_, so a later Commit refuses and the destructor unlinks what is left.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

// The new name is stored in the folder, so the folder needs its own fsync for the rename to
// survive a power cut. Errors are ignored because the target has already been replaced.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target_path) : target_path_(std::move(target_path)) {
  std::optional<mode_t> kept_mode;
  if (!TakeOverTarget(kept_mode))
    return;
  // A rename works only within one file system, hence the same folder. TakeOverTarget must run
  // first, since following a link can move target_path_ to another folder.
  std::string name = target_path_ + ".tmp-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    Failed();
    return;
  }
  // mkstemp creates the file 0600: the file replaced keeps its permissions,
  // a new one gets the usual ones.
  if (!kept_mode) {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    kept_mode = 0666 & ~mask;
  }
  ::fchmod(fd, *kept_mode);
  temp_path_ = buffer.data();
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    // Saves errno before close and unlink can overwrite it. Clearing temp_path_ afterwards makes
    // Commit return false and leaves the destructor nothing to unlink.
    Failed();
    ::close(fd);
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
}

bool AtomicFileWriter::TakeOverTarget(std::optional<mode_t>& mode) {
  struct stat target {};
  if (::stat(target_path_.c_str(), &target) != 0)
    return true;  // nothing there yet (a missing folder fails below, with its reason)
  if (S_ISDIR(target.st_mode)) {
    errno = EISDIR;
    Failed();
    return false;
  }
  // A file marked read-only for everyone stays as it is, whoever saves.
  if ((target.st_mode & 0222) == 0 || ::access(target_path_.c_str(), W_OK) != 0) {
    errno = EACCES;
    Failed();
    return false;
  }
  // Through a link the file it names is replaced, not the link.
  if (char* real = ::realpath(target_path_.c_str(), nullptr)) {
    target_path_ = real;
    std::free(real);
  }
  mode = target.st_mode & 0777;
  return true;
}

AtomicFileWriter::~AtomicFileWriter() {
  CloseFile();
  if (!committed_ && !temp_path_.empty())
    ::unlink(temp_path_.c_str());
}

void AtomicFileWriter::CloseFile() {
  if (!file_)
    return;
  if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)
    Failed();
  if (std::fclose(file_) != 0)
    Failed();
  file_ = nullptr;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (!file_) {
    failed_ = true;
    return false;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    Failed();
  return !failed_;
}

bool AtomicFileWriter::Commit() {
  if (temp_path_.empty() || committed_)
    return false;
  // Code that writes through File() bypasses Write, so its errors show only in the stream's flag,
  // which must be read before fclose.
  if (file_ && std::ferror(file_))
    failed_ = true;
  CloseFile();
  if (failed_)
    return false;
  if (::rename(temp_path_.c_str(), target_path_.c_str()) != 0) {
    Failed();
    return false;
  }
  committed_ = true;
  SyncFolder(FolderOf(target_path_));
  return true;
}

void AtomicFileWriter::Failed() {
  if (!failed_)
    error_number_ = errno;
  failed_ = true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, int* error_number) {
  AtomicFileWriter writer(path);
  const bool written = writer.IsOpen() && writer.Write(bytes) && writer.Commit();
  if (!written && error_number != nullptr)
    *error_number = writer.ErrorNumber();
  return written;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace platform
