// The frame the three levels share: how a level is created and entered, its menu and
// next buttons, the touch point, the input lock and the back key, the button and praise
// sounds, the level music and the slide-in panel, the three girls with their idle loops,
// and the well-done layer that ends a level.
//
// How a level uses it: derive from LevelFrame, naming the level in the constructor, and
// write init() as the level's creation steps around its own content:
//
//     if (!initLevel()) return false;                  // base layer, analytics, promotion
//     scheduleOnce(&LevelFrame::Start_Vocal, 1.0f);     // and Entry_Sound, if it has a panel
//     ... particle layers, room, the level's own objects; bottomPanel = its panel ...
//     createMenuButton(); createNextButton();          // the next button: hidden level only
//     scheduleOnce(&LevelFrame::EnabledKeyBack, 1.0f);
//     listenToTouches();
//     if (isIphone5) applyWideScreen(this, room);      // not the cleaning level
//
// Then override onTouchBegan/Moved/Ended: start each with updateTouchPoint(), test nodes
// with hits(), call tapGirls() once the well-done layer is up, leaveByMenu() for the menu
// button, and end a touch with logTouchPoint(). Create_Layer() raises the well-done layer
// in the level's form. Start_Vocal and Entry_Sound are virtual: the cleaning level speaks
// its first instruction instead.
//
// The helping hand (room/HelpingHand.h) watches the touches that listenToTouches()
// receives; startHelpingHand() at the end of init() turns it on when the player wants
// it, and the level says what to prompt with currentPrompt().
#pragma once

#include "engine/base/Types.h"
#include "engine/scene/Scene.h"
#include "room/HelpingHand.h"
#include "room/Room.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class Label;
class LayerColor;
class SkeletonNode;
class Sprite;
class Touch;
} // namespace engine

class LevelFrame : public engine::Layer {
public:
    // ---- The frame's callbacks: member functions without arguments, scheduled once ----
    // "Other button.mp3".
    void Tap_Sound();
    // One of seven praise voices at random.
    void Appreciation();
    // The engine's event dispatcher on or off: while off, no touch or key reaches any scene.
    void Touch_Enable();
    void Touch_Disable();
    // The level music (when the music switch is on) and the effects volume.
    virtual void Start_Vocal();
    // The level's opening voice, and the bottom panel slides in a second later.
    virtual void Entry_Sound();
    // From now on the back key (on release) leaves for the main screen.
    void EnabledKeyBack();
    // Idle routines of C1, C2 and Girl_3: a random "Happy", "Happy_EB" or "Idle", then
    // "Idle", and again after both have played.
    void Idleanimation();
    void Idleanimation1();
    void Idleanimation2();
    // The well-done layer: the room's colour layer springs open with the girls, the text
    // panel and the level's button. Once per scene; the hidden-object level has none.
    void Create_Layer();
    // To the main screen.
    void nav();

    // ---- What the level shows now (for hosts and tests) ----
    RoomLevel getLevel() const { return _level; }
    const engine::Vec2& getTouchPoint() const { return touchPoint; }
    engine::Sprite* getMenuButton() const { return menuButton; }
    engine::Sprite* getNextButton() const { return nextButton; }
    engine::Sprite* getBottomPanel() const { return bottomPanel; }
    engine::LayerColor* getPopupLayer() const { return popupLayer; }
    engine::Sprite* getPopupBackground() const { return popupBackground; }
    engine::Sprite* getPopupTextPanel() const { return popupTextPanel; }
    engine::Label* getPopupLabel() const { return popupLabel; }
    engine::Sprite* getPopupButton() const { return popupButton; }
    engine::SkeletonNode* getC1() const { return C1; }
    engine::SkeletonNode* getC2() const { return C2; }
    engine::SkeletonNode* getGirl_3() const { return Girl_3; }
    float getIdleDelay() const { return idleDelay; }
    bool isTouchLocked() const { return touchLock; }
    bool isLayerShown() const { return layerShown; }
    const HelpingHand& helpingHand() const { return _hand; }
    // The opening voice Entry_Sound chose (null before it ran, and in the cleaning level).
    const char* openingVoice() const { return _openingVoice; }
    // The level's name in records: "HiddenView", "CleaningView", "DecorationView".
    const char* levelName() const;

protected:
    explicit LevelFrame(RoomLevel level) : _level(level) {}

    // ---- Creation steps ----
    // The base layer, the analytics screen report and the promotion calls. False when
    // the base layer fails.
    bool initLevel();
    // "setting_menu.png" where this level has it; kept in menuButton.
    engine::Sprite* createMenuButton();
    // "setting_next.png" at scale 0 (the hidden-object level only); kept in nextButton.
    engine::Sprite* createNextButton();
    // One touch at a time, claimed on began, for this layer's handlers below. The helping
    // hand hears of each touch before the handler does.
    void listenToTouches();
    // The helping hand from now on, when hints are on (app/PlayOptions.h): a per-frame
    // check named "HelpingHand".
    void startHelpingHand();

    // ---- The helping hand's prompt ----
    // What to say again and what to pulse for a child who has gone quiet; nothing (both
    // null) when the level has nothing to prompt now (a tool held, the level done).
    struct Prompt {
        const char* voice = nullptr;
        engine::Node* node = nullptr;
    };
    virtual Prompt currentPrompt() { return {}; }
    // Says the instruction again (the cleaning level keeps it as its instruction voice).
    virtual void sayAgain(const char* voice);
    // Writes what the hand did to the process's record.
    void recordHint(const char* kind, const char* voice, const engine::Node* node) const;

    // ---- Touches ----
    // Default handlers: keep the touch point; the end also logs it.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // The touch's view location in this layer's space.
    void updateTouchPoint(engine::Touch* touch);
    // "Vec2(POSX*x,POSY*y)" with the raw coordinates.
    void logTouchPoint() const;
    // Whether the touch point lies on the node, a child of this layer or of one of its
    // panels (tested in the node's parent's space). A node at scale 0 has an empty box
    // and takes no touch, even exactly on its position.
    bool hits(engine::Node* node) const;

    // ---- Leaving ----
    // The menu button's way to the main screen, in this level's form (the cleaning level
    // stops its own voice first).
    void leaveByMenu();
    // A next button's way on: the tap sound, the button pressed from its design scale, input
    // off, then the round fade to the scene next makes.
    void leaveByNext(engine::Sprite* button, engine::Scene* (*next)());
    // Replaces the running scene with next through the round fade of one second.
    void changeScene(engine::Scene* next);

    // ---- The girls of the well-done layer ----
    // Each girl under the touch point plays "Tap" and her voice; her idle routine is asked
    // for after the tap (a pending run keeps its time).
    void tapGirls();

    // Non-owning; null until made.
    engine::Vec2 touchPoint;
    engine::Sprite* menuButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    // The panel that Entry_Sound slides in from below the screen.
    engine::Sprite* bottomPanel = nullptr;
    engine::LayerColor* popupLayer = nullptr;
    engine::Sprite* popupBackground = nullptr;
    engine::Sprite* popupTextPanel = nullptr;
    engine::Label* popupLabel = nullptr;
    engine::Sprite* popupButton = nullptr;
    engine::SkeletonNode* C1 = nullptr;
    engine::SkeletonNode* C2 = nullptr;
    engine::SkeletonNode* Girl_3 = nullptr;
    // Written by each idle routine for its own next run.
    float idleDelay = 0.f;
    // Decoration level: set when the ending starts; the menu button no longer answers.
    bool touchLock = false;
    // Cleaning level: the well-done layer is up.
    bool layerShown = false;
    HelpingHand _hand;

private:
    struct GirlRole;
    static const GirlRole kGirls[3];
    void runIdle(engine::SkeletonNode* girl, void (LevelFrame::*routine)());
    void onBackKey();
    // The back key's way out: to the main screen, pending callbacks and effects cut.
    void leaveByBackKey();
    void helpingHandTick(float dt);

    RoomLevel _level;
    engine::EventListenerKeyboard* _keyListener = nullptr;
    const char* _openingVoice = nullptr;
};
