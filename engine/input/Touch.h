// One finger on the screen. Locations "InView" are view pixels with y downwards; the
// others are design units with y upwards (the engine's GL coordinates).
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id);
    int getID() const { return _id; }

    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previousLocation; }
    Vec2 getStartLocation() const { return _startLocation; }
    Vec2 getDelta() const { return _location - _previousLocation; }
    Vec2 getLocationInView() const { return _locationInView; }
    Vec2 getPreviousLocationInView() const { return _previousLocationInView; }
    Vec2 getStartLocationInView() const { return _startLocationInView; }

    // New position: view pixels and the same point in design units. The first call also
    // sets the start and the previous location.
    void setTouchInfo(const Vec2& inView, const Vec2& location);

private:
    int _id = 0;
    bool _started = false;
    Vec2 _location, _previousLocation, _startLocation;
    Vec2 _locationInView, _previousLocationInView, _startLocationInView;
};

} // namespace engine
