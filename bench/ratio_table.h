// One row of the ratio table that bench/run_all.sh gathers from every
// comparison (bench/peers.py prints the same form from the Python scripts).
#pragma once

#include <cstdio>
#include <string_view>

namespace bench {

// Our time over the peer's (or over the goal's time, `against` naming it),
// and the largest ratio the goal allows; a goal of 0 means none, only the
// figure.
inline void TableRow(std::string_view area, std::string_view name, double ratio,
                     std::string_view against, double goal = 0.0) {
  char goal_text[32] = "-";
  if (goal > 0.0) {
    std::snprintf(goal_text, sizeof goal_text, "%g", goal);
  }
  std::printf("ratio-table\t%.*s\t%.*s\t%.2f\t%.*s\t%s\n", static_cast<int>(area.size()),
              area.data(), static_cast<int>(name.size()), name.data(), ratio,
              static_cast<int>(against.size()), against.data(), goal_text);
  std::fflush(stdout);
}

}  // namespace bench
