#include "FuzzTargets.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace brisella_fuzz {

namespace {
const char* kAtlas = R"(
hero.png
size: 16,16
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
head
  rotate: true
  xy: 8, 0
  size: 8, 4
hat
  xy: 0, 8
  size: 4, 4
)";

const engine::Atlas& fixedAtlas() {
    static std::unique_ptr<engine::Atlas> atlas = engine::Atlas::createFromText(kAtlas, "");
    if (!atlas) fail("skeleton", "the fixed atlas does not read");
    return *atlas;
}
} // namespace

// A JSON skeleton read against a small fixed atlas, then posed: every animation played
// on a skeleton made from the data for a second of frames.
bool skeleton(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::SkeletonJson json(&fixedAtlas());
    std::unique_ptr<engine::SkeletonData> skeletonData = json.readSkeletonData(text);
    if (!skeletonData) {
        // As the skeleton loader reports it.
        engine::logAssert(json.getError().empty() ? "Error reading skeleton data file." : json.getError().c_str());
        return false;
    }
    engine::Skeleton skeleton(*skeletonData);
    skeleton.updateWorldTransform();
    engine::AnimationState state(*skeletonData);
    for (const engine::SkeletonAnimation& animation : skeletonData->getAnimations()) {
        if (!state.setAnimation(0, animation.getName(), true)) fail("skeleton", "an animation read is not found");
        for (int frame = 0; frame < 60; ++frame) {
            state.update(1.f / 60, skeleton);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
        }
    }
    return true;
}

} // namespace brisella_fuzz
