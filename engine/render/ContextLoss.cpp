/*
 * Keeps pairs of function pointers and calls one half on loss, the other on restore; a null half
 * is skipped.
 */
#include "engine/render/ContextLoss.h"

#include <utility>
#include <vector>

namespace engine {
namespace {
std::vector<std::pair<void (*)(), void (*)()>>& hooks() {
    static std::vector<std::pair<void (*)(), void (*)()>> all;
    return all;
}
} // namespace

void addContextLossHooks(void (*lost)(), void (*restored)()) { hooks().emplace_back(lost, restored); }

void notifyContextLost() {
    // A hook must not add hooks: growing the vector would invalidate this loop.
    for (auto& h : hooks())
        if (h.first) h.first();
}

void notifyContextRestored() {
    for (auto& h : hooks())
        if (h.second) h.second();
}

} // namespace engine
