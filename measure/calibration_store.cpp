/*
 * Keeps the list of calibrations and the last chosen one in memory, and copies them to the user's
 * settings. Entry 0 is the built-in pixel calibration, which is not stored, so the stored numbers
 * start at 1 and match the list's indexes. Each successful change writes the whole list through
 * Save; Load builds it again with the same checks that Add makes. The choice is held by id in
 * memory but stored as an index.
 */
#include "measure/calibration_store.h"

#include <QSettings>
#include <algorithm>
#include <cmath>

namespace measure {
namespace {

const QString kSection = QStringLiteral("Measure");
const QString kCount = QStringLiteral("Calibrations");
const QString kActive = QStringLiteral("ActiveCalibration");

// A list longer than this in the profile is a damaged file, not a user's.
constexpr int kMostStored = 10000;

// For example, number 3 and "Name" give "Calibration3Name".
QString EntryKey(int number, const char* field) {
  return QStringLiteral("Calibration%1%2").arg(number).arg(QLatin1String(field));
}

// The finite test is needed as well, since infinity is also greater than 0.
bool UsableScale(double units_per_pixel) {
  return std::isfinite(units_per_pixel) && units_per_pixel > 0.0;
}

// Made for each read and write, so that none outlives the program's own
// settings at exit.
std::unique_ptr<QSettings> OpenProfile() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("QUORVEL"), QStringLiteral("Orvex"));
}

}  // namespace

CalibrationStore::CalibrationStore() {
  Load();
}

CalibrationStore::~CalibrationStore() = default;

std::optional<std::size_t> CalibrationStore::IndexOf(std::uint64_t id) const {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (list_[i].id == id)
      return i;
  }
  return std::nullopt;
}

// Compares the trimmed name without regard to case, so " pixel " counts as taken. The entry at
// index is left out, which lets a rename change only the case of its own name. Callers with a new
// entry pass the list's size, which leaves none out.
NameCheck CalibrationStore::CheckName(const QString& name, std::size_t index) const {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty())
    return NameCheck::kEmpty;
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (i != index && list_[i].name.compare(trimmed, Qt::CaseInsensitive) == 0)
      return NameCheck::kTaken;
  }
  return NameCheck::kOk;
}

// The name and the scale are checked; an empty unit is accepted. On success the new entry is the
// last one, and its index is returned.
std::optional<std::size_t> CalibrationStore::Add(const QString& name, const QString& unit,
                                                 double units_per_pixel) {
  if (CheckName(name, list_.size()) != NameCheck::kOk || !UsableScale(units_per_pixel))
    return std::nullopt;
  list_.push_back({name.trimmed(), unit.trimmed(), units_per_pixel, NextId()});
  Save();
  return list_.size() - 1;
}

bool CalibrationStore::Rename(std::size_t index, const QString& name) {
  if (index == 0 || index >= list_.size() || CheckName(name, index) != NameCheck::kOk)
    return false;
  list_[index].name = name.trimmed();
  Save();
  return true;
}

bool CalibrationStore::Remove(std::size_t index) {
  if (index == 0 || index >= list_.size())
    return false;
  // Later entries move down by one, so indexes held by callers shift while the ids stay the same.
  list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
  Save();
  return true;
}

// Falls back to entry 0 when the chosen calibration has been removed.
std::size_t CalibrationStore::LastChosen() const {
  return IndexOf(last_chosen_id_).value_or(0);
}

// An unknown index or the choice already in force returns early, without writing the settings.
void CalibrationStore::SetLastChosen(std::size_t index) {
  if (index >= list_.size() || list_[index].id == last_chosen_id_)
    return;
  last_chosen_id_ = list_[index].id;
  Save();
}

void CalibrationStore::Reload() {
  Load();
}

void CalibrationStore::Load() {
  const auto settings = OpenProfile();
  list_.assign(1, PixelCalibration());
  last_chosen_id_ = 0;
  settings->beginGroup(kSection);
  // A missing or unreadable count reads as 0, and the loop does not run.
  const int count = std::min(settings->value(kCount).toInt(), kMostStored);
  for (int i = 1; i <= count; ++i) {
    const QString name = settings->value(EntryKey(i, "Name")).toString();
    const QString unit = settings->value(EntryKey(i, "Unit")).toString();
    bool ok = false;
    // Read as text because Save writes it as text.
    const double scale = settings->value(EntryKey(i, "UnitsPerPixel")).toString().toDouble(&ok);
    // A hand-edited entry that would break the list is left out.
    if (!ok || !UsableScale(scale) || CheckName(name, list_.size()) != NameCheck::kOk)
      continue;
    list_.push_back({name.trimmed(), unit.trimmed(), scale, NextId()});
  }
  const int active = settings->value(kActive, 0).toInt();
  // A stored 0 or an index past the end leaves the choice on the pixel calibration.
  if (active > 0 && static_cast<std::size_t>(active) < list_.size())
    last_chosen_id_ = list_[static_cast<std::size_t>(active)].id;
  settings->endGroup();
}

void CalibrationStore::Save() {
  const auto settings = OpenProfile();
  settings->beginGroup(kSection);
  // Old entries go first; after a removal, the keys of the highest number would otherwise stay
  // behind. The count's key has the same prefix and is written again below.
  for (const QString& key : settings->childKeys()) {
    if (key.startsWith(QLatin1String("Calibration")))
      settings->remove(key);
  }
  // The built-in first entry is not counted: a list of three stores 2.
  settings->setValue(kCount, static_cast<int>(list_.size() - 1));
  for (std::size_t i = 1; i < list_.size(); ++i) {
    const int number = static_cast<int>(i);
    settings->setValue(EntryKey(number, "Name"), list_[i].name);
    settings->setValue(EntryKey(number, "Unit"), list_[i].unit);
    // 17 significant digits give back the very same double.
    settings->setValue(EntryKey(number, "UnitsPerPixel"),
                       QString::number(list_[i].units_per_pixel, 'g', 17));
  }
  settings->setValue(kActive, static_cast<int>(LastChosen()));
  settings->endGroup();
  settings->sync();
}

// Built, and so loaded from the settings, on the first call; later calls share the same store.
CalibrationStore& ProgramCalibrations() {
  static CalibrationStore store;
  return store;
}

}  // namespace measure
