// Marks the plain C functions that a shared library exports. Everything else is
// hidden (-fvisibility=hidden), so two libraries built from one source tree never
// bind each other's internal symbols.
#pragma once

#define ORVEX_EXPORT extern "C" __attribute__((visibility("default")))
