// The simulated cameras live in a library of their own, liborvex_sim.so, that
// nothing shipped links: a transport that can be simulated asks here for one of
// the simulator's entry points and falls back to the real devices without it.
//
// The simulator takes part when the process already holds it (a test or tool
// that linked it, or an earlier load) or when ORVEX_SIMULATE_CAMERA is set; then
// it is loaded by name, beside this library first and then on the normal
// library path. Either way there is one copy per process, so the fault knobs a
// host sets reach the drivers it loads.
#pragma once

namespace platform {

inline constexpr char kSimulatorLibrary[] = "liborvex_sim.so";
inline constexpr char kSimulateCameraVariable[] = "ORVEX_SIMULATE_CAMERA";

// The address of the simulator's entry point `name` (an extern "C" function),
// or null when the simulator does not take part or lacks it. The library is
// looked for once per process.
void* SimulatorEntry(const char* name);

// True when ORVEX_SIMULATE_CAMERA asks for a simulated camera and the simulator
// library cannot be loaded or has no camera of that name. The user is told
// once (naming the cameras it has); a transport then offers no camera at all
// rather than the machine's real ones.
bool SimulatorMissing();

}  // namespace platform
