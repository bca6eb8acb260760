// A live pose of skeleton data: bones with their local values and world transforms, and
// slots with their colour and attachment. Each skeleton node has its own; the data it
// poses is shared and never changed.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : _data(data), _parent(parent) { setToSetupPose(); }

    const BoneData& getData() const { return _data; }
    const std::string& getName() const { return _data.name; }
    Bone* getParent() const { return _parent; }

    // Local values (after animation), relative to the parent bone; degrees counter-clockwise.
    float getX() const { return _x; }
    float getY() const { return _y; }
    float getRotation() const { return _rotation; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    void setX(float v) { _x = v; }
    void setY(float v) { _y = v; }
    void setRotation(float v) { _rotation = v; }
    void setScaleX(float v) { _scaleX = v; }
    void setScaleY(float v) { _scaleY = v; }
    void setToSetupPose();

    // World values in the skeleton node's own space, as of the last updateWorldTransform.
    float getWorldX() const { return _world.tx; }
    float getWorldY() const { return _world.ty; }
    // Lengths of the bone's transformed x and y axes.
    float getWorldScaleX() const;
    float getWorldScaleY() const;
    // Direction of the bone's x axis in the node's space, degrees counter-clockwise.
    float getWorldRotation() const;
    const AffineTransform& getWorldTransform() const { return _world; }
    // Parent's world transform times this bone's local one; parents must be done first.
    void updateWorldTransform();

private:
    const BoneData& _data;
    Bone* _parent;
    float _x = 0, _y = 0, _rotation = 0, _scaleX = 1, _scaleY = 1;
    AffineTransform _world;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : _data(data), _bone(bone) { setToSetupPose(); }

    const SlotData& getData() const { return _data; }
    const std::string& getName() const { return _data.name; }
    Bone& getBone() const { return _bone; }

    // The slot's colour, multiplied into its attachment's picture. Alpha 0 hides it.
    const Color4F& getColor() const { return _color; }
    void setColor(const Color4F& c) { _color = c; }
    void setAlpha(float a) { _color.a = a; }

    // The attachment shown, null for none.
    const RegionAttachment* getAttachment() const { return _attachment; }
    // By name in the slot's skin; "" shows nothing. False (and nothing changed) when the
    // skin has no such attachment.
    bool setAttachment(const std::string& name);
    void setToSetupPose();

private:
    const SlotData& _data;
    Bone& _bone;
    Color4F _color;
    const RegionAttachment* _attachment = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& getData() const { return _data; }
    std::vector<Bone>& getBones() { return _bones; }
    std::vector<Slot>& getSlots() { return _slots; }
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    void setToSetupPose() {
        setBonesToSetupPose();
        setSlotsToSetupPose();
    }
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void updateWorldTransform();

    // The picture corners of an attachment in the node's space: bottom-left,
    // bottom-right, top-right, top-left.
    static void attachmentCorners(const Slot& slot, const RegionAttachment& att, Vec2 out[4]);

private:
    const SkeletonData& _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
};

} // namespace engine
