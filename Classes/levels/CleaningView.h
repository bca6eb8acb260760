// The cleaning level: rubbish into the dustbin, the carpet swept, the window sprayed and
// wiped, the spider webs dusted off and the balloons popped, in that order, then the
// well-done layer.
//
// Tasks are numbered 1 to 6 in the order of play; the tool of task n is number n (task 6
// has none). The four scrub tasks (2 to 5) paint their dirt into one canvas the size of
// the window and erase it with a spinning brush along the finger's strokes; small
// checkpoint squares over the dirt tell when a task is done.
#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "room/LevelFrame.h"
#include "room/Room.h"

namespace engine {
class Label;
class ParticleSystem;
class RenderTexture;
} // namespace engine

class ParticleSetup;

class CleaningView : public LevelFrame {
public:
    CleaningView() : LevelFrame(RoomLevel::Cleaning) {}
    ~CleaningView() override;

    enum Task { kNoTask = 0, kRubbish = 1, kCarpet, kSpray, kWipe, kWebs, kBalloons };
    static constexpr int kTaskCount = 6;

    static engine::Scene* createScene();
    static CleaningView* create();
    bool init() override;
    // Nothing happens per frame; never scheduled.
    void update(float dt) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // Speaks the first instruction (this level has no music of its own).
    void Start_Vocal() override;
    // The voice that gives task n's instruction: the start voice for the rubbish, then
    // the voice said when the task before it was done.
    static const char* instructionVoice(int task);

    // ---- What each task is made of ----
    // One task's instruction: the hint panel and its icon (the button that hands over the
    // tool; none for the balloons), the sentence panel with its labels, pictures and
    // talking character, and the tool drawn under the finger.
    struct TaskPanel {
        engine::Sprite* hintPanel = nullptr;
        engine::Sprite* hintIcon = nullptr;
        engine::Sprite* textPanel = nullptr;
        engine::Label* labels[3] = {};
        engine::Sprite* textImages[3] = {};
        engine::SkeletonNode* character = nullptr;
        engine::Sprite* toolImage = nullptr;
    };

    // A scrub task's rules. Offsets are design units from the finger.
    struct ScrubRules {
        Task task;
        const char* sound;
        float soundGate;                       // seconds before a tool sound may start again
        engine::Vec2 imageOffset;              // the tool picture during a stroke
        engine::Vec2 tipOffset;                // the tool tip during a stroke
        engine::Vec2 brushOffset;              // each brush stamp
        const engine::Vec2* checkpointCorners; // lower-left corners, design units
        int checkpointCount;
    };
    // Tasks 2 to 5; any other number gives the broom's.
    static const ScrubRules& scrubRules(int task);
    static constexpr int kMaxCheckpoints = 18;
    static constexpr float kCheckpointSide = 5.f;

    // ---- State, for the tests and the hosts ----
    int currentTool() const { return _currentTool; }
    int heldRubbish() const { return _heldRubbish; }
    int binnedCount() const { return _binnedCount; }
    int balloonStage() const { return _balloonStage; }
    int poppedCount() const { return _poppedCount; }
    bool canvasReady() const { return _canvasReady; }
    bool checkpointHit(int j) const { return j >= 1 && j <= kMaxCheckpoints && _checkpointHit[j]; }
    unsigned voiceId() const { return _voiceId; }
    // The open task: the one whose hint icon stands at full size; 6 once the balloons are
    // open, 0 while a tool is held or between tasks.
    int openTask() const;

    const TaskPanel& panel(int task) const { return _panels[task]; }
    const RoomSprites& room() const { return _room; }
    const UntidySprites& untidy() const { return _untidy; }
    const engine::Vec2& rubbishHome(int k) const { return _rubbishHome[k]; }
    engine::Sprite* carpetDust() const { return _carpetDust; }
    engine::Sprite* windowDust() const { return _windowDust; }
    engine::Sprite* windowCopy() const { return _windowCopy; }
    engine::Sprite* windowDustCopy() const { return _windowDustCopy; }
    engine::Sprite* foam() const { return _foam; }
    engine::Sprite* dustbinCover() const { return _dustbin.cover; }
    engine::Sprite* dustbinIndication() const { return _dustbin.indication; }
    engine::Sprite* toolTip() const { return _toolTip; }
    engine::Sprite* brush() const { return _brush; }
    engine::RenderTexture* canvas() const { return _canvas; }
    engine::ParticleSystem* sprayParticles() const { return _sprayParticles; }
    ParticleSetup* particleLayer() const { return _particleLayer; }
    // The latest panel character of each kind (the ones that talk at each hand-over).
    engine::SkeletonNode* talkingC1() const { return _talkers.c1; }
    engine::SkeletonNode* talkingC2() const { return _talkers.c2; }
    engine::SkeletonNode* talkingGirl3() const { return _talkers.girl3; }

protected:
    // The open task's instruction, and its tool's icon (a balloon still up for task 6).
    Prompt currentPrompt() override;
    // The instruction voice again, with the panel's girl talking; it is the level's
    // instruction voice from then on, cut by the next as the first one would be.
    void sayAgain(const char* voice) override;

private:
    // A tap on the girl beside the open task's instruction says it again, unless it is
    // still being said.
    void tapPanelGirl();
    void buildPanels();
    void buildPanel(int task);
    void keepLabelsBetweenPictures(TaskPanel& p, int parts);
    void makeCharacter(int task);

    bool isOtherFinger(const engine::Touch* touch) const;
    void pickUp(int task);
    void release();
    void handOver(int task);

    void moveHand();
    void stroke(engine::Touch* touch);
    void prepareCanvas(int task);
    // Draws the open task's dirt and every brush stamp since into the canvas again (after
    // the GL context was lost, the canvas comes back empty).
    void redrawCanvas();
    bool tipOnTarget(int task) const;
    void popBalloons();
    void pressMenu();
    void pressNext();

    // ---- The room and the mess ----
    RoomSprites _room;
    UntidySprites _untidy;
    engine::Vec2 _rubbishHome[17];
    engine::Sprite* _carpetDust = nullptr;
    engine::Sprite* _windowDust = nullptr;
    // Copies that exist only to be painted into the canvas for the window tasks.
    engine::Sprite* _windowCopy = nullptr;
    engine::Sprite* _windowDustCopy = nullptr;
    engine::Sprite* _foam = nullptr;
    struct Dustbin {
        engine::Sprite* back = nullptr;
        engine::Sprite* front = nullptr;
        engine::Sprite* cover = nullptr;
        engine::Sprite* indication = nullptr;
    } _dustbin;

    // ---- Tasks and tools ----
    TaskPanel _panels[kTaskCount + 1]; // 1 to 6
    struct Talkers {
        engine::SkeletonNode* c1 = nullptr;
        engine::SkeletonNode* c2 = nullptr;
        engine::SkeletonNode* girl3 = nullptr;
        engine::Sprite* shadow = nullptr;
    } _talkers;
    engine::Sprite* _toolTip = nullptr;
    engine::ParticleSystem* _sprayParticles = nullptr;
    int _currentTool = 0;
    int _heldRubbish = 0;
    int _toolTouch = 0; // the id of the finger that holds the tool
    int _binnedCount = 0;
    int _balloonStage = 0;
    int _poppedCount = 0;

    // ---- The cleaning canvas ----
    engine::RenderTexture* _canvas = nullptr;
    engine::Sprite* _brush = nullptr;
    engine::Vec2 _strokeFrom, _strokeTo;
    bool _canvasReady = false;
    // What the canvas holds, to draw it again: the dirt painted in, then the brush stamps
    // (where the brush stood and how far it had turned) that erased it.
    std::vector<engine::Sprite*> _paintedDirt;
    struct Stamp {
        engine::Vec2 at;
        float rotation;
    };
    std::vector<Stamp> _stamps;
    bool _checkpointHit[kMaxCheckpoints + 1] = {};
    // The scrub tasks' checkpoints as rectangles in the layer's space, by task.
    std::vector<engine::Rect> _checkpoints[kTaskCount + 1];

    ParticleSetup* _particleLayer = nullptr;
    // The instruction voice now playing, so that the next one (or the menu) can stop it.
    unsigned _voiceId = 0;
};
