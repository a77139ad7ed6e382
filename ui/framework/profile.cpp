/*
 * Reads and writes settings through QSettings and turns its silent failures into one readable
 * report. Each getter builds a "section/key" name and falls back when nothing is stored. Each
 * write or removal changes QSettings in memory and then goes through Flush, which syncs and checks
 * the status. Both Flush and CheckReadable hand failures to Report, where reported_ limits the
 * callback to one call per object.
 */
#include "ui/framework/profile.h"

#include <QFile>
#include <QSettings>

namespace ui {
namespace {

// Why the file cannot be read or written, as the system puts it. A probe
// for writing changes nothing: an existing file is opened to append
// nothing, a missing one is made and removed again.
QString CauseOf(const QString& file, bool writing) {
  QFile probe(file);
  if (!writing) {
    // If the file opens, the system allows reading it, so the content must be what QSettings
    // rejected.
    return probe.open(QIODevice::ReadOnly) ? QStringLiteral("it is not in the settings format")
                                           : probe.errorString();
  }
  if (probe.exists()) {
    // Append matters: WriteOnly alone would truncate the user's settings.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
      return probe.errorString();
  } else if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    probe.remove();
  } else {
    return probe.errorString();
  }
  return QStringLiteral("it could not be replaced");
}

}  // namespace

Profile::Profile()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("QUORVEL"), QStringLiteral("Orvex"))) {}

Profile::Profile(const QString& file)
    : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

// Defined here because the unique_ptr needs the complete QSettings type, which the header only
// declares.
Profile::~Profile() = default;

bool Profile::CheckReadable() {
  // QSettings reads the file when it is first asked.
  settings_->childGroups();
  if (settings_->status() == QSettings::NoError)
    return true;
  Report(false);
  return false;
}

void Profile::Report(bool writing) {
  // Without a callback reported_ stays false, so one that is set later still hears of the next
  // failure.
  if (reported_ || !report_)
    return;
  // Set before the callback runs, so a callback that itself writes to the profile cannot start a
  // second report.
  reported_ = true;
  const QString file = FileName();
  report_(QStringLiteral("Settings in %1 cannot be %2: %3")
              .arg(file, writing ? QStringLiteral("written") : QStringLiteral("read"),
                   CauseOf(file, writing)));
}

QString Profile::Key(const QString& section, const QString& key) {
  return section + QLatin1Char('/') + key;
}

int Profile::GetProfileInt(const QString& section, const QString& key, int fallback) const {
  const QVariant value = settings_->value(Key(section, key));
  if (!value.isValid())
    return fallback;
  bool ok = false;
  // Base 0 follows the C prefixes: "0x1F" gives 31, "010" gives 8, and " 42 " gives 42 after
  // trimming. "12px" fails as a whole and gives the fallback.
  const int number = value.toString().trimmed().toInt(&ok, 0);
  return ok ? number : fallback;
}

QString Profile::GetProfileString(const QString& section, const QString& key,
                                  const QString& fallback) const {
  const QVariant value = settings_->value(Key(section, key));
  // Only an absent key gives the fallback; a stored empty string is returned as it is.
  return value.isValid() ? value.toString() : fallback;
}

QByteArray Profile::GetProfileBinary(const QString& section, const QString& key) const {
  // An absent key gives an empty array, the same as a stored empty one.
  return settings_->value(Key(section, key)).toByteArray();
}

bool Profile::WriteProfileInt(const QString& section, const QString& key, int value) {
  settings_->setValue(Key(section, key), value);
  return Flush();
}

bool Profile::WriteProfileString(const QString& section, const QString& key, const QString& value) {
  settings_->setValue(Key(section, key), value);
  return Flush();
}

bool Profile::WriteProfileBinary(const QString& section, const QString& key,
                                 const QByteArray& value) {
  settings_->setValue(Key(section, key), value);
  return Flush();
}

bool Profile::RemoveProfileEntry(const QString& section, const QString& key) {
  // QSettings removes everything below the given name, so the bare section clears its whole group.
  // With both names empty it would clear every key.
  settings_->remove(key.isEmpty() ? section : Key(section, key));
  return Flush();
}

QString Profile::FileName() const {
  return settings_->fileName();
}

bool Profile::Flush() {
  // sync() also takes in changes that other processes made to the file, so later reads may return
  // values not written here.
  settings_->sync();
  if (settings_->status() == QSettings::NoError)
    return true;
  Report(true);
  return false;
}

}  // namespace ui
