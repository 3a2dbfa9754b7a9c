// The memory limit every fuzz target sets before it runs a reader.
//
// Readers allocate the whole picture a header declares (zero-filled) before they read its
// rows, so a hostile header of a few bytes costs as many page faults as its picture has
// bytes. A small limit turns those inputs into quick refusals (the reader's out-of-memory
// path, itself worth fuzzing) and keeps throughput up; inputs are capped at a few kilobytes,
// which seldom describe a real picture anywhere near this size.
#pragma once
#include <cstddef>

constexpr std::size_t kFuzzMemoryLimit = std::size_t(4) << 20;
