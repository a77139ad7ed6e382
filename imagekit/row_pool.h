// A small pool of threads for kit operations that split a large picture into
// bands of rows. The pool has a few helper threads, started on first use and
// kept until the program ends, so a call costs a hand-over rather than a
// thread start.
//
// The caller works on the first band itself and then on every band no helper
// has picked up yet, one at a time like the helpers; so a call never waits
// for a busy pool (two pictures at once, or a call from inside a band), and
// more bands than threads even out a helper that the system holds back.
#pragma once

#include <functional>

namespace cximage_ops {

class RowPool {
 public:
  // How many threads work on one call at most (the helpers and the caller).
  static int Threads();

  // Runs band(index, first_row, end_row) for `bands` bands (1 .. rows) that
  // cover [0, rows) in order; returns when all are done. Bands run on the
  // helpers and the caller in any order; band must not throw.
  static void Run(long rows, int bands, const std::function<void(int, long, long)>& band);
};

}  // namespace cximage_ops
