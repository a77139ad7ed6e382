#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>

#include "platform/paths.h"

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::LockPath() {
  return QDir(QString::fromStdString(platform::RuntimeFolder()))
      .filePath(QStringLiteral("Quorvel"));
}

bool SingleInstance::Acquire() {
  if (IsHeld())
    return true;
  platform::EnsureFolder(platform::RuntimeFolder());
  auto lock = std::make_unique<QLockFile>(LockPath());
  // QLockFile takes over the lock of a process that no longer runs; a live
  // holder's lock is never old enough to count as stale.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0))
    return false;
  lock_ = std::move(lock);
  return true;
}

bool SingleInstance::IsHeld() const {
  return lock_ != nullptr && lock_->isLocked();
}
