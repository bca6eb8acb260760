/*
 * Serves each 32-bit value from the first source that has one: the one-shot queue, the repeating
 * cycle, the seeded generator, then the operating system. All of these sit in one shared state,
 * and every entry point locks its mutex before touching it. Filling one source leaves the others
 * in place; clearScript empties them together.
 */
#include "engine/base/Random.h"

#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <sys/random.h>

namespace engine {
namespace {
struct Script {
    std::mutex mutex;
    std::deque<uint32_t> once;
    std::vector<uint32_t> cycle;
    size_t cyclePos = 0;
    std::optional<std::mt19937> seeded;
};
Script& state() {
    static Script s;
    return s;
}
uint32_t systemRandom() {
    uint32_t v = 0;
    // A failed or short read falls through to std::random_device.
    if (getrandom(&v, sizeof v, 0) == static_cast<ssize_t>(sizeof v)) return v;
    static std::random_device rd;
    return rd();
}
} // namespace

uint32_t arc4random() {
    Script& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.once.empty()) {
        uint32_t v = s.once.front();
        s.once.pop_front();
        return v;
    }
    if (!s.cycle.empty()) {
        uint32_t v = s.cycle[s.cyclePos];
        // Wraps at the end, so three values give positions 0, 1, 2, 0; the empty check above keeps
        // the modulo from dividing by zero.
        s.cyclePos = (s.cyclePos + 1) % s.cycle.size();
        return v;
    }
    if (s.seeded) return static_cast<uint32_t>((*s.seeded)());
    return systemRandom();
}

namespace Random {
void script(const std::vector<uint32_t>& values) {
    Script& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.once.assign(values.begin(), values.end());
}
void scriptRepeating(const std::vector<uint32_t>& values) {
    Script& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cycle = values;
    // The old position could lie past the end of a shorter new list.
    s.cyclePos = 0;
}
void clearScript() {
    Script& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.once.clear();
    s.cycle.clear();
    s.cyclePos = 0;
    s.seeded.reset();
}
void seed(uint32_t n) {
    Script& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.seeded.emplace(n);
}
size_t scriptedLeft() {
    Script& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.once.size();
}
} // namespace Random
} // namespace engine
