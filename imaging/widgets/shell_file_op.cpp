#include "imaging/widgets/shell_file_op.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace imaging {
namespace {

// Qt files a move it could not place in any trash under a relative folder
// "files" of the current folder, with its record in "info", and calls it done.
// Such a file is put back where it was, and the folders go again when empty.
bool PutBack(const QString& in_trash, const QString& path) {
  const QFileInfo moved(in_trash);
  QDir base = moved.dir();
  base.cdUp();
  const bool back = QFile::rename(in_trash, path);
  if (back)
    QFile::remove(
        base.filePath(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo")));
  base.rmdir(QStringLiteral("files"));
  base.rmdir(QStringLiteral("info"));
  return back;
}

}  // namespace

bool CShellFileOp::Delete(const QString& path, bool permanent) {
  error_.clear();
  QFile file(path);
  if (permanent) {
    if (!file.remove())
      error_ = file.errorString();
    return error_.isEmpty();
  }
  // The home trash lies in the user's data folder, which Qt does not make
  // when a fresh account has none yet.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  if (!file.moveToTrash()) {
    error_ = file.errorString();
    return false;
  }
  // After the move the file's name is its place in the trash.
  if (QFileInfo(file.fileName()).isRelative()) {
    error_ = PutBack(file.fileName(), path)
                 ? QStringLiteral("no trash folder could be made")
                 : QStringLiteral("no trash folder could be made; the file is now ") +
                       QFileInfo(file.fileName()).absoluteFilePath();
    return false;
  }
  return true;
}

}  // namespace imaging
