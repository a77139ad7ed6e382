// The program's profile: sections and keys in QSettings (organisation
// "QUORVEL", application "Orvex"; on Linux the INI file
// $XDG_CONFIG_HOME/QUORVEL/Orvex.conf), read and written with the calls the
// program's classes use.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QSettings;

namespace ui {

class Profile {
 public:
  // Says what is wrong with the profile's file, in a sentence.
  using ProblemReport = std::function<void(const QString& text)>;

  Profile();
  // A profile in that file (tests).
  explicit Profile(const QString& file);
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // The value, or the default when the key is absent or not a number.
  int GetProfileInt(const QString& section, const QString& key, int fallback) const;
  QString GetProfileString(const QString& section, const QString& key,
                           const QString& fallback = {}) const;
  QByteArray GetProfileBinary(const QString& section, const QString& key) const;

  // Each write reaches the file at once, so a crash loses nothing written.
  bool WriteProfileInt(const QString& section, const QString& key, int value);
  bool WriteProfileString(const QString& section, const QString& key, const QString& value);
  bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value);
  // Removes one key, or the whole section when key is empty.
  bool RemoveProfileEntry(const QString& section, const QString& key = {});

  // Where the profile lives.
  QString FileName() const;

  // A profile that cannot be read runs on defaults, and one that cannot be
  // written loses every change: the report says so once per profile
  // ("Settings in <file> cannot be read: <cause>", or "... written: ..."),
  // the read problem when CheckReadable finds it, the write problem at the
  // first write that fails. A profile that could not be read is not
  // reported again when writing fails too.
  void SetProblemReport(ProblemReport report) { report_ = std::move(report); }
  // False (after the report) when the file is there but cannot be read.
  bool CheckReadable();

 private:
  static QString Key(const QString& section, const QString& key);
  bool Flush();
  void Report(bool writing);

  std::unique_ptr<QSettings> settings_;
  ProblemReport report_;
  bool reported_ = false;
};

}  // namespace ui
