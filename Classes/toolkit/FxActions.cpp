/*
 * Implements actions that do their work at one moment, so that a sound, picture, tag, z-order or
 * skeleton change can stand inside a sequence. Sound, picture and value changes act when the
 * action starts, and their updates are empty; the skeleton actions act in update. Skeleton
 * animations go on track 1, which leaves an "Idle" looping on track 0 in place beneath them.
 * Clones are built afresh from the stored settings, not from the state of a running action.
 */
#include "toolkit/FxActions.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

// ---- FxSoundAction -----------------------------------------------------------------------

FxSoundAction* FxSoundAction::create(const std::string& file, float duration, int loop) {
    return createWith<FxSoundAction>(&FxSoundAction::initWithDuration, file, duration, loop);
}

bool FxSoundAction::initWithDuration(const std::string& file, float duration, int loop) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _fileName = file;
    _soundId = 0;
    _loop = loop;
    return true;
}

void FxSoundAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Each start asks for a new sound and overwrites the id, so getID and stop refer to the latest
    // one.
    _soundId = AudioPlayer::getInstance()->playEffect(_fileName, _loop != 0, 1.0f, 0.0f, 1.0f);
}

void FxSoundAction::update(double) {}

void FxSoundAction::stop() {
    // This cuts off a sound that is longer than the action, and ends a looped one. The id is kept,
    // so getID still returns it afterwards.
    AudioPlayer::getInstance()->stopEffect(_soundId);
    ActionInterval::stop();
}

FxSoundAction* FxSoundAction::clone() const { return create(_fileName, static_cast<float>(_duration), _loop); }
// A sound has no backward form, so the reversed action plays it forwards as before.
FxSoundAction* FxSoundAction::reverse() const { return clone(); }

// ---- FxImageChange -----------------------------------------------------------------------

FxImageChange* FxImageChange::create(const std::string& file, float duration) {
    return createWith<FxImageChange>(&FxImageChange::initWithDuration, file, duration);
}

FxImageChange* FxImageChange::create(const std::string& file) {
    return createWith<FxImageChange>(&FxImageChange::initWithFile, file);
}

bool FxImageChange::initWithDuration(const std::string& file, float duration) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _fileName = file;
    return true;
}

bool FxImageChange::initWithFile(const std::string& file) { return initWithDuration(file, 0.0f); }

// The change itself runs beside this action on the same sprite: a wait as long as this
// action, then a one-frame animation of the new picture, which stays.
void FxImageChange::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    SpriteFrame* frame = SpriteFrame::create(_fileName);
    // Without a picture the sprite keeps the one it has, and this action still takes up its time
    // in the sequence.
    if (!frame || !target) return;
    Animation* animation = Animation::createWithSpriteFrames({frame}, 0.1f);
    // The target must be a sprite, since Animate sets frames on it. The wait runs on the target as
    // an action of its own, so stopping this action early does not cancel the change.
    target->runAction(Sequence::create(DelayTime::create(_duration), Animate::create(animation)));
}

void FxImageChange::update(double) {}

FxImageChange* FxImageChange::clone() const { return create(_fileName, static_cast<float>(_duration)); }

// ---- Tag and z-order changes -------------------------------------------------------------

bool FxValueChange::initWithValue(const unsigned int& value) {
    _value = value;
    // Zero length lets the change sit between two steps of a sequence without delaying the second.
    return ActionInterval::initWithDuration(0);
}

void FxValueChange::startWithTarget(Node* target) {
    // The base call comes first so that the action knows its target before the change is applied.
    ActionInterval::startWithTarget(target);
    if (target) apply(target);
}

namespace {
template <class T> T* createValueChange(const unsigned int& value) { return createWith<T>(&T::initWithValue, value); }
} // namespace

FxTagChange* FxTagChange::create(const unsigned int& value) { return createValueChange<FxTagChange>(value); }
void FxTagChange::apply(Node* target) const { target->setTag(static_cast<int>(_value)); }

FxZorderGlobal* FxZorderGlobal::create(const unsigned int& value) { return createValueChange<FxZorderGlobal>(value); }
// The unsigned value goes straight to float, so a -1 passed in arrives as about 4.29 billion, and
// a global order below zero cannot be expressed this way.
void FxZorderGlobal::apply(Node* target) const { target->setGlobalZOrder(static_cast<float>(_value)); }

FxZorderLocal* FxZorderLocal::create(const unsigned int& value) { return createValueChange<FxZorderLocal>(value); }
// Going through int brings a wrapped negative back: -1 is held as 4294967295 and comes out as -1
// again.
void FxZorderLocal::apply(Node* target) const { target->setLocalZOrder(static_cast<int>(_value)); }

// ---- Skeleton animations -----------------------------------------------------------------

bool FxTrackAnimation::initWithAniamtion(SkeletonNode* skeleton, const std::string& name, bool loop) {
    ActionInterval::initWithDuration(0);
    // A null skeleton is accepted here; the updates below test for it and then do nothing.
    _skeleton.reset(skeleton);
    _name = name;
    _loop = loop;
    return true;
}

FxAddAnimation* FxAddAnimation::create(SkeletonNode* skeleton, const std::string& name, bool loop) {
    return createWith<FxAddAnimation>(&FxAddAnimation::initWithAniamtion, skeleton, name, loop);
}

void FxAddAnimation::update(double) {
    // The animation is queued, so it follows whatever track 1 is already playing instead of
    // cutting it short.
    if (_skeleton) _skeleton->addAnimation(1, _name, _loop, 0.0f);
}

FxSetAnimation* FxSetAnimation::create(SkeletonNode* skeleton, const std::string& name, bool loop) {
    return createWith<FxSetAnimation>(&FxSetAnimation::initWithAniamtion, skeleton, name, loop);
}

void FxSetAnimation::update(double) {
    if (!_skeleton) return;
    // Bones and slots go back to their setup pose before the new animation replaces the old one.
    // Otherwise parts that the new one does not key would stay as the old one left them.
    _skeleton->setToSetupPose();
    _skeleton->setAnimation(1, _name, _loop);
}
