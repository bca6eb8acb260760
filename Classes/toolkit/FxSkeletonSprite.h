// A picture that rides on a bone of a skeleton character: a held prop or an accessory
// drawn as its own image, following the animation.
//
// The sprite is a child of its character. Every frame it copies the bone's world
// position, rotation and scale, each plus an offset of its own; each of the three can be
// switched off. The skeleton turns counter-clockwise and the engine clockwise, so the
// rotation is the offset minus the bone's own rotation; and the scale axes are crossed
// (the sprite's x scale follows the bone's y scale), which is how the props are drawn.
//
// The bone is looked up by name whenever it is used, so a character whose skeleton is
// rebuilt never leaves the sprite on a bone that is gone; a name the skeleton lacks
// leaves the sprite where it is until a bone of that name exists. It follows only while
// it is its character's child (the character is not owned).
#pragma once

#include <string>
#include <vector>

#include "engine/nodes/Sprite.h"

namespace engine {
class Bone;
class SkeletonNode;
} // namespace engine

class FxSkeletonSprite : public engine::Sprite {
public:
    // ---- Creation: autoreleased; the file forms add the sprite to the character. Null
    // when the picture cannot be loaded or the file name is empty ----
    static FxSkeletonSprite* create(const std::string& file, engine::SkeletonNode* skeleton);
    // rect in texture pixels, origin at the picture's top-left corner.
    static FxSkeletonSprite* create(const std::string& file, const engine::Rect& rect, engine::SkeletonNode* skeleton);
    // An empty sprite that belongs to no character.
    static FxSkeletonSprite* create();

    void update(float dt) override;
    // The whole picture; an empty name is reported as an invalid file name.
    virtual bool initWithFile(const std::string& file, engine::SkeletonNode* skeleton);
    virtual bool initWithFile(const std::string& file, const engine::Rect& rect, engine::SkeletonNode* skeleton);

    // ---- The bone to follow, from the next frame on ----
    void AttachBone(const std::string& boneName);
    void AttachBone(const std::string& boneName, float x, float y);
    void AttachBone(const std::string& boneName, float x, float y, float scaleX, float scaleY, float rotation);

    // Names the animations the caller wants to treat apart; an unknown name is reported
    // and kept all the same.
    void ExcludedAnimationInList(const std::string& name);
    const std::vector<std::string>& GetExcludedAnimations() const { return _excludedAnimations; }

    // ---- Plain fields ----
    int GetTrack() const { return _track; }
    void SetTrack(int track) { _track = track; }
    engine::SkeletonNode* getSkeletonNode() const { return _skeletonNode; }
    // The attached bone as the character has it now; null when there is none.
    engine::Bone* GetBone() const;
    const std::string& GetBoneName() const { return _boneName; }

    void CanUpdateScaling(bool on) { _followScaling = on; }
    void CanUpdateRotation(bool on) { _followRotation = on; }
    void CanUpdatePosition(bool on) { _followPosition = on; }
    bool GetAttachedScaling() const { return _followScaling; }
    bool GetAttachedRotation() const { return _followRotation; }
    bool GetAttachedPosition() const { return _followPosition; }

    float GetOffsetX() const { return _offsetX; }
    float GetOffsetY() const { return _offsetY; }
    float GetOffsetRotation() const { return _offsetRotation; }
    float GetOffsetScaleX() const { return _offsetScaleX; }
    float GetOffsetScaleY() const { return _offsetScaleY; }
    void SetOffsetPosition(float x, float y) {
        _offsetX = x;
        _offsetY = y;
    }
    void SetOffsetRotation(float degrees) { _offsetRotation = degrees; }
    void SetOffsetScaleX(float v) { _offsetScaleX = v; }
    void SetOffsetScaleY(float v) { _offsetScaleY = v; }

    void SetForcedVisibility(bool on) { _forcedVisibility = on; }
    bool GetForcedVisibility() const { return _forcedVisibility; }

private:
    bool initOnCharacter(const std::string& file, const engine::Rect* rect, engine::SkeletonNode* skeleton,
                         const char* nullFileMessage);

    int _track = 1; // the track the game plays its own animations on
    engine::SkeletonNode* _skeletonNode = nullptr;
    std::string _boneName;
    bool _attached = false;
    float _offsetX = 0, _offsetY = 0;
    float _offsetScaleX = 0, _offsetScaleY = 0;
    float _offsetRotation = 0;
    bool _followScaling = true;
    bool _followRotation = true;
    bool _followPosition = true;
    bool _forcedVisibility = false;
    std::vector<std::string> _excludedAnimations;
    bool _fromFile = false;
};
