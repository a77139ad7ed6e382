// A plain, step-by-step model of the 8-bit frame pipeline: whole-frame copies,
// one pass per step, neighbours looked up by colour. Slow on purpose; the
// production pipeline must give exactly the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace reference {

using Tables = std::array<std::array<std::uint8_t, 256>, 3>;

struct Settings {
  float contrast = 1.0f;
  float gamma = 1.0f;
  int saturation = 65536;
  std::array<float, 3> gains{1.0f, 1.0f, 1.0f};
  std::array<float, 3> means{0.0f, 0.0f, 0.0f};
};

Tables BuildTables(const Settings& settings);

// width x height samples (rows `stride` apart) -> packed top-down BGR.
std::vector<std::uint8_t> Demosaic(const std::vector<std::uint8_t>& samples, int width, int height,
                                   int stride, int pattern);

struct OutputOptions {
  bool row_mirror = false;
  bool full_turn = false;
  bool green_step = false;
  bool white_balance = false;
};

// In place on a packed width x height BGR frame; a white balance updates the
// gains and means of `settings`.
void OutputStage(std::vector<std::uint8_t>& frame, int width, int height,
                 const OutputOptions& options, Settings& settings);

void FlipRows(std::vector<std::uint8_t>& frame, int width, int height);

}  // namespace reference
