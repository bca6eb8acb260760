/*
 * Keeps timers and per-frame node updates on one clock and runs them in a tick of three steps:
 * advance opens it, runTimers fires what is due, runUpdates calls the nodes and closes it.
 * Callbacks may add or remove entries at will, so the walks go over copies. While the tick is
 * open, removal only marks a timer or nulls an update slot, and the memory is given back when the
 * tick closes. Pausing is kept per target and holds back both its timers and its update.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {
namespace {
// Summed frame steps can end a hair short of the due time. Without this slack such a timer would
// fire a whole frame late.
constexpr double kEpsilon = 1e-6;
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

std::vector<Scheduler::Timer*> Scheduler::snapshot() const {
    // The raw pointers stay good for a whole tick because timers are only marked as removed until
    // it closes.
    std::vector<Timer*> all;
    all.reserve(_timers.size());
    for (const auto& t : _timers) all.push_back(t.get());
    return all;
}

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    for (const auto& t : _timers)
        if (!t->removed && t->target == target && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(Callback callback, void* target, const std::string& key, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (Timer* existing = find(key, target)) {
        // Only the first request made during the run is kept. It waits in the rearm fields,
        // because the callback's own timer is still in use until it returns.
        if (existing->running && !existing->rearmed) {
            existing->rearmed = true;
            existing->rearmDelay = delay;
            existing->rearmInterval = interval;
            existing->rearmRepeat = repeat;
            existing->rearmCallback = std::move(callback);
        }
        return;
    }
    auto t = std::make_unique<Timer>();
    t->callback = std::move(callback);
    t->target = target;
    t->key = key;
    t->interval = std::max(0.f, interval);
    t->repeat = repeat;
    t->due = std::max(0.f, delay);
    t->lastTime = _now;
    _timers.push_back(std::move(t));
    // The pause covers the whole target, including its other timers and its update. Passing false
    // does not resume a target that is already paused.
    if (paused) _paused.insert(target);
}

void Scheduler::erase(Timer* t) {
    t->removed = true;
    t->callback = nullptr;
    t->rearmCallback = nullptr;
    // During a tick runTimers may still hold this pointer, so the timer stays allocated, marked
    // and without its callback, until runUpdates drops it.
    if (!_inUpdate) {
        std::erase_if(_timers, [t](const std::unique_ptr<Timer>& own) { return own.get() == t; });
    }
}

// A timer whose callback is running now ends when the callback returns.
void Scheduler::cancel(Timer* t) {
    if (t->running) {
        // This also withdraws a next run that the same callback asked for earlier. As find skips
        // removed timers, scheduling the key again after this makes a new timer.
        t->rearmed = false;
        t->rearmCallback = nullptr;
        t->removed = true;
        return;
    }
    erase(t);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = find(key, target)) cancel(t);
}

// A timer counts as scheduled while its own callback runs, even on its last run, unless that
// callback cancels it.
bool Scheduler::isScheduled(const std::string& key, const void* target) const { return find(key, target) != nullptr; }

void Scheduler::unscheduleAllForTarget(const void* target) {
    // Collected first because cancel can erase from _timers, which would break a loop running over
    // it.
    std::vector<Timer*> doomed;
    for (const auto& t : _timers)
        if (!t->removed && t->target == target) doomed.push_back(t.get());
    for (Timer* t : doomed) cancel(t);
    unscheduleUpdate(target);
    // Nothing of the target is left to hold back; a node made later at the same address
    // must not start out paused.
    _paused.erase(target);
}

void Scheduler::unscheduleAll() {
    for (Timer* t : snapshot())
        if (!t->removed) cancel(t);
    std::fill(_updates.begin(), _updates.end(), nullptr);
    if (!_inUpdate) _updates.clear();
    _paused.clear();
}

void Scheduler::scheduleUpdate(Node* node, bool paused) {
    if (std::find(_updates.begin(), _updates.end(), node) != _updates.end()) return;
    _updates.push_back(node);
    if (paused) _paused.insert(node);
}

void Scheduler::unscheduleUpdate(const void* target) {
    // The slot is nulled at once, so the node can be scheduled again in the same tick. It then
    // goes to the end of the list.
    for (Node*& n : _updates)
        if (n == target) n = nullptr;
    if (!_inUpdate) _updates.erase(std::remove(_updates.begin(), _updates.end(), nullptr), _updates.end());
}

void Scheduler::pauseTarget(const void* target) {
    if (!_paused.insert(target).second) return;
}

void Scheduler::resumeTarget(const void* target) {
    if (_paused.erase(target) == 0) return;
    // Time spent paused does not count.
    for (const auto& t : _timers)
        if (t->target == target) t->lastTime = _now;
}

std::vector<Scheduler::TimerInfo> Scheduler::pendingTimers() const {
    std::vector<TimerInfo> out;
    for (const auto& t : _timers) {
        if (t->removed && !t->rearmed) continue;
        TimerInfo info;
        info.target = t->target;
        info.key = t->key;
        info.interval = t->interval;
        info.paused = _paused.count(t->target) != 0;
        // With due 1, elapsed 0.4 and lastTime equal to _now, 0.6 s are left. At engine time 5
        // that reports 5.6, or plain 0.6 for a paused target.
        const double left = std::max(0.0, t->due - t->elapsed - (info.paused ? 0.0 : _now - t->lastTime));
        info.due = info.paused ? left : _now + left;
        if (t->repeat == REPEAT_FOREVER) info.repeat = REPEAT_FOREVER;
        else info.repeat = t->repeat > t->timesRun ? t->repeat - t->timesRun : 0;
        out.push_back(std::move(info));
    }
    return out;
}

bool Scheduler::isTargetPaused(const void* target) const { return _paused.count(target) != 0; }

void Scheduler::advance(float dt) {
    _inUpdate = true;
    _now += dt;
    ++_ticks;
}

void Scheduler::runTimers() {

    // Timers that exist at the start of the tick; ones added now wait for the next tick.
    for (Timer* t : snapshot()) {
        if (t->removed) continue;
        if (_paused.count(t->target)) {
            // Moving lastTime along keeps the paused stretch out of elapsed.
            t->lastTime = _now;
            continue;
        }
        t->elapsed += _now - t->lastTime;
        t->lastTime = _now;
        if (t->elapsed + kEpsilon < t->due) continue;

        t->running = true;
        // The first run is counted too, so a timer with repeat 2 ends after its third run, when 3
        // > 2.
        ++t->timesRun;
        Callback cb = t->callback; // the callback may unschedule (and so clear) itself
        float sinceArmed = static_cast<float>(t->elapsed);
        if (cb) cb(sinceArmed);
        t->running = false;

        // The same timer object is reused and so keeps its place in the order. It counts from this
        // tick, with no time carried over from the old run.
        if (t->rearmed) {
            t->rearmed = false;
            t->removed = false;
            t->callback = std::move(t->rearmCallback);
            t->interval = t->rearmInterval;
            t->repeat = t->rearmRepeat;
            t->timesRun = 0;
            t->due = t->rearmDelay;
            t->elapsed = 0;
            t->lastTime = _now;
        } else if (t->removed || (t->repeat != REPEAT_FOREVER && t->timesRun > t->repeat)) {
            t->removed = true;
            t->callback = nullptr;
        } else {
            // What is left over counts towards the next run; a run due at once (no delay,
            // or every frame) has used all of it, so the next call gets one frame's time.
            t->elapsed = t->due > 0 ? std::max(0.0, t->elapsed - t->due) : 0.0;
            // With due 1, elapsed 1.25 and interval 0.5, elapsed restarts at 0.25 and the next run
            // comes 0.25 s later. A timer fires at most once a tick, so after a long frame the
            // surplus is worked off over the following ticks.
            t->due = t->interval;
        }
    }
}

void Scheduler::runUpdates(float dt) {
    std::vector<Node*> updates = _updates;
    for (Node* n : updates) {
        if (!n || _paused.count(n)) continue;
        // An earlier update in this walk may have unscheduled n. Only the address is compared,
        // before anything is called on the node.
        if (std::find(_updates.begin(), _updates.end(), n) == _updates.end()) continue;
        // Keeps the node alive until its update returns, even if the update drops the last other
        // reference to it.
        n->retain();
        n->update(dt);
        n->release();
    }

    _inUpdate = false;
    // Drop what was removed during the tick.
    std::erase_if(_timers, [](const std::unique_ptr<Timer>& t) { return t->removed; });
    _updates.erase(std::remove(_updates.begin(), _updates.end(), nullptr), _updates.end());
}

} // namespace engine
