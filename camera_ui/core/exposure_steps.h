// The 100 exposure times of long-exposure mode: there an exposure value is an
// index into this table instead of milliseconds. The steps grow by about 16 %
// from 21 ms on, so a slider covers one millisecond to an hour.
#pragma once

#include <array>
#include <cstdint>

namespace camera_ui {

constexpr int kExposureSteps = 100;

extern const std::array<std::uint32_t, kExposureSteps> ExposureStepTable;

// The first step whose time is at least ms; a time above the last step gives
// the last step (99).
int ExposureMsToStep(unsigned ms);

// The time of a step in ms; steps outside 0..99 are taken as the nearest end.
int ExposureStepToMs(int step);

}  // namespace camera_ui
