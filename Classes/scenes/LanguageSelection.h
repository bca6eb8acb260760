// The language chooser: eleven language buttons and a close button on a framed panel,
// opened over the main screen.
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"

namespace engine {
class Event;
class Menu;
class MenuItemImage;
class Ref;
class Touch;
struct Acceleration;
} // namespace engine

// Every item calls Button_TouchMethod and is told apart by its tag: the language buttons
// 0 to 10, the panel 1000 (it only keeps taps on the panel from what lies below) and the
// close button 1001. A language button keeps the choice and brings back a fresh main
// screen; close takes the popup away.
class LanguageSelection : public engine::Layer {
public:
    static constexpr int kLanguageCount = 11;
    static constexpr int kPanelTag = 1000;
    static constexpr int kCloseTag = 1001;
    // The language index each button selects.
    static const int kLanguageOfButton[kLanguageCount];

    // A new main screen with the chooser open over it.
    static engine::Scene* createScene();
    static LanguageSelection* create();
    bool init() override;

    void Button_TouchMethod(engine::Ref* item);
    // Back to a new main screen through the round fade.
    void navigate();
    void OnAcceleration(engine::Acceleration* acceleration, engine::Event* event);

    engine::MenuItemImage* getPanelItem() const { return _panelItem; }
    engine::MenuItemImage* getCloseItem() const { return _closeItem; }
    engine::MenuItemImage* getLanguageItem(int button) const { return _languageItems[button]; }
    engine::Menu* getCloseMenu() const { return _closeMenu; }
    engine::Menu* getLanguageMenu(int button) const { return _languageMenus[button]; }

private:
    void buildPortrait();
    void buildLandscape();
    engine::MenuItemImage* makeItem(const char* file, int tag);
    engine::Menu* addMenu(engine::MenuItemImage* item, const engine::Vec2& position, int z = 0);
    void storeTouchPoint(engine::Touch* touch, engine::Event* event);

    engine::Size _winSize;
    float _fx = 1.f, _fy = 1.f;
    engine::MenuItemImage* _panelItem = nullptr;
    engine::Menu* _panelMenu = nullptr;
    engine::MenuItemImage* _closeItem = nullptr;
    engine::Menu* _closeMenu = nullptr;
    engine::MenuItemImage* _languageItems[kLanguageCount] = {};
    engine::Menu* _languageMenus[kLanguageCount] = {};
    engine::Vec2 _touchPoint;
};
