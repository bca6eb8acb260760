/*
 * Keeps the current clock in one plain pointer, so destroying an older clock leaves a newer one
 * registered.
 */
#include "engine/base/EngineClock.h"

namespace engine {
namespace {
EngineClock* g_current = nullptr;
} // namespace

EngineClock* EngineClock::current() { return g_current; }

EngineClock::EngineClock() { g_current = this; }

EngineClock::~EngineClock() {
    if (g_current == this) g_current = nullptr;
}

} // namespace engine
