/*
 * Deletes a file permanently or through the trash, keeping the error text on failure.
 */
#include "imaging/shell_file_op.h"

#include <QFile>

namespace imaging {

bool CShellFileOp::Delete(const QString& path, bool permanent) {
  QFile file(path);
  const bool done = permanent ? file.remove() : file.moveToTrash();
  error_ = done ? QString() : file.errorString();
  return done;
}

}  // namespace imaging
