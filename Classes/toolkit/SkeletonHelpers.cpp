/*
 * Reads and adjusts a skeleton character through its node. Names and durations come from the
 * shared SkeletonData, reached through dataOf(), while alpha, the current track and bone positions
 * come from the live node. A null node or missing data makes the queries return a fallback value
 * and the other functions do nothing.
 */
#include "toolkit/SkeletonHelpers.h"

#include <cctype>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

namespace {
const SkeletonData* dataOf(SkeletonNode* node) { return node ? node->getSkeletonData() : nullptr; }

// Hiding only sets the slot's alpha to 0; the slot stays in place and ShowSlot() brings it back
// with 1. A name without a slot is ignored.
void setSlotAlpha(SkeletonNode* node, const std::string& name, float alpha) {
    if (!node) return;
    if (Slot* slot = node->findSlot(name)) slot->setAlpha(alpha);
}
} // namespace

bool CompareRunningAnimation(SkeletonNode* node, const std::string& name) {
    if (!node) return false;
    // Only track 0 is looked at, so an animation playing on another track does not count.
    TrackEntry* entry = node->getCurrent(0);
    if (!entry || !entry->getAnimation()) return false;
    return entry->getAnimation()->getName() == name;
}

float GetAnimationDuration(SkeletonNode* node, const std::string& name) {
    const SkeletonData* data = dataOf(node);
    if (!data) return 0.f;
    for (const auto& a : data->getAnimations())
        if (a.getName() == name) return a.getDuration();
    // An unknown name and an animation of zero length both give 0, so callers cannot tell them
    // apart by the result.
    return 0.f;
}

void HideSlot(SkeletonNode* node, const std::string& name) { setSlotAlpha(node, name, 0.f); }
void ShowSlot(SkeletonNode* node, const std::string& name) { setSlotAlpha(node, name, 1.f); }

// The match is case-sensitive and may fall anywhere in the name: "arm" hides "left_arm" and
// "armour" but not "Arm". An empty part matches every slot.
void HideSlotSubStr(SkeletonNode* node, const std::string& part) {
    const SkeletonData* data = dataOf(node);
    if (!data) return;
    const auto& slots = data->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        log("Slot %s", slots[i].name.c_str());
        log("Str %s", part.c_str());
        if (slots[i].name.find(part) != std::string::npos) {
            setSlotAlpha(node, slots[i].name, 0.f);
            log("Hidden %d", static_cast<int>(i));
        }
    }
}

void ShowSlotSubStr(SkeletonNode* node, const std::string& part) {
    const SkeletonData* data = dataOf(node);
    if (!data) return;
    const auto& slots = data->getSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name.find(part) != std::string::npos) {
            setSlotAlpha(node, slots[i].name, 1.f);
            log("show %d", static_cast<int>(i));
        }
    }
}

std::string GetRandomTapAnimation(SkeletonNode* node) {
    const SkeletonData* data = dataOf(node);
    if (!data) return "NOTFOUND";
    std::vector<std::string> taps;
    for (const auto& a : data->getAnimations()) {
        std::string lower;
        // The cast to unsigned char is needed because tolower() is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        for (char c : a.getName()) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("tap") != std::string::npos) taps.push_back(a.getName());
    }
    // Must come before the modulo below, which would divide by zero on an empty list.
    if (taps.empty()) return "NOTFOUND";
    // With "idle", "Tap1" and "doubleTAP" the list holds two names; a random 7 gives 7 % 2 = 1, so
    // "doubleTAP" is returned and the user data becomes 1. The number counts tap animations only,
    // not all animations.
    uint32_t k = engine::arc4random() % static_cast<uint32_t>(taps.size());
    node->setUserData(static_cast<int>(k));
    return taps[k];
}

void PrintAllAnimation(SkeletonNode* node) {
    if (const SkeletonData* data = dataOf(node))
        for (const auto& a : data->getAnimations()) log("%s,%f", a.getName().c_str(), a.getDuration());
}

void PrintAllSlots(SkeletonNode* node) {
    if (const SkeletonData* data = dataOf(node))
        for (const auto& s : data->getSlots()) log("%s", s.name.c_str());
}

void PrintAllBones(SkeletonNode* node) {
    if (const SkeletonData* data = dataOf(node))
        for (const auto& b : data->getBones()) log("%s", b.name.c_str());
}

void PrintAllBonesPosition(SkeletonNode* node) {
    const SkeletonData* data = dataOf(node);
    if (!data) return;
    for (const auto& b : data->getBones()) {
        // The data supplies the names only; the position is read from the node's own bone, as it
        // stands now.
        if (Bone* bone = node->findBone(b.name)) log("X:%f,Y:%f", bone->getWorldX(), bone->getWorldY());
    }
}
