// The game clock as the modules below the scene graph see it. The director's scheduler is
// the clock while it lives; a lower module (the audio player) reads the time and asks for a
// call in each tick through here, without knowing the director or making one.
#pragma once

#include <functional>
#include <string>

namespace engine {

class EngineClock {
public:
    // The clock that runs the frames, or null before one exists. Never makes one.
    static EngineClock* current();

    // Seconds of game time since this clock was made; a new clock starts again from 0.
    virtual double now() const = 0;
    // fn(seconds since it was asked for) in every tick from the next one, in the order of
    // the clock's other timers, until cancelTick(key, owner).
    virtual void everyTick(std::function<void(float)> fn, void* owner, const std::string& key) = 0;
    virtual void cancelTick(const std::string& key, const void* owner) = 0;

protected:
    // The newest clock becomes the current one, until it goes.
    EngineClock();
    virtual ~EngineClock();
    EngineClock(const EngineClock&) = delete;
    EngineClock& operator=(const EngineClock&) = delete;
};

} // namespace engine
