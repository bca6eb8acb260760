// Timers and per-frame updates, keyed by (target, key), on the engine clock.
//
// Time: the clock advances by the frame's step at the start of each tick. A timer or
// action started between ticks (from input, for example) counts from the previous tick,
// so a 1 s timer started by a touch fires on the 60th tick after it at 1/60 s a frame.
//
// Rule: a key has at most one pending run. Scheduling a key that is already pending
// changes nothing (its time stays); a callback that schedules its own key while it runs
// gets that next run.
#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/EngineClock.h"

namespace engine {

class Node;

class Scheduler final : public EngineClock {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    Scheduler();
    ~Scheduler() override;

    // Runs the callback after delay, then repeat more times every interval (REPEAT_FOREVER
    // for no end). A paused target's timers wait without counting time.
    void schedule(Callback callback, void* target, const std::string& key, float interval, unsigned repeat, float delay,
                  bool paused);
    void scheduleOnce(Callback callback, void* target, const std::string& key, float delay, bool paused) {
        schedule(std::move(callback), target, key, 0.f, 0, delay, paused);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    // Every timer of the target and its per-frame update.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // Calls node->update(dt) every tick, after the timers and the actions.
    void scheduleUpdate(Node* node, bool paused);
    void unscheduleUpdate(const void* target);

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // One tick in three steps, which the director's frame calls with the actions between
    // them: advance moves the clock on by dt and opens the tick, runTimers runs the timers
    // that are due, runUpdates runs the per-frame updates and closes the tick.
    void advance(float dt);
    void runTimers();
    void runUpdates(float dt);
    // The whole tick, for a scheduler with no actions around it.
    void update(float dt) {
        advance(dt);
        runTimers();
        runUpdates(dt);
    }
    // Seconds of engine time since the scheduler was made.
    double getTime() const { return _now; }

    // ---- The clock of the modules below the scene graph ----
    double now() const override { return _now; }
    void everyTick(Callback fn, void* owner, const std::string& key) override {
        schedule(std::move(fn), owner, key, 0.f, REPEAT_FOREVER, 0.f, false);
    }
    void cancelTick(const std::string& key, const void* owner) override { unschedule(key, owner); }
    uint64_t getTickCount() const { return _ticks; }
    size_t timerCount() const { return _timers.size(); }

    // ---- What is pending, for hosts that report on a run (a copy, in the order made) ----
    // due: the engine time of the next run; for a paused target, the time it still has
    // to wait once resumed. repeat: runs still to come after the next one.
    struct TimerInfo {
        const void* target = nullptr;
        std::string key;
        double due = 0;
        double interval = 0;
        unsigned repeat = 0;
        bool paused = false;
    };
    std::vector<TimerInfo> pendingTimers() const;

private:
    struct Timer {
        Callback callback;
        void* target = nullptr;
        std::string key;
        double interval = 0;
        unsigned repeat = 0;
        unsigned timesRun = 0;
        double due = 0;      // running time at which it next fires
        double elapsed = 0;  // running (unpaused) time since it was armed
        double lastTime = 0; // engine time when elapsed was last brought up to date
        bool running = false;
        bool rearmed = false;
        bool removed = false;
        // set while running when the callback asked for its own next run
        double rearmDelay = 0, rearmInterval = 0;
        unsigned rearmRepeat = 0;
        Callback rearmCallback;
    };
    Timer* find(const std::string& key, const void* target) const;
    // The timers as they are now, for a walk that may add or remove timers.
    std::vector<Timer*> snapshot() const;
    void erase(Timer* t);
    void cancel(Timer* t);

    double _now = 0;
    uint64_t _ticks = 0;
    std::vector<std::unique_ptr<Timer>> _timers; // in the order made
    std::unordered_set<const void*> _paused;
    std::vector<Node*> _updates;
    bool _inUpdate = false;
};

} // namespace engine
