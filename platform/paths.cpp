/*
 * Works out folder paths from environment variables, falling back to defaults under the home
 * folder. The environment and user-dirs.dirs are read again on each call, so a change takes effect
 * at once. Only EnsureFolder creates anything.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

constexpr const char* kVendorFolder = "QUORVEL";

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home)
    return home;
  // Used when HOME is unset or empty. The result points at storage a later call may overwrite, so
  // it is copied into the returned string at once.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
    return pw->pw_dir;
  return "/tmp";
}

// The variable when it holds an absolute path (the XDG rule), else the fallback.
std::string XdgFolder(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/')
    return value;
  return fallback;
}

// Reads XDG_PICTURES_DIR="$HOME/..." from user-dirs.dirs.
std::string PicturesFromUserDirs(const std::string& config_home, const std::string& home) {
  // If the file cannot be opened the loop does not run, and the empty result makes PicturesFolder
  // use ~/Pictures.
  std::ifstream in(config_home + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0)
      continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // With home "/home/me", "$HOME/Bilder" becomes "/home/me" + "/Bilder".
    if (value.rfind("$HOME", 0) == 0)
      value = home + value.substr(5);
    // By the user-dirs convention an entry equal to the home folder means the folder is disabled,
    // so it is passed over.
    if (!value.empty() && value[0] == '/' && value != home && value != home + "/")
      return value;
  }
  return {};
}

}  // namespace

std::string ConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", HomeFolder() + "/.config") + "/" + kVendorFolder;
}

std::string DataFolder() {
  return XdgFolder("XDG_DATA_HOME", HomeFolder() + "/.local/share") + "/" + kVendorFolder;
}

std::string RuntimeFolder() {
  // The user id keeps the fallback folders of different users apart.
  return XdgFolder("XDG_RUNTIME_DIR", "/tmp/orvex-" + std::to_string(getuid()));
}

std::string PicturesFolder() {
  const std::string home = HomeFolder();
  const std::string config_home = XdgFolder("XDG_CONFIG_HOME", home + "/.config");
  std::string pictures = PicturesFromUserDirs(config_home, home);
  return pictures.empty() ? home + "/Pictures" : pictures;
}

bool EnsureFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so the answer comes from a
  // second look. The error code keeps both calls from throwing.
  return std::filesystem::is_directory(folder, ec);
}

}  // namespace platform
