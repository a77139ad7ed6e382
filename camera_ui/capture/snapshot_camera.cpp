/*
 * Checks, without creating anything, that the folder part of a path exists, is a directory and
 * grants writing, and turns the first failure into the system's text.
 */
#include "camera_ui/capture/snapshot_camera.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace camera_ui {

std::string SystemReason(int error) {
  return error != 0 ? std::generic_category().message(error) : std::string();
}

std::optional<std::string> FolderWriteProblem(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // Keeps the slash so that "/a.bmp" yields "/" and not an empty name; a bare "a.bmp" means the
  // current folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return SystemReason(errno);
  if (!S_ISDIR(info.st_mode))
    return SystemReason(ENOTDIR);
  if (::access(folder.c_str(), W_OK) != 0)
    return SystemReason(errno);
  return std::nullopt;
}

bool FolderWritable(const std::string& path) {
  return !FolderWriteProblem(path);
}

}  // namespace camera_ui
