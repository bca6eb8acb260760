// The splash screen: the title picture and a play button that leads to the main screen.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace engine {
class Event;
class Sprite;
class Touch;
} // namespace engine

// Landscape and square windows get the landscape picture, portrait windows the portrait
// one. Only the end of a touch on the play button counts; the back key does nothing.
class SplashActivity : public engine::Layer {
public:
    static engine::Scene* createScene();
    static SplashActivity* create();
    bool init() override;

    void EnabledKeyBack();

    engine::Sprite* getBackground() const { return _background; }
    engine::Sprite* getPlayButton() const { return _playButton; }

private:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void storeTouchPoint(engine::Touch* touch);

    engine::Size _winSize;
    engine::Sprite* _background = nullptr;
    engine::Sprite* _playButton = nullptr;
    engine::Vec2 _touchPoint;
    float _fx = 1.f, _fy = 1.f;
};
