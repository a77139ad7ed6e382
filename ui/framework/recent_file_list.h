// The most-recently-used file list: newest first, no duplicates, at most a
// fixed number of entries, kept in the profile (section "Recent File List",
// keys "File1", "File2", ...).
#pragma once

#include <QString>
#include <QStringList>

namespace ui {

class Profile;

class RecentFileList {
 public:
  explicit RecentFileList(int size);

  // Puts the file at the top; a file already listed moves up instead of
  // appearing twice; the oldest entry falls off a full list.
  void Add(const QString& path);
  void Remove(int index);
  void Clear() { files_.clear(); }

  int Size() const { return size_; }
  int Count() const { return static_cast<int>(files_.size()); }
  const QStringList& Files() const { return files_; }
  QString At(int index) const { return files_.value(index); }

  // The menu text of an entry: "&1 name" with the file's name only.
  QString MenuText(int index) const;

  void ReadList(const Profile& profile);
  void WriteList(Profile& profile) const;

 private:
  int size_;
  QStringList files_;
};

}  // namespace ui
