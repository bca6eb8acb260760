// The helping hand: a level's prompt for a child who has stopped playing. After a quiet
// spell with no touch, the level's current instruction is said again once and the thing
// to touch next pulses gently; again after a longer spell, and then not again until the
// next touch. It never speaks over a sound, while input is off or while a scene change
// runs, so a child who keeps touching never meets it.
//
// A level owns one (LevelFrame does), tells it about every touch before looking at the
// touch itself, and asks due() each frame; what to say and what to pulse is the level's.
// Everything runs on the engine thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Node;
}

class HelpingHand {
public:
    // The first quiet spell, in seconds; each later one is twice the one before.
    static constexpr float kQuietSpell = 12.f;
    // Prompts in one quiet spell at most: at 12 s, 36 s and 84 s of quiet.
    static constexpr int kMaxPrompts = 3;
    // The pulse: this much larger and back, this many times, each way in kPulseHalf s.
    static constexpr float kPulseGrowth = 1.12f;
    static constexpr int kPulseTimes = 3;
    static constexpr float kPulseHalf = 0.45f;
    // The tag of the pulse action on its node.
    static constexpr int kPulseTag = 0x48494e54;

    // ---- What the helping hands of the process did, oldest first ----
    // kind: "quiet" (a prompt after a quiet spell), "girl" (a tap on a panel's girl said
    // the instruction again), "wrong" (the soft sound of a wrong tap). voice and node are
    // the sound's file and the pulsed node's picture ("" for none).
    struct Record {
        uint64_t frame;
        std::string scene, kind, voice, node;
    };
    // The last kHistoryKept records, and how many there were in all.
    static constexpr size_t kHistoryKept = 100;
    static const std::vector<Record>& history();
    static uint64_t historyCount();
    static void record(const std::string& scene, const std::string& kind, const std::string& voice,
                       const engine::Node* node);
    // Forgets them (tests).
    static void clearHistory();

    // ---- One level's hand ----
    // Turns the hand on from now: the quiet spell and the time since the last step forward
    // both start at 0.
    void start();
    bool isOn() const { return _on; }
    // Any touch event: the quiet spell starts again and a pulse still running stops, its
    // node back at the scale it had before.
    void touched();
    // A step forward in the level (a find): the time without one starts again.
    void progressed() { _sinceProgress = 0.f; }
    // Seconds of the current quiet spell, and since the last step forward.
    float quietFor() const { return _quiet; }
    float sinceProgress() const { return _sinceProgress; }
    // Moves the clocks on by dt seconds; true when a prompt is due (and stays due until
    // prompted() or touched()).
    bool advance(float dt);
    // The prompt was given: the next one waits for a longer spell.
    void prompted();
    // The node pulses kPulseTimes from its scale of now (null: nothing pulses).
    void pulse(engine::Node* node);
    engine::Node* pulsing() const { return _pulsing; }

private:
    bool _on = false;
    float _quiet = 0.f;
    float _sinceProgress = 0.f;
    float _nextAt = kQuietSpell;
    float _spell = kQuietSpell;
    int _prompts = 0;
    engine::Node* _pulsing = nullptr; // a node of the level: lives as long as the hand
    float _pulseFromX = 1.f, _pulseFromY = 1.f;
};
