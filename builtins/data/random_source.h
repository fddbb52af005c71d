// The 32-bit pseudo-random source of the random-number built-ins.
//
// One per Machine (kept with machine.state<RandomSource>()), seeded once
// from the operating system's entropy when the run first asks for a number.
// Applets cannot seed it; tests may, to get a known sequence.
#pragma once

#include <cstdint>
#include <random>

namespace vantic {

class RandomSource {
 public:
  RandomSource();

  // The next unsigned 32-bit number.
  uint32_t next() { return uint32_t(engine_()); }
  void seed(uint32_t value) { engine_.seed(value); }

 private:
  std::mt19937 engine_;
};

}  // namespace vantic
