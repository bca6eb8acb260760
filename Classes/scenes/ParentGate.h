// The parent gate of kiosk mode: what stands between a small child and a way out (leaving
// a level by the back key, sharing a picture, ending the game). It covers the running
// scene, takes every touch, and opens for a gesture a toddler does not make by chance and
// a grown-up learns from its one line: hold the top-left and the bottom-right corner for
// three seconds while a ring fills in each. With a mouse the two are held one after the
// other: a full ring stays full for five seconds after the finger lifts. Any other finger
// on the screen empties both rings. With no ring filling it closes by itself after ten
// seconds, and nothing happens.
//
// The gate is a child of the scene it covers and ends with it. Engine thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/scene/Scene.h"

namespace engine {
class Label;
class Sprite;
class Touch;
} // namespace engine

class ParentGate : public engine::Layer {
public:
    enum class Purpose { LeaveLevel, Share, LeaveGame };
    // Seconds a corner is held to fill its ring; seconds a full ring waits for the other;
    // seconds without a filling ring before the gate closes by itself.
    static constexpr float kHold = 3.f;
    static constexpr float kKeepFull = 5.f;
    static constexpr float kGiveUp = 10.f;
    // The side of each corner's square, design units.
    static constexpr float kCorner = 120.f;
    static constexpr int kZ = 100000;
    // The line on the gate.
    static const char* const kLine;

    // Opens a gate over the running scene; passed runs once, when the gesture is made.
    // While a gate is open there, a new ask changes nothing and returns null (so does
    // one with no running scene).
    static ParentGate* ask(Purpose purpose, std::function<void()> passed);
    // The open gate over the running scene, or null.
    static ParentGate* current();
    // Gates opened and gates passed in this process, and back to 0 (tests).
    static uint64_t timesShown();
    static uint64_t timesPassed();
    static void resetCounts();

    Purpose purpose() const { return _purpose; }
    // 0 .. 1: how full corner c's ring is (0 top-left, 1 bottom-right).
    float progress(int c) const { return _held[c] / kHold; }
    // Corner c's square in design units.
    static engine::Rect cornerRect(int c);

    static ParentGate* create();
    bool init() override;

private:
    void tick(float dt);
    void close();
    static int cornerAt(const engine::Vec2& p);

    Purpose _purpose = Purpose::LeaveLevel;
    std::function<void()> _passed;
    // Fingers down since the gate opened, by touch id: the corner each began in and has
    // not left (-1: another finger).
    std::map<int, int> _fingers;
    float _held[2] = {0.f, 0.f};
    float _fullFor[2] = {0.f, 0.f};
    float _idle = 0.f;
    bool _done = false;
    engine::Sprite* _fills[2] = {};
    float _fillScale = 1.f;
};
