/*
 * Starts one-shot sounds, scale and move actions on nodes, and particle systems. The named sounds
 * all pass through playEffect, and the pulses are built by a shared helper or from the node's own
 * scale, then tagged so that they can be looked up. The node effects quietly do nothing when given
 * a null node.
 */
#include "toolkit/Feedback.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/base/Random.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {

// Hands back the same action with its own type, so that tagging fits inside a nested create call.
template <class A> A* tagged(A* action, int tag) {
    action->setTag(tag);
    return action;
}

// Up to 1.1 times the design scale and back, each half in the given time.
Sequence* pulse(double half) {
    // The scale is read when the action is built. With factors 2 and 1.5, s is 1.75 and the peak
    // 1.925; a later change of window size does not reach a running pulse.
    float s = designScale();
    return Sequence::create(ScaleTo::create(half, s * 1.1f), ScaleTo::create(half, s));
}

} // namespace

// ---- Sounds ------------------------------------------------------------------------------

unsigned playEffect(const std::string& file) {
    return AudioPlayer::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void TapSound() { playEffect("Other button.mp3"); }
void TapButtonSound() { playEffect("Tap button.mp3"); }
void PopupOpenSound() { playEffect("window pop up open.mp3"); }
void PopupCloseSound() { playEffect("window pop up close.mp3"); }
void PutSound() { playEffect("put sound.mp3"); }
void ToolEntrySound() { playEffect("tool entry.mp3"); }

void PlaySparkle() {
    static const char* const kSparkles[4] = {"Sparkle 2.mp3", "Sparkle 3.mp3", "Sparkle 4.mp3", "Sparkle 5.mp3"};
    // The remainder runs from 0 to 3 and has to match the array's length, so adding a sound means
    // changing both fours.
    playEffect(kSparkles[engine::arc4random() % 4]);
}

// ---- Node effects ------------------------------------------------------------------------

void TapEffect(Node* node) {
    if (!node) return;
    node->runAction(EaseBackOut::create(tagged(pulse(0.2), kTapEffectTag)));
}

void ScaleInOutEffect(Node* node) {
    if (!node) return;
    node->runAction(tagged(RepeatForever::create(pulse(0.5)), kScaleInOutTag));
}

void ScaleInOutEffectOnce(Node* node) {
    if (!node) return;
    node->runAction(tagged(pulse(0.2), kScaleInOutTag));
}

void ScaleInOutEffect(Node* node, float delay) {
    if (!node || node->getActionByTag(kScaleInOutTag)) return;
    // Taken at the call, not after the delay: a scale set while the delay runs is overridden once
    // the pulse begins.
    float sx = node->getScaleX(), sy = node->getScaleY();
    auto* around = tagged(Sequence::create(ScaleTo::create(0.5, sx + 0.1f, sy + 0.1f), ScaleTo::create(0.5, sx, sy)),
                          kScaleInOutTag);
    // A sequence needs parts of finite length, so the largest 32-bit count stands in for endless:
    // at one second a round it lasts over 136 years.
    node->runAction(Sequence::create(DelayTime::create(delay), Repeat::create(around, 4294967295u)));
}

void JellyEffect_three(Node* node, unsigned times) {
    if (!node) return;
    float sx = node->getScaleX(), sy = node->getScaleY();
    // The tenth is added, not multiplied: from scale 1 the node goes to (1.1, 0.9), then (0.9,
    // 1.1), then back to exactly 1, so repeats do not drift.
    auto* wobble = Sequence::create(ScaleTo::create(0.2, sx + 0.1f, sy - 0.1f),
                                    ScaleTo::create(0.2, sx - 0.1f, sy + 0.1f), ScaleTo::create(0.2, sx, sy));
    node->runAction(Repeat::create(wobble, times));
}

void MoveToPositionEffect(Node* node, const Vec2& position, float delay) {
    if (!node) return;
    auto* move = tagged(EaseBackOut::create(MoveTo::create(1.0, position)), kMoveEffectTag);
    node->runAction(Sequence::create(DelayTime::create(delay), move));
}

void ToolBackToPositionEffect(Node* tool, Node* object, const Vec2& position, float delay) {
    if (!tool || !object) return;
    auto* glide = tagged(EaseSineOut::create(MoveTo::create(1.0, position)), kMoveEffectTag);
    tool->runAction(Sequence::create(DelayTime::create(delay), glide, Place::create(Vec2(200000, 200000))));
    // The 1.0 is the length of the glide above, and the two must change together. With a delay of
    // 0.5 both the jump and the reappearance come at 1.5 seconds.
    object->runAction(Sequence::create(DelayTime::create(delay + 1.0), Show::create()));
}

ParticleSystemQuad* AddParticle(Node* parent, const std::string& plistFile, const Vec2& position, bool stopAtOnce,
                                bool autoRemove, int z) {
    if (!parent) return nullptr;
    ParticleSystemQuad* system = ParticleSystemQuad::create(plistFile);
    if (!system) return nullptr;
    system->setPosition(position);
    parent->addChild(system, z);
    // Set before the stop below, so that a system stopped at once already knows whether to remove
    // itself when its last particle dies.
    system->setAutoRemoveOnFinish(autoRemove);
    if (stopAtOnce) system->stopSystem();
    return system;
}
