// Delivers touches, keys and acceleration to listeners. One global switch: while it is
// off, no event of any kind reaches any listener of any scene.
#pragma once

#include <vector>

#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {

class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The listener is retained until removed or until its node goes away.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Fixed priorities: below 0 before the scene graph's listeners, above 0 after them.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(const Node* node, bool recursive = false);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(const Node* node, bool recursive = false);
    void resumeEventListenersForTarget(const Node* node, bool recursive = false);

    void setEnabled(bool enabled) { _enabled = enabled && !_heldOff; }
    bool isEnabled() const { return _enabled; }
    // A scene transition holds input off from its start to its end: switching input on
    // meanwhile does nothing. Letting go of the hold switches input on.
    void setHeldOff(bool held) {
        _heldOff = held;
        _enabled = !held;
    }

    void dispatchTouch(EventTouch::EventCode code, Touch* touch);
    void dispatchKey(KeyCode key, bool pressed);
    void dispatchAcceleration(const Acceleration& acceleration);

    size_t listenerCount() const;

private:
    // Listeners of a type in asking order.
    std::vector<EventListener*> ordered(EventListener::Type type) const;
    bool usable(const EventListener* l) const;
    void forgetTouch(const Touch* touch);
    void add(EventListener* listener);
    std::vector<EventListener*> _listeners;
    bool _enabled = true;
    bool _heldOff = false;
    uint64_t _counter = 0;
};

} // namespace engine
