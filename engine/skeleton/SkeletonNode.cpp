#include "engine/skeleton/SkeletonNode.h"

#include <cmath>
#include <new>

#include "engine/base/Log.h"

namespace engine {

namespace {
SkeletonNode::FileInitializer& fileInitializer() {
    static SkeletonNode::FileInitializer initializer;
    return initializer;
}
} // namespace

void SkeletonNode::setFileInitializer(FileInitializer initializer) { fileInitializer() = std::move(initializer); }

bool SkeletonNode::defaultFileInitializer(SkeletonNode& node, const std::string& json, const std::string& atlas,
                                          float scale) {
    std::unique_ptr<SkeletonData> data = loadSkeletonData(json, atlas, scale);
    if (!data) return false;
    return node.initWithData(data.release(), true);
}

SkeletonNode* SkeletonNode::createWithFile(const std::string& json, const std::string& atlas, float scale) {
    auto* node = new (std::nothrow) SkeletonNode();
    if (node && node->initWithJsonFile(json, atlas, scale)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SkeletonNode* SkeletonNode::createWithData(SkeletonData* data, bool ownsData) {
    auto* node = new (std::nothrow) SkeletonNode();
    if (node && node->initWithData(data, ownsData)) {
        node->autorelease();
        return node;
    }
    if (!node && ownsData) delete data;
    delete node;
    return nullptr;
}

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode() { dropData(); }

void SkeletonNode::dropData() {
    _state.reset();
    _skeleton.reset();
    if (_ownsData) delete _data;
    _data = nullptr;
    _ownsData = false;
}

bool SkeletonNode::init() {
    if (!Node::init()) return false;
    scheduleUpdate();
    return true;
}

bool SkeletonNode::initWithJsonFile(const std::string& json, const std::string& atlas, float scale) {
    if (!init()) return false;
    const FileInitializer& custom = fileInitializer();
    if (custom) custom(*this, json, atlas, scale);
    else defaultFileInitializer(*this, json, atlas, scale);
    return true;
}

bool SkeletonNode::initWithData(SkeletonData* data, bool ownsData) {
    if (!data) return false;
    if (!init()) {
        if (ownsData) delete data;
        return false;
    }
    if (data != _data) dropData();
    _data = data;
    _ownsData = ownsData;
    _skeleton = std::make_unique<Skeleton>(*data);
    _state = std::make_unique<AnimationState>(*data);
    return true;
}

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    if (!_state) {
        logError("Animation not found: %s", name.c_str());
        return nullptr;
    }
    return _state->setAnimation(track, name, loop);
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!_state) {
        logError("Animation not found: %s", name.c_str());
        return nullptr;
    }
    return _state->addAnimation(track, name, loop, delay);
}

TrackEntry* SkeletonNode::getCurrent(int track) const { return _state ? _state->getCurrent(track) : nullptr; }
void SkeletonNode::clearTrack(int track) {
    if (_state) _state->clearTrack(track);
}
void SkeletonNode::clearTracks() {
    if (_state) _state->clearTracks();
}

void SkeletonNode::setToSetupPose() {
    if (_skeleton) _skeleton->setToSetupPose();
}
void SkeletonNode::setBonesToSetupPose() {
    if (_skeleton) _skeleton->setBonesToSetupPose();
}
void SkeletonNode::setSlotsToSetupPose() {
    if (_skeleton) _skeleton->setSlotsToSetupPose();
}
Bone* SkeletonNode::findBone(const std::string& name) const { return _skeleton ? _skeleton->findBone(name) : nullptr; }
Slot* SkeletonNode::findSlot(const std::string& name) const { return _skeleton ? _skeleton->findSlot(name) : nullptr; }
void SkeletonNode::updateWorldTransform() {
    if (_skeleton) _skeleton->updateWorldTransform();
}

void SkeletonNode::update(float dt) {
    if (!_skeleton) return;
    float step = dt * _timeScale;
    if (std::isfinite(step) && step > 0) _state->update(step, *_skeleton);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
}

Rect SkeletonNode::getBoundingBox() const {
    if (!_skeleton) return Node::getBoundingBox();
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const AffineTransform& toParent = getNodeToParentTransform();
    for (const Slot& slot : _skeleton->getSlots()) {
        const RegionAttachment* att = slot.getAttachment();
        if (!att || slot.getColor().a <= 0) continue;
        Vec2 corners[4];
        Skeleton::attachmentCorners(slot, *att, corners);
        for (const Vec2& c : corners) {
            Vec2 p = toParent.apply(c);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    if (minX > maxX) return Node::getBoundingBox();
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void SkeletonNode::draw(Renderer*, const AffineTransform&) {
    // Drawing comes with the renderer's submission API.
}

} // namespace engine
