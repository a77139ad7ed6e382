/*
 * Keeps a bounded list of paths in memory and copies it to and from numbered profile entries. Add
 * makes a path absolute before comparing it, while ReadList takes the stored strings as they are.
 * Changes reach the profile only through WriteList.
 */
#include "ui/framework/recent_file_list.h"

#include <QFileInfo>

#include "ui/framework/profile.h"

namespace ui {
namespace {

const QString kSection = QStringLiteral("Recent File List");

QString EntryKey(int index) {
  return QStringLiteral("File%1").arg(index + 1);
}

// Two spellings of one file are one entry.
QString Normalised(const QString& path) {
  // Empty stays empty, which is how Add knows there is nothing to list.
  if (path.isEmpty())
    return path;
  return QFileInfo(path).absoluteFilePath();
}

}  // namespace

RecentFileList::RecentFileList(int size) : size_(size) {}

void RecentFileList::Add(const QString& path) {
  const QString entry = Normalised(path);
  if (entry.isEmpty() || size_ <= 0)
    return;
  files_.removeAll(entry);
  files_.prepend(entry);
  while (files_.size() > size_)
    files_.removeLast();
}

void RecentFileList::Remove(int index) {
  if (index >= 0 && index < files_.size())
    files_.removeAt(index);
}

QString RecentFileList::MenuText(int index) const {
  if (index < 0 || index >= files_.size())
    return {};
  QString name = QFileInfo(files_.at(index)).fileName();
  // A menu takes a single & as a mnemonic mark: "R&D.txt" at index 0 becomes "&1 R&&D.txt".
  name.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}

void RecentFileList::ReadList(const Profile& profile) {
  files_.clear();
  for (int i = 0; i < size_; ++i) {
    const QString file = profile.GetProfileString(kSection, EntryKey(i));
    // An empty slot is skipped rather than ending the list, so File3 is read even without File2.
    if (!file.isEmpty() && !files_.contains(file))
      files_.append(file);
  }
}

void RecentFileList::WriteList(Profile& profile) const {
  for (int i = 0; i < size_; ++i) {
    if (i < files_.size()) {
      profile.WriteProfileString(kSection, EntryKey(i), files_.at(i));
    } else {
      // Without this, entries of an earlier, longer list would come back at the next ReadList.
      profile.RemoveProfileEntry(kSection, EntryKey(i));
    }
  }
}

}  // namespace ui
