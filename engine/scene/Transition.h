// Scene transitions: a scene that shows the outgoing and the incoming scene while it
// runs, then hands the window to the incoming one. Input is off from the start of a
// transition to its end, whatever the scenes did with it meanwhile.
#pragma once

#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(double duration, Scene* incoming);
    bool initWithDuration(double duration, Scene* incoming);
    ~TransitionScene() override;

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    double getDuration() const { return _duration; }

    // Outgoing scene hidden, incoming scene shown.
    void hideOutShowIn();
    // The incoming scene becomes the running scene (at the next frame) and the
    // transition goes away.
    void finish();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    // The two scenes, bottom first (the incoming one on top once swapped).
    std::vector<Scene*> scenesInDrawOrder() const;

public:
    TransitionScene() = default;

protected:
    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    double _duration = 0;
    bool _inSceneOnTop = true;
    bool _finished = false;

private:
    friend class Director;
    // Set by the director when the incoming scene takes the window; a transition that
    // ends otherwise (another scene change cut it short) ends its incoming scene too.
    bool _handedOver = false;
};

} // namespace engine
