#include "ui/framework/profile.h"

#include <QSettings>

namespace ui {

Profile::Profile()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("QUORVEL"), QStringLiteral("Orvex"))) {}

Profile::~Profile() = default;

QString Profile::Key(const QString& section, const QString& key) {
  return section + QLatin1Char('/') + key;
}

int Profile::GetProfileInt(const QString& section, const QString& key, int fallback) const {
  const QVariant value = settings_->value(Key(section, key));
  if (!value.isValid())
    return fallback;
  bool ok = false;
  const int number = value.toString().trimmed().toInt(&ok, 0);
  return ok ? number : fallback;
}

QString Profile::GetProfileString(const QString& section, const QString& key,
                                  const QString& fallback) const {
  const QVariant value = settings_->value(Key(section, key));
  return value.isValid() ? value.toString() : fallback;
}

QByteArray Profile::GetProfileBinary(const QString& section, const QString& key) const {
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
  settings_->remove(key.isEmpty() ? section : Key(section, key));
  return Flush();
}

QString Profile::FileName() const {
  return settings_->fileName();
}

bool Profile::Flush() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

}  // namespace ui
