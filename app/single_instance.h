// One Orvex per user session: a lock file "Quorvel" in the runtime folder.
// The lock of a process that died is taken over, so a crash never blocks the
// next start.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this process now holds the lock (or already held it).
  bool Acquire();
  bool IsHeld() const;

  static QString LockPath();

 private:
  std::unique_ptr<QLockFile> lock_;
};
