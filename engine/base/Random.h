// The platform's random source: arc4random() gives a 32-bit unsigned value from the
// operating system. Tests script the values it returns; no seed is ever set.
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
void clearScript();
size_t scriptedLeft();
} // namespace Random

} // namespace engine
