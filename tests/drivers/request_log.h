// The vendor requests a device sent to the simulated bus, in a form that
// compares and prints plainly in the device tests' expectations.
#pragma once

#include <ostream>
#include <vector>

#include "sim/simulated_bus.h"

namespace testing_support {

struct Request {
  int request, value, index, length;
  bool operator==(const Request&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Request& r) {
  return os << "{" << r.request << ", " << r.value << ", " << r.index << ", " << r.length << "}";
}

inline std::vector<Request> RequestsSent(const sim::SimulatedBus& bus) {
  std::vector<Request> out;
  for (const auto& r : bus.RequestLog())
    out.push_back({r.setup.request, r.setup.value, r.setup.index, r.length});
  return out;
}

}  // namespace testing_support
