/*
 * Creates autoreleased touches and shifts their positions along with each update.
 */
#include "engine/input/Touch.h"

namespace engine {

Touch* Touch::create(int id) {
    auto* t = new Touch();
    t->_id = id;
    t->autorelease();
    return t;
}

void Touch::setTouchInfo(const Vec2& inView, const Vec2& location) {
    // Locations 10, then 15 give deltas 0, then 5, with the start staying at 10.
    if (!_started) {
        _started = true;
        _startLocation = _previousLocation = location;
        _startLocationInView = _previousLocationInView = inView;
    } else {
        _previousLocation = _location;
        _previousLocationInView = _locationInView;
    }
    _location = location;
    _locationInView = inView;
}

} // namespace engine
