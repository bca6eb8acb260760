/*
 * Steps a sprite through a list of frames as time passes. An Animation holds references to its
 * frames and supplies the delay and loop count. Animate takes its duration from them once, at
 * creation, then turns each progress value into a frame index and touches the sprite when that
 * index changes. The sprite's own frame is remembered at the start, so that stop() can put it
 * back.
 */
#include "engine/nodes/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"

namespace engine {

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->_delay = delayPerUnit;
    a->_loops = loops;
    return a;
}

Animation::~Animation() {
    for (SpriteFrame* f : _frames) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Each add takes its own reference, so a frame listed twice is retained twice and released
    // twice by the destructor.
    frame->retain();
    _frames.push_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& filename) { addSpriteFrame(SpriteFrame::create(filename)); }

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = createWith<Animate>(&Animate::initWithDuration, animation->getDuration());
    if (!a) return nullptr;
    animation->retain();
    a->_animation = animation;
    return a;
}

Animate::~Animate() {
    if (_animation) _animation->release();
    if (_original) _original->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_original) _original->release();
    _original = nullptr;
    if (auto* s = dynamic_cast<Sprite*>(target)) {
        _original = s->getSpriteFrame();
        if (_original) _original->retain();
    }
    // No frame has index -1, so the first update always sets a picture.
    _shown = -1;
}

void Animate::update(double t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    size_t loops = std::max(1u, _animation->getLoops());
    size_t total = frames.size() * loops;
    // With 4 frames and 2 loops total is 8: t = 0.6 gives 4.8, so step 4, which is frame 0 of the
    // second loop. At t = 1 the step would be 8, one past the end, and is pulled back to 7, the
    // last frame.
    size_t i = size_t(std::floor(std::clamp(t, 0.0, 1.0) * double(total)));
    if (i >= total) i = total - 1;
    int index = int(i % frames.size());
    if (index != _shown || t >= 1.0) {
        sprite->setSpriteFrame(frames[size_t(index)]);
        _shown = index;
    }
}

void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _original) {
        if (auto* s = dynamic_cast<Sprite*>(_target)) s->setSpriteFrame(_original);
    }
    ActionInterval::stop();
}

Animate* Animate::clone() const { return create(_animation); }

Action* Animate::reverse() const {
    // Frames A B C played twice become C B A twice, the exact mirror, so the loop count carries
    // over unchanged.
    std::vector<SpriteFrame*> frames(_animation->getFrames().rbegin(), _animation->getFrames().rend());
    Animation* a = Animation::createWithSpriteFrames(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    a->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(a);
}

} // namespace engine
