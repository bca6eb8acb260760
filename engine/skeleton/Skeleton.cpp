/*
 * Keeps one movable pose over shared skeleton data. The constructor makes a Bone or Slot for each
 * data entry, the setup-pose calls copy the data's values back in, and updateWorldTransform turns
 * local values into world transforms. Setters and setup-pose calls change local values only, so
 * updateWorldTransform has to run after them before world getters or attachmentCorners give
 * current results. Bones and slots keep references and pointers into the data, which must
 * therefore outlive the skeleton.
 */
#include "engine/skeleton/Skeleton.h"

#include <cmath>

namespace engine {

void Bone::setToSetupPose() {
    _x = _data.x;
    _y = _data.y;
    _rotation = _data.rotation;
    _scaleX = _data.scaleX;
    _scaleY = _data.scaleY;
}

// A length is never negative, so mirroring is lost here: a root bone with scaleX -1 reads as 1,
// and the flip shows as a half turn in getWorldRotation.
float Bone::getWorldScaleX() const { return std::sqrt(_world.a * _world.a + _world.b * _world.b); }
float Bone::getWorldScaleY() const { return std::sqrt(_world.c * _world.c + _world.d * _world.d); }
float Bone::getWorldRotation() const { return radiansToDegrees(std::atan2(_world.b, _world.a)); }

void Bone::updateWorldTransform() {
    AffineTransform local =
        AffineTransform::IDENTITY.translated(_x, _y).rotated(degreesToRadians(_rotation)).scaled(_scaleX, _scaleY);
    _world = _parent ? _parent->_world.concat(local) : local;
}

bool Slot::setAttachment(const std::string& name) {
    if (name.empty()) {
        _attachment = nullptr;
        return true;
    }
    // The result points into the slot's data, so switching pictures copies nothing.
    const RegionAttachment* a = _data.findAttachment(name);
    if (!a) return false;
    _attachment = a;
    return true;
}

void Slot::setToSetupPose() {
    _color = _data.color;
    _attachment = _data.attachment.empty() ? nullptr : _data.findAttachment(_data.attachment);
}

Skeleton::Skeleton(const SkeletonData& data) : _data(data) {
    // Bones and slots point at each other: reserve so that nothing moves.
    _bones.reserve(data.getBones().size());
    // The parent's address is taken from the bones already built, so a parent's index must be
    // lower than its child's.
    for (const BoneData& b : data.getBones()) _bones.emplace_back(b, b.parent >= 0 ? &_bones[b.parent] : nullptr);
    _slots.reserve(data.getSlots().size());
    // Slots hold a reference to their bone, so the bones must all exist first.
    for (const SlotData& s : data.getSlots()) _slots.emplace_back(s, _bones[s.bone]);
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    for (Bone& b : _bones)
        if (b.getName() == name) return &b;
    return nullptr;
}

Slot* Skeleton::findSlot(const std::string& name) {
    for (Slot& s : _slots)
        if (s.getName() == name) return &s;
    return nullptr;
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : _bones) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : _slots) s.setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    // Parents come before their children in the data.
    for (Bone& b : _bones) b.updateWorldTransform();
}

void Skeleton::attachmentCorners(const Slot& slot, const RegionAttachment& att, Vec2 out[4]) {
    AffineTransform m = slot.getBone()
                            .getWorldTransform()
                            .translated(att.x, att.y)
                            .rotated(degreesToRadians(att.rotation))
                            .scaled(att.scaleX, att.scaleY);
    // Corners are measured from the centre: a 40 x 20 attachment spans -20..20 and -10..10 before
    // the transform.
    float hw = att.width * 0.5f, hh = att.height * 0.5f;
    out[0] = m.apply(Vec2(-hw, -hh));
    out[1] = m.apply(Vec2(hw, -hh));
    out[2] = m.apply(Vec2(hw, hh));
    out[3] = m.apply(Vec2(-hw, hh));
}

} // namespace engine
