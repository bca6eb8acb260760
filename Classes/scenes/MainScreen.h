// The main screen: the title, two girls, the play button and the folding settings menu
// with the music switch, the voice switch and share.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {
class Event;
class SkeletonNode;
class Sprite;
class Touch;
} // namespace engine

class MainScreen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MainScreen* create();
    bool init() override;

    // Scheduled once, one second after creation, unless said otherwise.
    void showCustomPopup();
    void Start_Vocal();
    void EnabledKeyBack();
    // Every second: the girls queue a new idle motion.
    void randomAnimaton();
    // The title and play button answer taps again.
    void TitleEnable();
    // Leaves for the hidden-object level.
    void navigate();

    void Touch_Enable();
    void Touch_Disable();
    void Tap_Sound();
    // The idle wobbles of the switches and the play button's hop.
    void Effect();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    // The screen without its menu and play button, saved as "Image_Save.png" in the
    // writable directory; false (with a log line) when no picture could be made.
    bool saveSharePicture();

    // For tests and tools: the nodes the child taps.
    engine::Sprite* getTitle() const { return _title; }
    engine::Sprite* getPlayButton() const { return _playButton; }
    engine::Sprite* getPlayShadow() const { return _playShadow; }
    engine::Sprite* getMusicSwitch() const { return _musicSwitch; }
    engine::Sprite* getVoiceSwitch() const { return _voiceSwitch; }
    engine::Sprite* getShareButton() const { return _shareButton; }
    engine::Sprite* getSettingsButton() const { return _settingsButton; }
    engine::Sprite* getBackground() const { return _background; }
    engine::SkeletonNode* getGirl1() const { return _girl1; }
    engine::SkeletonNode* getGirl2() const { return _girl2; }
    bool isTitleBusy() const { return _titleBusy; }
    int getMenuOpen() const { return _menuOpen; }
    const engine::Vec2& getTouchPoint() const { return _touchPoint; }

private:
    void updateTouchPoint(engine::Touch* touch);
    void tapMusicSwitch();
    void tapGirl(engine::SkeletonNode* girl, int entry, float lock, const char* idle, const char* idleEB,
                 const char* voice);
    void foldOrUnfoldMenu();
    void share();
    void shareThroughGate();
    void tapVoiceSwitch();
    void tapPlay();
    void tapTitle();
    void onKeyReleased(int key);
    // Scale up by 0.1 design units and back, 0.5 s each way.
    void pulse(engine::Node* node);
    void drawRandomCharacters();
    // The sections of init(), in the order it calls them.
    void addBackgroundAndTitle();
    void addPlayButton();
    void addSwitchesAndButtons();
    void addGirls();
    void listenForTouches();

    engine::Sprite* _background = nullptr;
    engine::Sprite* _title = nullptr;
    engine::Sprite* _playButton = nullptr;
    engine::Sprite* _playShadow = nullptr;
    engine::Sprite* _musicSwitch = nullptr;
    engine::Sprite* _voiceSwitch = nullptr;
    engine::Sprite* _shareButton = nullptr;
    engine::Sprite* _settingsButton = nullptr;
    engine::SkeletonNode* _girl1 = nullptr;
    engine::SkeletonNode* _girl2 = nullptr;
    engine::Sprite* _girl1Shadow = nullptr;
    engine::Sprite* _girl2Shadow = nullptr;

    engine::Vec2 _touchPoint;
    bool _titleBusy = false;
    int _menuOpen = 0;
    // Entry 1 is girl 1's list of idle motions, entry 2 girl 2's.
    std::vector<std::string> _idleNames[13];
};
