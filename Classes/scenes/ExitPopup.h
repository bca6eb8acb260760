// The quit and start-over popup: a question and two buttons over a dimmed backdrop, with
// room made for the small ad whenever the Java side has one.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class Label;
class Sprite;
class Touch;
} // namespace engine

// Landscape windows (and square ones) ask whether to quit, portrait windows whether to
// start over. Every frame, until a button is touched, the panel and the buttons move to
// make room for the small ad or close up when it is gone. "EP_YES.png" (the right
// button) opens a new popup scene; "EP_NO.png" (the left button) closes the popup. A
// button that is pulsing ignores touches; the popup swallows every touch.
class ExitPopup : public engine::Layer {
public:
    static engine::Scene* createScene();
    static ExitPopup* create();
    bool init() override;

    void createExitPopup();
    void createExitPopup_LandScape();
    void Touch_Enable();
    void Touch_Disable();
    void EnableKeyBack();
    void DisableKeyBack();
    void Tap_Sound();
    void Entry_Sound();
    void Start_Vocal();
    // Follows the small ad: shown and made room for while loaded, hidden otherwise.
    void update(float dt) override;

    bool isLandscape() const { return _landscape; }
    engine::Layer* getContentLayer() const { return _content; }
    engine::Sprite* getBackdrop() const { return _backdrop; }
    engine::Sprite* getPanel() const { return _panel; }
    engine::Label* getQuestion() const { return _question; }
    engine::Sprite* getLeftButton() const { return _left; }
    engine::Sprite* getRightButton() const { return _right; }
    engine::EventListenerKeyboard* getKeyListener() const { return _keys; }

private:
    void buildLayout(const char* question, const engine::Vec2& panelHome, float panelScaleY, float questionDrop,
                     const engine::Vec2& leftHome, const engine::Vec2& rightHome);
    void arrangeForAd();
    void placeForAd(bool loaded);
    void pulse(engine::Sprite* button, void (ExitPopup::*step)());
    void confirm();
    void cancel();
    bool onTouchBegan(engine::Touch* touch);
    void storeTouchPoint(engine::Touch* touch);

    bool _landscape = true;
    engine::Layer* _content = nullptr;
    engine::EventListenerKeyboard* _keys = nullptr;
    engine::Sprite* _backdrop = nullptr;
    engine::Sprite* _panel = nullptr;
    engine::Label* _question = nullptr;
    engine::Sprite* _left = nullptr;
    engine::Sprite* _right = nullptr;
    engine::Vec2 _panelHome, _leftHome, _rightHome;
    engine::Vec2 _touchPoint;
};
