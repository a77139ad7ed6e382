// The program's one list of calibrations, kept in the profile (section
// "Measure") and written back on every change, so a calibration made in one
// picture serves every other and the next run. "Pixel" always comes first and
// is neither stored, renamed nor removed. Which calibration is active is each
// measurement object's own; the store remembers the one last chosen, which new
// objects start with.
//
// The profile is the program's own settings file: the same organisation and
// application names as the program's profile class, whose section "Measure"
// also holds the scale-line switch.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "measure/calibration.h"

namespace measure {

enum class NameCheck { kOk, kEmpty, kTaken };

class QVVMEASURE_EXPORT CalibrationStore {
 public:
  // Reads the list from the profile.
  CalibrationStore();
  ~CalibrationStore();
  CalibrationStore(const CalibrationStore&) = delete;
  CalibrationStore& operator=(const CalibrationStore&) = delete;

  const std::vector<Calibration>& List() const { return list_; }
  std::size_t Size() const { return list_.size(); }
  const Calibration& At(std::size_t index) const { return list_.at(index); }
  // Where the calibration with that id stands now.
  std::optional<std::size_t> IndexOf(std::uint64_t id) const;

  // Whether a name may be given to the calibration at `index` (another index,
  // e.g. Size(), for a new one): not blank and no other calibration's name,
  // whatever the case of its letters.
  NameCheck CheckName(const QString& name, std::size_t index) const;
  // Appends a calibration with a checked name and units per pixel that are a
  // finite number above 0; its index, or nothing when refused.
  std::optional<std::size_t> Add(const QString& name, const QString& unit, double units_per_pixel);
  // False for "Pixel", an index past the end or a refused name.
  bool Rename(std::size_t index, const QString& name);
  bool Remove(std::size_t index);

  // The index last made active (0 when that calibration has gone).
  std::size_t LastChosen() const;
  void SetLastChosen(std::size_t index);

  // Reads the profile again (another object may have written it).
  void Reload();

 private:
  void Load();
  void Save();
  std::uint64_t NextId() { return ++last_id_; }

  std::vector<Calibration> list_;
  std::uint64_t last_chosen_id_ = 0;
  std::uint64_t last_id_ = 0;
};

// The program's list.
QVVMEASURE_EXPORT CalibrationStore& ProgramCalibrations();

}  // namespace measure
