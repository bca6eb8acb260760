/*
 * Loads a picture into a sprite, hangs it on a skeleton character and moves it with one named bone
 * in each update. Both file forms of create run through makeOnCharacter and initWithFile into
 * initOnCharacter, which stores the character and schedules update. AttachBone then supplies the
 * bone name that GetBone resolves for update, and the stored offsets are added on top.
 */
#include "toolkit/FxSkeletonSprite.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

namespace {
// Made, initialised and hung on its character; released again when it cannot start.
template <class Init> FxSkeletonSprite* makeOnCharacter(SkeletonNode* skeleton, Init init) {
    auto* sprite = new (std::nothrow) FxSkeletonSprite();
    if (!sprite || !init(*sprite)) {
        delete sprite;
        return nullptr;
    }
    // With a null skeleton nothing here gives the sprite a parent, so the caller must add or
    // retain it before the pool releases it.
    sprite->autorelease();
    if (skeleton) skeleton->addChild(sprite);
    return sprite;
}
} // namespace

FxSkeletonSprite* FxSkeletonSprite::create(const std::string& file, SkeletonNode* skeleton) {
    return makeOnCharacter(skeleton, [&](FxSkeletonSprite& s) { return s.initWithFile(file, skeleton); });
}

FxSkeletonSprite* FxSkeletonSprite::create(const std::string& file, const Rect& rect, SkeletonNode* skeleton) {
    return makeOnCharacter(skeleton, [&](FxSkeletonSprite& s) { return s.initWithFile(file, rect, skeleton); });
}

// Here _fromFile stays false, so update moves nothing until an initWithFile succeeds.
FxSkeletonSprite* FxSkeletonSprite::create() { return createAutoreleased<FxSkeletonSprite>(); }

bool FxSkeletonSprite::initWithFile(const std::string& file, SkeletonNode* skeleton) {
    return initOnCharacter(file, nullptr, skeleton, "Invalid filename for sprite");
}

bool FxSkeletonSprite::initWithFile(const std::string& file, const Rect& rect, SkeletonNode* skeleton) {
    return initOnCharacter(file, &rect, skeleton, "");
}

bool FxSkeletonSprite::initOnCharacter(const std::string& file, const Rect* rect, SkeletonNode* skeleton,
                                       const char* nullFileMessage) {
    if (file.empty()) {
        logAssert(nullFileMessage);
        return false;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(file);
    if (!texture) return false; // the loader has said why
    // A null rect takes the whole texture. The fields below are set only once this succeeds, so a
    // failed start leaves update idle.
    if (!initWithTexture(texture, rect ? *rect : Rect(Vec2::ZERO, texture->getContentSize()))) return false;
    _skeletonNode = skeleton;
    _fromFile = true;
    scheduleUpdate();
    return true;
}

Bone* FxSkeletonSprite::GetBone() const {
    if (!_attached || !_skeletonNode) return nullptr;
    return _skeletonNode->findBone(_boneName);
}

void FxSkeletonSprite::AttachBone(const std::string& boneName) {
    // Both fields are set before the check because GetBone reads them; the attachment stays even
    // when the bone is missing.
    _boneName = boneName;
    _attached = true;
    if (!GetBone()) logAssert("Argument must be non-NULL, Can not find Bone");
}

void FxSkeletonSprite::AttachBone(const std::string& boneName, float x, float y) {
    AttachBone(boneName);
    SetOffsetPosition(x, y);
}

void FxSkeletonSprite::AttachBone(const std::string& boneName, float x, float y, float scaleX, float scaleY,
                                  float rotation) {
    AttachBone(boneName);
    SetOffsetPosition(x, y);
    SetOffsetRotation(rotation);
    SetOffsetScaleX(scaleX);
    SetOffsetScaleY(scaleY);
}

void FxSkeletonSprite::ExcludedAnimationInList(const std::string& name) {
    const SkeletonData* data = _skeletonNode ? _skeletonNode->getSkeletonData() : nullptr;
    if (!data || !data->findAnimation(name)) logAssert("Invalid Animation Name");
    _excludedAnimations.push_back(name);
}

void FxSkeletonSprite::update(float dt) {
    Sprite::update(dt);
    // Off its character the node may be gone; on it, the parent keeps it alive.
    if (!_fromFile || !_attached || getParent() != _skeletonNode) return;
    const Bone* bone = GetBone();
    if (!bone) return;
    // Offsets add rather than multiply, so 0 keeps the bone's scale. With bone scales x 1, y 2 and
    // offsets x 0.5, y 0.25 the sprite gets 2 + 0.25 = 2.25 for x and 1 + 0.5 = 1.5 for y.
    if (_followScaling) setScale(bone->getWorldScaleY() + _offsetScaleY, bone->getWorldScaleX() + _offsetScaleX);
    // A bone at 30 degrees with an offset of 10 gives 10 - 30 = -20.
    if (_followRotation) setRotation(_offsetRotation - bone->getRotation());
    if (_followPosition) setPosition(bone->getWorldX() + _offsetX, bone->getWorldY() + _offsetY);
}
