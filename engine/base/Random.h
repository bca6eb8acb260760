// The platform's random source: arc4random() gives a 32-bit unsigned value from the
// operating system. Tests script the values it returns; the game never sets a seed, but a
// host that must replay a run may put a fixed sequence in the system source's place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

uint32_t arc4random();

namespace Random {
// Values returned, in order, by the next calls; once used up, the system source again.
void script(const std::vector<uint32_t>& values);
// Values returned in a cycle for as long as the script is not cleared.
void scriptRepeating(const std::vector<uint32_t>& values);
// Also forgets a seed.
void clearScript();
// After the scripted values, a fixed sequence from n instead of the system source
// (std::mt19937, the same on every machine).
void seed(uint32_t n);
size_t scriptedLeft();
} // namespace Random

} // namespace engine
