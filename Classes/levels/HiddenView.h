// The hidden-object level: seven objects in the untidy room, shown as silhouettes in the
// panel at the bottom. A touch on an object sends it to its slot, which turns to colour;
// once all seven are found, a big burst, a voice, and the pulsing next button to the
// cleaning level.
#pragma once

#include "room/LevelFrame.h"
#include "room/Room.h"

class ParticleSetup;

// From the frame (room/LevelFrame.h) it has Start_Vocal, Entry_Sound, EnabledKeyBack,
// Touch_Enable, Touch_Disable, Tap_Sound and Appreciation, the menu and next buttons and
// the back key.
class HiddenView : public LevelFrame {
public:
    static constexpr int kObjectCount = 7;

    static engine::Scene* createScene();
    static HiddenView* create();
    HiddenView() : LevelFrame(RoomLevel::Hidden) {}
    bool init() override;

    // ---- What the level shows now (for hosts and tests) ----
    // Objects and slots 1 to 7.
    engine::Sprite* getObject(int k) const { return valid(k) ? _objects[k] : nullptr; }
    engine::Sprite* getSlot(int k) const { return valid(k) ? _slots[k] : nullptr; }
    engine::Sprite* getPanel() const { return bottomPanel; }
    ParticleSetup* getParticles() const { return _particles; }
    // 0 to 7 while searching; 8 once the level is done.
    int getFoundCount() const { return _foundCount; }
    const RoomSprites& getRoom() const { return _room; }
    const UntidySprites& getUntidySet() const { return _untidy; }

    // The helping hand's soft sound for a tap on nothing, once the child has gone a quiet
    // spell without a find.
    static constexpr const char* kWrongTapSound = "not this one.mp3";

protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // The opening voice, and the slot of the first object not found yet.
    Prompt currentPrompt() override;

private:
    static bool valid(int k) { return k >= 1 && k <= kObjectCount; }
    void find(int k);
    void complete();
    void wrongTap();

    ParticleSetup* _particles = nullptr;
    int _foundCount = 0;
    bool _found[kObjectCount + 1] = {};
    unsigned _wrongTapId = 0;
    engine::Sprite* _objects[kObjectCount + 1] = {};
    engine::Sprite* _slots[kObjectCount + 1] = {};
    RoomSprites _room;
    UntidySprites _untidy;
};
