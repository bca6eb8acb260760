/*
 * Finds bones, slots, attachments and animations by name, and applies animations to a live
 * skeleton. The lookups are linear scans that return the first match. SkeletonAnimation::apply
 * runs its timelines in stored order; each one picks the key in force, blends towards the next
 * where allowed, and writes local bone values or slot state. Targets are plain indexes, so the
 * skeleton must be built from the same data. World transforms are not recomputed, so
 * updateWorldTransform has to follow.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>

#include "engine/skeleton/Skeleton.h"

namespace engine {

const RegionAttachment* SlotData::findAttachment(const std::string& n) const {
    for (const RegionAttachment& a : attachments)
        if (a.name == n) return &a;
    return nullptr;
}

const SkeletonAnimation* SkeletonData::findAnimation(const std::string& name) const {
    for (const SkeletonAnimation& a : _animations)
        if (a.getName() == name) return &a;
    return nullptr;
}

int SkeletonData::findBoneIndex(const std::string& name) const {
    for (const BoneData& b : _bones)
        if (b.name == name) return b.index;
    return -1;
}

int SkeletonData::findSlotIndex(const std::string& name) const {
    for (const SlotData& s : _slots)
        if (s.name == name) return s.index;
    return -1;
}

const BoneData* SkeletonData::findBone(const std::string& name) const {
    int i = findBoneIndex(name);
    return i < 0 ? nullptr : &_bones[i];
}

const SlotData* SkeletonData::findSlot(const std::string& name) const {
    int i = findSlotIndex(name);
    return i < 0 ? nullptr : &_slots[i];
}

void Timeline::apply(Skeleton& skeleton, float time) const {
    if (times.empty()) return;
    // The last key at or before `time` (the first key when time is before it).
    size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    // With keys at 0, 1 and 2, time 1.5 gives upper bound 2 and so key 1. Of several keys at the
    // same time, the last one wins.
    k = k == 0 ? 0 : k - 1;
    std::array<float, 4> v = values[k];
    // The last test keeps a time before the first key from extrapolating backwards.
    if (k + 1 < times.size() && !stepped[k] && time > times[k]) {
        float span = times[k + 1] - times[k];
        // Between keys at 1 and 2, time 1.5 gives f = 0.5, halfway between the two values.
        float f = span > 0 ? (time - times[k]) / span : 1.f;
        for (int i = 0; i < 4; ++i) v[i] += (values[k + 1][i] - values[k][i]) * f;
    }
    switch (type) {
    case Type::Rotate: {
        Bone& b = skeleton.getBones()[target];
        // Keys are relative to the setup pose, not to the current value, so applying the same time
        // twice gives the same pose.
        b.setRotation(b.getData().rotation + v[0]);
        break;
    }
    case Type::Translate: {
        Bone& b = skeleton.getBones()[target];
        b.setX(b.getData().x + v[0]);
        b.setY(b.getData().y + v[1]);
        break;
    }
    case Type::Scale: {
        Bone& b = skeleton.getBones()[target];
        // Scale keys multiply: setup 2 with key 0.5 gives 1.
        b.setScaleX(b.getData().scaleX * v[0]);
        b.setScaleY(b.getData().scaleY * v[1]);
        break;
    }
    case Type::Color: skeleton.getSlots()[target].setColor(Color4F(v[0], v[1], v[2], v[3])); break;
    case Type::Attachment: skeleton.getSlots()[target].setAttachment(names[k]); break;
    }
}

void SkeletonAnimation::apply(Skeleton& skeleton, float time) const {
    // Properties without a timeline keep what they had, including values left by another
    // animation, unless the caller resets the pose first.
    for (const Timeline& t : _timelines) t.apply(skeleton, time);
}

} // namespace engine
