// Frame animations: an Animation is a list of pictures with a delay per frame; Animate
// is the timed action that shows them on a sprite, one after the other. When it ends
// the last frame stays, unless restoreOriginalFrame is set.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Action.h"

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    // Autoreleased. delayPerUnit in seconds.
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned loops = 1);
    ~Animation() override;
    bool init() { return true; }

    void addSpriteFrame(SpriteFrame* frame);
    // Logs and adds nothing when the picture cannot be loaded.
    void addSpriteFrameWithFile(const std::string& filename);
    const std::vector<SpriteFrame*>& getFrames() const { return _frames; }

    void setDelayPerUnit(float seconds) { _delay = seconds; }
    float getDelayPerUnit() const { return _delay; }
    void setLoops(unsigned loops) { _loops = loops; }
    unsigned getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool restore) { _restore = restore; }
    bool getRestoreOriginalFrame() const { return _restore; }
    // Frames x delay x loops.
    float getDuration() const { return float(_frames.size()) * _delay * float(_loops); }

private:
    std::vector<SpriteFrame*> _frames;
    float _delay = 0.f;
    unsigned _loops = 1;
    bool _restore = false;
};

class Animate : public ActionInterval {
public:
    // Autoreleased; null for a null animation. The target must be a Sprite.
    static Animate* create(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Animate* clone() const override;
    Action* reverse() const override;
    Animation* getAnimation() const { return _animation; }

private:
    Animation* _animation = nullptr;
    SpriteFrame* _original = nullptr;
    int _shown = -1;
};

} // namespace engine
