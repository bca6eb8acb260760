// The decoration level: nine pieces of the room, six looks each, changed from a picture
// panel; once every piece has been changed, the well-done layer and back to the main screen.
#pragma once

#include "room/LevelFrame.h"
#include "room/Room.h"

class ParticleSetup;

class DecorationView : public LevelFrame {
public:
    static constexpr int kPieces = 9;

    DecorationView() : LevelFrame(RoomLevel::Decoration) {}
    static engine::Scene* createScene();
    static DecorationView* create();
    bool init() override;

    // ---- What the level shows now (for hosts and tests); k runs from 1 to 9 ----
    const RoomSprites& getRoom() const { return _room; }
    engine::Sprite* getPanel() const { return _panel; }
    engine::Sprite* getButton(int k) const { return valid(k) ? _buttons[k] : nullptr; }
    int getVariant(int k) const { return valid(k) ? _variant[k] : 0; }
    bool isTouched(int k) const { return valid(k) && _touched[k] == 1; }
    bool isCompleted() const { return _completed == 1; }
    // The piece's design position where its burst goes off.
    static engine::Vec2 burstPosition(int k);

protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // The opening voice, and the button of the first piece not changed yet.
    Prompt currentPrompt() override;

private:
    static bool valid(int k) { return k >= 1 && k <= kPieces; }
    static DecorPiece pieceFor(int k) { return static_cast<DecorPiece>(k - 1); }
    ParticleSetup* particleFor(int k) const;
    // A touch on button k that is not bouncing: the piece takes its next look.
    void decorate(int k);
    bool everyPieceTouched() const;

    RoomSprites _room;
    engine::Sprite* _panel = nullptr;
    engine::Sprite* _buttons[kPieces + 1] = {};
    int _variant[kPieces + 1] = {};
    int _touched[kPieces + 1] = {};
    int _completed = 0;
};
