// A second start of Orvex hands its files to the Orvex that runs already
// (double-clicking pictures in the file manager starts one Orvex per
// click): the running one listens on a socket beside its instance lock, and
// the second sends the files' full paths and ends. A request is one line,
// "open" followed by each path percent-encoded (so that no path can carry a
// space or a line break into the request), at most kMaxFiles of them; the
// answer is "1" when the running Orvex took them, "0" when it refused the
// line. No files means: only come to the front.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// The longest request taken, with its newline, and the most files in one.
constexpr qsizetype kMaxOpenRequestBytes = qsizetype{1} << 20;
constexpr qsizetype kMaxFiles = 1000;

// Where the running Orvex listens.
QString RunningInstanceSocketPath();

// The request for these files (full paths).
QByteArray OpenFilesRequest(const QStringList& paths);
// The files of a well-formed request (each an absolute path in UTF-8); nothing
// for any other line.
std::optional<QStringList> ParseOpenFilesRequest(const QByteArray& line);

// Hands the files to the running Orvex, names relative to the current folder
// made full first; true when it took them. Waits at most timeout_ms a step.
bool HandToRunningInstance(const QStringList& files, int timeout_ms = 5000);

}  // namespace app
