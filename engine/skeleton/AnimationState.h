// Animations playing on numbered tracks. Each track plays one entry at a time and keeps
// a queue of entries to follow it. Every frame the tracks are applied from the lowest
// number up, so a higher track's keyed properties replace a lower track's.
//
// Poses are not reset between frames: a property keeps the value last applied to it
// until an animation keys it again or the skeleton is set to its setup pose. So when a
// non-looping entry ends (or gives way to the next one), the pose of its last frame stays.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Skeleton;

// An animation on a track. Valid while it is on its track (current or queued): setting,
// clearing or finishing the track frees it.
class TrackEntry {
public:
    const SkeletonAnimation* getAnimation() const { return _animation; }
    const std::string& getName() const { return _animation->getName(); }
    int getTrackIndex() const { return _track; }
    bool isLoop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }
    // Seconds played since the entry started (0 while it waits for its delay).
    float getTime() const { return _time; }
    // The animation's own time shown now: wrapped for loops, held at the end otherwise.
    float getAnimationTime() const;
    float getDelay() const { return _delay; }
    // False while a first entry added to an empty track still waits for its delay.
    bool hasStarted() const { return _started; }

private:
    friend class AnimationState;
    const SkeletonAnimation* _animation = nullptr;
    int _track = 0;
    bool _loop = false;
    bool _started = false;
    float _time = 0;
    float _delay = 0;
    float _queuedAt = 0; // what the previous entry had played when this one was queued
};

class AnimationState {
public:
    static constexpr int kMaxTracks = 32;

    explicit AnimationState(const SkeletonData& data) : _data(data) {}
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Replaces the track's current entry and its queue at once. Null with an error line
    // ("Animation not found: <name>") when the name is unknown; the track is then left alone.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queues after the track's last entry: it starts once that entry has played its
    // duration plus `delay`; after a looping entry, at the end of the loop in progress
    // once that time has passed. On an empty track it starts after `delay`.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    // The entry playing on the track; null when the track is empty.
    TrackEntry* getCurrent(int track) const;
    // The entries queued after the current one, in the order they will play.
    std::vector<const TrackEntry*> getQueued(int track) const;
    void clearTrack(int track);
    void clearTracks();
    int getTrackCount() const { return static_cast<int>(_tracks.size()); }

    // Moves every track on by dt seconds; entries that end or hand over leave the pose of
    // their last frame on the skeleton.
    void update(float dt, Skeleton& skeleton);
    // Poses the skeleton with every track's current entry, lowest track first.
    void apply(Skeleton& skeleton) const;

private:
    using Track = std::deque<std::unique_ptr<TrackEntry>>;
    Track* track(int index, bool create);
    const SkeletonAnimation* find(const std::string& name) const;
    static float startTime(const TrackEntry& previous, const TrackEntry& next);

    const SkeletonData& _data;
    std::vector<Track> _tracks;
};

} // namespace engine
