/*
 * Turns skeleton data into an animated character: a load or a caller's pointer ends in
 * initWithData, which builds a pose and a set of tracks on that data. Each update moves the tracks
 * on, writes them into the pose and recomputes the bones' world transforms; draw and
 * getBoundingBox then read the slots of that pose. Pose, tracks and data come and go together, so
 * a check of one stands for the others, and a node without them ignores these calls or answers
 * null. Page textures are looked up while drawing and remembered until the data is dropped.
 */
#include "engine/skeleton/SkeletonNode.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Built on first use, so it can be set even from another source file's static initialiser. It
// starts as an empty function, which initWithJsonFile takes to mean the default load.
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
    // Ownership leaves the unique_ptr here: initWithData deletes data it was told to own when it
    // fails, so nothing leaks on either path.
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
    // Only when the allocation failed is the data still to be freed here. Once initWithData has
    // run, it has already deleted owned data on failure, and a second delete would be a double
    // free.
    if (!node && ownsData) delete data;
    delete node;
    return nullptr;
}

SkeletonNode::SkeletonNode() = default;

SkeletonNode::~SkeletonNode() { dropData(); }

// Pose and tracks were built on the data, so they go before it. The texture list is keyed by page
// addresses and must be emptied too: a page of later data could land at an old address and be
// given the wrong texture.
void SkeletonNode::dropData() {
    _pageTextures.clear();
    _state.reset();
    _skeleton.reset();
    _ownedData.reset();
    _data = nullptr;
}

bool SkeletonNode::init() {
    if (!Node::init()) return false;
    scheduleUpdate();
    return true;
}

bool SkeletonNode::initWithJsonFile(const std::string& json, const std::string& atlas, float scale) {
    if (!init()) return false;
    // Set before the initialiser runs, so that getJsonFile already answers with this name inside
    // it.
    _jsonFile = json;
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
    // Given the data it already holds, the node must not drop it: owned data would be freed just
    // before being used below. Then only the pose and tracks are made anew, and the page textures
    // stay.
    if (data != _data) dropData();
    _data = data;
    // Given again the data it holds, the node owns it from now on only when told so.
    if (!ownsData) (void)_ownedData.release();
    else if (_ownedData.get() != data) _ownedData.reset(data);
    _skeleton = std::make_unique<Skeleton>(*data);
    _state = std::make_unique<AnimationState>(*data);
    return true;
}

// A node without data is one whose files could not be read: that load said so already.
TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    if (!_state) return nullptr;
    return _state->setAnimation(track, name, loop);
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!_state) return nullptr;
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
    // A paused, negative or non-finite step leaves the tracks where they are, but the pose is
    // still applied and recomputed below. For example, dt 0.02 at time scale 0.5 advances by 0.01,
    // and at scale 0 by nothing.
    if (std::isfinite(step) && step > 0) _state->update(step, *_skeleton);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
}

Rect SkeletonNode::getBoundingBox() const {
    if (!_skeleton) return Node::getBoundingBox();
    // Starts inside out, so the first corner sets all four limits. If no slot is visible, minX
    // stays above maxX, which is how the empty case is told apart below.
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

// A failed load is remembered as a null texture, so it is not tried again on each frame, only
// after the data has been dropped.
Texture2D* SkeletonNode::pageTexture(const AtlasPage* page) {
    for (const PageTexture& p : _pageTextures)
        if (p.page == page) return p.texture.get();
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(page->path);
    _pageTextures.push_back({page, RefPtr<Texture2D>(t)});
    return t;
}

void SkeletonNode::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !_skeleton) return;
    const Color3B& tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.f;
    std::vector<V2F_C4B_T2F_Quad> quads;
    Texture2D* batchTexture = nullptr;
    // Reads the blend mode from batchTexture, so it must run before that changes. Slot order is
    // kept, and only neighbours on one texture share a call: textures A, A, B, A make three calls,
    // of 2, 1 and 1 quads. A skipped slot does not split a batch.
    auto flush = [&] {
        if (quads.empty()) return;
        BlendFunc blend =
            batchTexture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        renderer->addQuads(batchTexture, blend, _globalZOrder, world, quads.data(), quads.size());
        quads.clear();
    };
    for (const Slot& slot : _skeleton->getSlots()) {
        const RegionAttachment* att = slot.getAttachment();
        const Color4F& sc = slot.getColor();
        if (!att || !att->page || sc.a <= 0) continue;
        Texture2D* texture = pageTexture(att->page);
        if (!texture || texture->getName() == 0) continue;
        if (texture != batchTexture) {
            flush();
            batchTexture = texture;
        }
        auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        float a = std::clamp(sc.a * opacity, 0.f, 1.f);
        float r = sc.r * tint.r / 255.f, g = sc.g * tint.g / 255.f, b = sc.b * tint.b / 255.f;
        // Must agree with the blend mode chosen in flush. White at alpha 0.5 becomes 128 in all
        // four channels for a premultiplied texture; otherwise the colour stays 255 and only alpha
        // is 128.
        if (texture->hasPremultipliedAlpha()) r *= a, g *= a, b *= a;
        Color4B c(channel(r), channel(g), channel(b), channel(a));

        // Region corners in the page, as fractions with (0, 0) at its top-left.
        const AtlasRegion& reg = *att->region;
        float pw = static_cast<float>(texture->getPixelsWide()), ph = static_cast<float>(texture->getPixelsHigh());
        // Width and height are taken as the region lies in the page, turned or not. In a 256 by
        // 128 page, a region at (64, 32) of 32 by 64 gives u 0.25 to 0.375 and v 0.25 to 0.75.
        float u0 = reg.x / pw, u1 = (reg.x + reg.width) / pw;
        float v0 = reg.y / ph, v1 = (reg.y + reg.height) / ph;
        Vec2 corners[4]; // the picture's bottom-left, bottom-right, top-right, top-left
        Skeleton::attachmentCorners(slot, *att, corners);
        V2F_C4B_T2F_Quad q;
        if (reg.rotate) {
            // Turned clockwise for packing: the picture's left edge runs along the top.
            q.bl = {corners[0], c, u0, v0};
            q.br = {corners[1], c, u0, v1};
            q.tr = {corners[2], c, u1, v1};
            q.tl = {corners[3], c, u1, v0};
        } else {
            // v grows downwards in the page, so the picture's bottom corners take the larger
            // value, v1.
            q.bl = {corners[0], c, u0, v1};
            q.br = {corners[1], c, u1, v1};
            q.tr = {corners[2], c, u1, v0};
            q.tl = {corners[3], c, u0, v0};
        }
        quads.push_back(q);
    }
    // The last batch has no texture change after it to send it.
    flush();
}

} // namespace engine
