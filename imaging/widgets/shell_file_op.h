// Deletes a file the way the desktop does: into the user's trash, from where
// it can be put back, or for good. No question is asked and no box shown; the
// caller learns whether it worked and says so itself.
#pragma once

#include <QString>

namespace imaging {

class CShellFileOp {
 public:
  // True when the file went to the trash (or, permanent, was removed). A
  // file that no trash can take stays where it is (false).
  bool Delete(const QString& path, bool permanent);
  // Why the last Delete failed (empty after a success).
  const QString& LastError() const { return error_; }

 private:
  QString error_;
};

}  // namespace imaging
