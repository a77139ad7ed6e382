// Where Orvex keeps its files on Linux, after the XDG base directory rules.
// Each function returns an absolute folder without a trailing separator; the
// folder is not created here (see EnsureFolder).
#pragma once

#include <string>

namespace platform {

// $XDG_CONFIG_HOME/QUORVEL (default ~/.config/QUORVEL): profile, driver
// registry keys, QUORVEL.ini.
std::string ConfigFolder();
// $XDG_DATA_HOME/QUORVEL (default ~/.local/share/QUORVEL): background-correction
// files shared by Orvex and Flatfix.
std::string DataFolder();
// $XDG_RUNTIME_DIR (default /tmp/orvex-<uid>): single-instance lock.
std::string RuntimeFolder();
// The user's pictures folder: XDG_PICTURES_DIR from user-dirs.dirs, else
// ~/Pictures. The default folder for captured files.
std::string PicturesFolder();

// Creates the folder and its parents; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);

}  // namespace platform
