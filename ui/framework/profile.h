// The program's profile: sections and keys in QSettings (organisation
// "QUORVEL", application "Orvex"; on Linux the INI file
// $XDG_CONFIG_HOME/QUORVEL/Orvex.conf), read and written with the calls the
// program's classes use.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace ui {

class Profile {
 public:
  Profile();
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

 private:
  static QString Key(const QString& section, const QString& key);
  bool Flush();

  std::unique_ptr<QSettings> settings_;
};

}  // namespace ui
