// The scene change of the main flow: a picture closes in over the leaving scene from 17
// times its size to its own size, the scenes swap, and it opens out again.
#pragma once

#include "engine/scene/Transition.h"

class TransitionRoundFade : public engine::TransitionScene {
public:
    static constexpr const char* kPicture = "FxTransitionRoundFade.png";
    static constexpr float kLargeScale = 17.0f;
    static constexpr int kPictureTag = static_cast<int>(0xFADEFADEu);
    static constexpr int kPictureZ = 2;

    static TransitionRoundFade* create(float duration, engine::Scene* scene);
    static TransitionRoundFade* create(float duration, engine::Scene* scene, const engine::Color3B& color);
    bool initWithDuration(float duration, engine::Scene* scene, const engine::Color3B& color);

    void onEnter() override;
    void onExit() override;

    // Kept for callers; the picture is drawn in its own colours.
    const engine::Color4B& getColor() const { return _color; }

private:
    engine::Color4B _color{0, 0, 0, 0};
};
