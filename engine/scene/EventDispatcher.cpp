/*
 * Keeps registered listeners in one list and hands touches, keys and accelerometer readings to
 * those of the matching type. Each delivery computes the asking order anew from the fixed
 * priorities and the running scene's draw order, then walks a retained copy of it, because
 * callbacks may add, remove, pause or disable listeners. Touches have memory: a listener that
 * accepts BEGAN claims the touch, and only claimed touches bring it MOVED, ENDED or CANCELLED, so
 * BEGAN has to be dispatched first. Nodes pause and resume their own listeners as they leave and
 * enter a running scene.
 */
#include "engine/scene/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transition.h"

namespace engine {
namespace {

// Nodes in the order they are drawn: children of negative z, the node, the others.
void collectDrawOrder(Node* node, std::vector<Node*>& out) {
    // The two loops below split the children at the first z of 0 or more, which works only on a
    // sorted list. The walk matches Node::visit() except that visibility is not looked at, so
    // listeners on hidden nodes are ranked too.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], out);
}

std::vector<Node*> drawOrder() {
    std::vector<Node*> order;
    Scene* running = Director::getInstance()->getRunningScene();
    // Without a running scene the order is empty, so no scene-graph listener gets a rank and only
    // fixed-priority ones are asked.
    if (!running) return order;
    // The scenes a transition shows go in before the transition itself, so at equal global z its
    // own nodes count as drawn on top.
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
        for (Scene* s : transition->scenesInDrawOrder()) collectDrawOrder(s, order);
    }
    collectDrawOrder(running, order);
    // Global z-order decides first; equal ones keep the graph's order.
    std::stable_sort(order.begin(), order.end(),
                     [](const Node* a, const Node* b) { return a->getGlobalZOrder() < b->getGlobalZOrder(); });
    return order;
}

// A node counts as being under itself. The walk follows parent pointers up to the root, so it
// works for nodes outside the running scene as well.
bool isUnder(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::add(EventListener* listener) {
    if (!listener || listener->_registered) {
        logAssert("an event listener can be added only once");
        return;
    }
    // This reference is given back in removeEventListener(). The order number grows with every
    // registration and settles ties between equal priorities or listeners on one node.
    listener->retain();
    listener->_registered = true;
    listener->_order = ++_counter;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    listener->_node = node;
    // Priority 0 is what marks a scene-graph listener; ordered() groups by this value.
    listener->_fixedPriority = 0;
    // On a node that is not running yet the listener starts paused, and the resume() in
    // Node::onEnter() wakes it.
    listener->_paused = !node->isRunning();
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (priority == 0) {
        logAssert("fixed priority 0 is kept for scene-graph listeners");
        priority = 1;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    add(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    // Leaving the list and clearing the state come before release(), which may destroy the
    // listener. Clearing _registered also makes a dispatch already under way skip it, and lets it
    // be added again later.
    _listeners.erase(it);
    listener->_registered = false;
    listener->_node = nullptr;
    // Old claims must go, or a listener registered again would receive moves of a touch it
    // accepted in its earlier life.
    if (listener->_type == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimed.clear();
    listener->release();
}

void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive) {
    // Matches are gathered first because removeEventListener() erases from _listeners, which would
    // invalidate the iterators of a loop over it.
    std::vector<EventListener*> doomed;
    for (EventListener* l : _listeners)
        if (l->_node && (l->_node == node || (recursive && isUnder(l->_node, node)))) doomed.push_back(l);
    for (EventListener* l : doomed) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> all = _listeners;
    for (EventListener* l : all) removeEventListener(l);
}

// Fixed-priority listeners have no node and are never touched here. The pause is a plain flag, not
// a count: one resume undoes any number of pauses.
void EventDispatcher::pauseEventListenersForTarget(const Node* node, bool recursive) {
    for (EventListener* l : _listeners)
        if (l->_node && (l->_node == node || (recursive && isUnder(l->_node, node)))) l->_paused = true;
}

void EventDispatcher::resumeEventListenersForTarget(const Node* node, bool recursive) {
    for (EventListener* l : _listeners)
        if (l->_node && (l->_node == node || (recursive && isUnder(l->_node, node)))) l->_paused = false;
}

size_t EventDispatcher::listenerCount() const { return _listeners.size(); }

// Asked right before each call instead of while ordering, since an earlier listener may have
// changed any of the three flags.
bool EventDispatcher::usable(const EventListener* l) const { return l->_registered && l->_enabled && !l->_paused; }

// Three groups are joined: negative priorities ascending, the scene graph from top to bottom,
// positive priorities ascending. Priorities 5, -1 and -3 plus one node listener give -3, -1, the
// node's, 5.
std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) const {
    std::vector<EventListener*> before, graph, after;
    for (EventListener* l : _listeners) {
        if (l->_type != type) continue;
        if (l->_fixedPriority < 0) before.push_back(l);
        else if (l->_fixedPriority > 0) after.push_back(l);
        else graph.push_back(l);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        return a->_order < b->_order;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);

    std::vector<EventListener*> out = before;
    // The walk over the whole scene is made only when a scene-graph listener of this type exists.
    if (!graph.empty()) {
        std::unordered_map<const Node*, size_t> rank;
        std::vector<Node*> order = drawOrder();
        for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
        std::vector<std::pair<size_t, EventListener*>> ranked;
        for (EventListener* l : graph) {
            // A node outside the running scene has no rank, so its listeners are left out for this
            // event.
            auto it = rank.find(l->_node);
            if (it != rank.end()) ranked.emplace_back(it->second, l);
        }
        // Drawn last is asked first; several listeners on one node in the order added.
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            // With a background at rank 2 and a button at rank 7, the button's listener is asked
            // first.
            if (a.first != b.first) return a.first > b.first;
            return a.second->_order < b.second->_order;
        });
        for (auto& [r, l] : ranked) out.push_back(l);
    }
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

// Claims are held by the touch's address. One left behind could match a later touch object that
// happens to get the same address.
void EventDispatcher::forgetTouch(const Touch* touch) {
    for (EventListener* l : _listeners)
        if (l->_type == EventListener::Type::TouchOneByOne)
            static_cast<EventListenerTouchOneByOne*>(l)->_claimed.erase(touch);
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, Touch* touch) {
    if (!touch) return;
    bool over = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    if (!_enabled) {
        // Not delivered, but over all the same: no listener may keep it as claimed.
        if (over) forgetTouch(touch);
        return;
    }
    std::vector<EventListener*> listeners = ordered(EventListener::Type::TouchOneByOne);
    // Callbacks may remove listeners, or drop the last outside reference to the touch; the
    // references taken here last until the walk is done.
    for (EventListener* l : listeners) l->retain();
    touch->retain();
    EventTouch event(code, {touch});
    for (EventListener* base : listeners) {
        if (!_enabled) break; // a listener may switch input off mid-way
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        if (!usable(l)) continue;
        event.setCurrentTarget(l->_node);
        // The callback may remove the node from the scene. Its pointer is kept locally because
        // removing the listener resets l->_node, and the release below must match this retain.
        Node* node = l->_node;
        if (node) node->retain();
        bool swallowHere = false;
        if (code == EventTouch::EventCode::BEGAN) {
            bool claimed = l->onTouchBegan && l->onTouchBegan(touch, &event);
            // A listener that removed itself inside onTouchBegan makes no claim and swallows
            // nothing.
            if (claimed && l->_registered) {
                l->_claimed.insert(touch);
                swallowHere = l->_swallow;
            }
        } else if (l->_claimed.count(touch)) {
            swallowHere = l->_swallow;
            if (code == EventTouch::EventCode::MOVED) {
                if (l->onTouchMoved) l->onTouchMoved(touch, &event);
            } else {
                // The claim is gone before the callback runs, so ending the same touch again from
                // inside it does not reach this listener twice.
                l->_claimed.erase(touch);
                if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch, &event);
                if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled) l->onTouchCancelled(touch, &event);
            }
        }
        if (node) node->release();
        // Swallowing hides the touch from the listeners further down only. If A claims without
        // swallowing and B below it claims and swallows, both get the later moves, while C below B
        // never saw BEGAN and so holds no claim.
        if (swallowHere || event.isStopped()) break;
    }
    // A touch that is over is forgotten by every listener, also those skipped above and
    // those of nodes that left the scene meanwhile.
    if (over) forgetTouch(touch);
    touch->release();
    for (EventListener* l : listeners) l->release();
}

// Keys have no claims: each usable listener hears presses and releases alike until one stops the
// event.
void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!_enabled) return;
    std::vector<EventListener*> listeners = ordered(EventListener::Type::Keyboard);
    for (EventListener* l : listeners) l->retain();
    EventKeyboard event(key, pressed);
    for (EventListener* base : listeners) {
        if (!_enabled) break;
        auto* l = static_cast<EventListenerKeyboard*>(base);
        if (!usable(l)) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        if (pressed && l->onKeyPressed) l->onKeyPressed(key, &event);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(key, &event);
        if (event.isStopped()) break;
    }
    for (EventListener* l : listeners) l->release();
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acceleration) {
    if (!_enabled || !Device::isAccelerometerEnabled()) return;
    std::vector<EventListener*> listeners = ordered(EventListener::Type::Acceleration);
    for (EventListener* l : listeners) l->retain();
    EventAcceleration event(acceleration);
    // Callbacks get a pointer to this local copy, valid only during the dispatch; a listener that
    // needs the reading later has to copy it.
    Acceleration a = acceleration;
    for (EventListener* base : listeners) {
        if (!_enabled) break;
        auto* l = static_cast<EventListenerAcceleration*>(base);
        if (!usable(l)) continue;
        event.setCurrentTarget(l->getAssociatedNode());
        if (l->onAcceleration) l->onAcceleration(&a, &event);
        if (event.isStopped()) break;
    }
    for (EventListener* l : listeners) l->release();
}

} // namespace engine
