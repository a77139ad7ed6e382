/*
 * Converts between milliseconds and slider steps through one table: a binary search goes from time
 * to step, a clamped index goes back. Times between two entries round up, so a round trip can
 * lengthen them.
 */
#include "camera_ui/core/exposure_steps.h"

#include <algorithm>

namespace camera_ui {

// Must stay in ascending order, because ExposureMsToStep searches it by halves.
const std::array<std::uint32_t, kExposureSteps> ExposureStepTable = {
    1,      2,       3,       4,       5,       6,       7,       8,       9,       10,
    11,     12,      13,      14,      15,      16,      17,      18,      19,      20,
    21,     24,      28,      33,      39,      45,      53,      61,      71,      83,
    97,     113,     132,     154,     179,     209,     244,     284,     331,     386,
    449,    524,     610,     711,     828,     965,     1124,    1310,    1526,    1778,
    2071,   2413,    2811,    3275,    3815,    4445,    5179,    6033,    7029,    8188,
    9540,   11114,   12948,   15084,   17573,   20473,   23851,   27786,   32371,   37712,
    43935,  51184,   59630,   69469,   80931,   94285,   109842,  127966,  149080,  173678,
    202335, 235721,  274615,  319926,  372714,  434212,  505857,  589324,  686562,  799845,
    931819, 1085570, 1264689, 1473363, 1716467, 1999684, 2329632, 2714022, 3161835, 3599999,
};

int ExposureMsToStep(unsigned ms) {
  // 22 ms finds 24, the first entry not below it, and so gives step 21; 0 ms gives step 0.
  const auto it = std::lower_bound(ExposureStepTable.begin(), ExposureStepTable.end(), ms);
  // Longer than the longest step: the longest step is the nearest.
  if (it == ExposureStepTable.end())
    return kExposureSteps - 1;
  return static_cast<int>(it - ExposureStepTable.begin());
}

int ExposureStepToMs(int step) {
  // Clamping keeps the index inside the table: -5 reads step 0, 100 reads step 99.
  return static_cast<int>(
      ExposureStepTable[static_cast<std::size_t>(std::clamp(step, 0, kExposureSteps - 1))]);
}

}  // namespace camera_ui
