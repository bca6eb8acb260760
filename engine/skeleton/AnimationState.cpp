/*
 * Plays queues of animations on numbered tracks and poses a skeleton from them. The front entry of
 * a track is the current one, and the track owns its entries, so popping or clearing frees them.
 * update() moves time on and hands over between entries, while apply() poses from the entries left
 * in front.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

float TrackEntry::getAnimationTime() const {
    float d = _animation->getDuration();
    if (d <= 0) return 0;
    // A loop of 2 s at time 5 shows 1. Zero durations have returned already, as fmod by 0 gives
    // NaN.
    if (_loop) return std::fmod(_time, d);
    return std::min(_time, d);
}

AnimationState::Track* AnimationState::track(int index, bool create) {
    if (index < 0 || index >= kMaxTracks) {
        logError("Animation track out of range: %d", index);
        return nullptr;
    }
    if (static_cast<size_t>(index) >= _tracks.size()) {
        if (!create) return nullptr;
        // Growing may move the tracks, so a Track pointer holds only until the next growth.
        // Entries are separate heap objects and stay put.
        _tracks.resize(index + 1);
    }
    return &_tracks[index];
}

const SkeletonAnimation* AnimationState::find(const std::string& name) const {
    const SkeletonAnimation* a = _data.findAnimation(name);
    if (!a) logError("Animation not found: %s", name.c_str());
    return a;
}

TrackEntry* AnimationState::setAnimation(int index, const std::string& name, bool loop) {
    const SkeletonAnimation* anim = find(name);
    // The name is looked up first, so an unknown one neither creates nor clears a track.
    Track* t = anim ? track(index, true) : nullptr;
    if (!t) return nullptr;
    t->clear();
    auto e = std::make_unique<TrackEntry>();
    e->_animation = anim;
    e->_track = index;
    e->_loop = loop;
    e->_started = true;
    t->push_back(std::move(e));
    return t->back().get();
}

TrackEntry* AnimationState::addAnimation(int index, const std::string& name, bool loop, float delay) {
    const SkeletonAnimation* anim = find(name);
    Track* t = anim ? track(index, true) : nullptr;
    if (!t) return nullptr;
    auto e = std::make_unique<TrackEntry>();
    e->_animation = anim;
    e->_track = index;
    e->_loop = loop;
    // A NaN, infinite or negative delay counts as 0.
    e->_delay = std::isfinite(delay) ? std::max(0.f, delay) : 0.f;
    if (!t->empty()) {
        const TrackEntry& last = *t->back();
        // An entry still waiting has played nothing, so 0 is stored for it.
        e->_queuedAt = last._started ? last._time : 0.f;
    }
    t->push_back(std::move(e));
    return t->back().get();
}

TrackEntry* AnimationState::getCurrent(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _tracks.size() || _tracks[index].empty()) return nullptr;
    return _tracks[index].front().get();
}

std::vector<const TrackEntry*> AnimationState::getQueued(int index) const {
    std::vector<const TrackEntry*> out;
    if (index < 0 || static_cast<size_t>(index) >= _tracks.size()) return out;
    for (size_t i = 1; i < _tracks[index].size(); ++i) out.push_back(_tracks[index][i].get());
    return out;
}

void AnimationState::clearTrack(int index) {
    if (index >= 0 && static_cast<size_t>(index) < _tracks.size()) _tracks[index].clear();
}

void AnimationState::clearTracks() { _tracks.clear(); }

float AnimationState::startTime(const TrackEntry& previous, const TrackEntry& next) {
    float d = previous._animation->getDuration();
    float due = d + next._delay;
    if (!previous._loop || d <= 0) return due;
    // A loop is not cut: wait for the end of the iteration in progress.
    float from = std::max(due, next._queuedAt);
    // With a 2 s loop, delay 0.5 and queuedAt 5, due is 2.5, from is 5, and ceil(2.5) * 2 gives 6.
    // The small subtraction keeps a value just past a loop end, by rounding, from waiting a whole
    // extra loop.
    return std::ceil(from / d - 1e-5f) * d;
}

void AnimationState::update(float dt, Skeleton& skeleton) {
    // Written as a negated test so that NaN is turned away too.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    for (Track& t : _tracks) {
        float remaining = dt;
        // A few hand-overs may happen in one frame (short or zero-length entries).
        for (int guard = 0; guard < 64 && !t.empty(); ++guard) {
            TrackEntry& cur = *t.front();
            if (!cur._started) {
                // The delay uses up frame time first: 0.1 s of delay in a 0.25 s step leaves 0.15
                // s to play.
                float wait = std::min(cur._delay, remaining);
                cur._delay -= wait;
                remaining -= wait;
                if (cur._delay > 0) break;
                cur._delay = 0;
                cur._started = true;
            }
            cur._time += remaining;
            remaining = 0;
            float d = cur._animation->getDuration();
            if (t.size() > 1) {
                TrackEntry& next = *t[1];
                float at = startTime(cur, next);
                if (cur._time < at) break;
                // Time past the hand-over goes to the next entry: at 2.1 with a hand-over at 2, it
                // starts 0.1 s in.
                remaining = cur._time - at;
                cur._animation->apply(skeleton, d);
                t.pop_front();
                t.front()->_started = true;
                // startTime() has already counted this delay, so it must not be waited for again.
                t.front()->_delay = 0;
                continue;
            }
            if (!cur._loop && cur._time >= d) {
                cur._animation->apply(skeleton, d);
                t.pop_front();
            }
            break;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const Track& t : _tracks) {
        if (t.empty() || !t.front()->_started) continue;
        const TrackEntry& e = *t.front();
        e._animation->apply(skeleton, e.getAnimationTime());
    }
}

} // namespace engine
