/*
 * Implements a tree of nodes in which a parent holds a reference to each child and the child
 * points back without one. Entering a running scene marks nodes as running from the top down and
 * resumes their schedules, actions and listeners; leaving pauses them, and cleanup() drops them.
 * Geometry setters only mark the cached local transform as stale, to be rebuilt at the next read,
 * while colour and opacity are pushed down the tree at once. The life-cycle walks use a retained
 * copy of the child list, since callbacks may change the real one.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {
// One counter serves all parents. Only the relative size of the numbers matters, and a later
// arrival always has the larger one.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// A node's timer call-back may take the node out of the scene (its last reference):
// the node stays alive until the call-back returns.
std::function<void(float)> keepingAlive(Node* node, std::function<void(float)> callback) {
    // The node is captured as a plain pointer, so a pending schedule does not keep it alive;
    // ~Node() cancels its schedules instead. The reference is held only while the callback runs.
    return [node, callback = std::move(callback)](float dt) {
        node->retain();
        if (callback) callback(dt);
        node->release();
    };
}
} // namespace

Node::Node() = default;

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
    // Children outlive nothing: they lose their parent pointer and one reference.
    for (Node* child : _children) {
        // A child may live on through other references, and its parent pointer would then lead to
        // a destroyed node.
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    // A node may be destroyed when there is no director; then there are no managers left to tell.
    if (Director* d = Director::peekInstance()) {
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// ---- Children ----------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The shorter forms keep the child's own z-order and tag and end in the three-argument form,
    // which is virtual, so a subclass overriding that one sees these additions too. A null child
    // is passed on and ignored there.
    addChild(child, child ? child->_localZOrder : 0, child ? child->_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->_tag : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->_parent) {
        logAssert("child already added: it can't be added again");
        return;
    }
    insertChild(child, localZOrder);
    child->_tag = tag;
    // The child is linked and tagged before it enters, so its onEnter() can already use its parent
    // and tag. If this node is not running, the child enters later, together with it.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    // The child may have been coloured under another parent or none, so its displayed values are
    // worked out again from this node's.
    if (_cascadeColor) child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacity) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::insertChild(Node* child, int z) {
    // Matched by the release in detachChild() or ~Node(). Sorting is put off until the children
    // are next needed in drawing order, so adding many in a row costs one sort.
    child->retain();
    _children.push_back(child);
    child->_parent = this;
    child->_localZOrder = z;
    child->_orderOfArrival = nextOrderOfArrival();
    _reorderChildDirty = true;
}

// Returns the first match in the list's present order. With duplicate tags the answer can change
// once the children are sorted.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

void Node::detachChild(Node* child, size_t, bool cleanup) {
    // The child hears of its exit while still linked, so getParent() works in its callbacks. Exit
    // comes before cleanup: with cleanup off, onExit() has already paused what the child keeps.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The child's onExit may have added or removed its siblings: find it again.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return; // taken away meanwhile, reference and all
    // The pointer is cleared and the entry erased before release(), which may destroy the child.
    child->_parent = nullptr;
    _children.erase(it);
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

// Reads the last child afresh each time round, because an onExit() may add or remove siblings and
// so make any saved position stale.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!_children.empty()) detachChild(_children.back(), _children.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // If the parent held the last reference, this node is destroyed before the call returns, and
    // the caller must not use it afterwards.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::sortChildren() {
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        // For example (z 0, arrival 2), (z 0, arrival 1) and (z -1, arrival 3) become arrivals 3,
        // 1, 2. Both visit() and the event dispatcher rely on negative z-orders coming first.
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderChildDirty = false;
}

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place among its equals. Going from 0 to 1 and back
    // to 0 does not: it then comes after every sibling at 0.
    if (_localZOrder == z) return;
    _localZOrder = z;
    if (_parent) {
        // A new z-order places the node after its equals, like a fresh arrival.
        _orderOfArrival = nextOrderOfArrival();
        _parent->_reorderChildDirty = true;
    }
}

// ---- Geometry ----------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
void Node::setScaleY(float scaleY) { setScale(_scaleX, scaleY); }

void Node::setRotation(float degrees) {
    _rotation = degrees;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// position + anchor offset, then rotation (clockwise) and scale about the anchor point.
void Node::updateTransform() const {
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 pos = _position;
    // Adding the anchor offset here cancels the one subtracted below when scale is 1 and rotation
    // 0, so the position becomes the lower-left corner.
    if (_ignoreAnchorPointForPosition) pos += anchor;
    float c = 1.f, s = 0.f; // unturned nodes, the most, need no sine or cosine
    if (_rotation != 0.f) {
        // Positive degrees turn clockwise, while sine and cosine count counter-clockwise with y
        // pointing up, hence the minus sign.
        float rad = -degreesToRadians(_rotation);
        c = std::cos(rad), s = std::sin(rad);
    }
    float a = c * _scaleX, b = s * _scaleX, cc = -s * _scaleY, d = c * _scaleY;
    // The offset is chosen so that the anchor point lands exactly on pos. With size 40x20, anchor
    // (0.5, 0.5), scale 2 and position (100, 50), the anchor is (20, 10) and the offset (60, 30);
    // 2 * 20 + 60 gives 100 again.
    float tx = pos.x - (a * anchor.x + cc * anchor.y);
    float ty = pos.y - (b * anchor.x + d * anchor.y);
    _transform = AffineTransform(a, b, cc, d, tx, ty);
    _transformDirty = false;
}

// Climbs to the root, applying each parent's transform after those below it. Only the local
// transforms are cached, so every call pays for the depth of the tree.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// The size alone defines the box; children that reach beyond it are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// ---- Appearance ------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    _opacity = opacity;
    // A parent that doesn't cascade counts as fully opaque. The parent's displayed value is used,
    // since it already includes the ancestors it takes opacity from.
    uint8_t parentOpacity = (_parent && _parent->_cascadeOpacity) ? _parent->_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it can't overflow, and the division rounds down: 128
    // under a parent at 128 shows as 16384 / 255 = 64.
    _displayedOpacity = static_cast<uint8_t>(_opacity * parentOpacity / 255);
    if (_cascadeOpacity)
        for (Node* c : _children) c->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setColor(const Color3B& color) {
    _color = color;
    Color3B parentColor = (_parent && _parent->_cascadeColor) ? _parent->_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& p) {
    // Each channel is scaled like the opacity: red 200 under a parent's red 100 shows as 20000 /
    // 255 = 78. _color stays unchanged, so the displayed colour can always be worked out again.
    _displayedColor = Color3B(static_cast<uint8_t>(_color.r * p.r / 255), static_cast<uint8_t>(_color.g * p.g / 255),
                              static_cast<uint8_t>(_color.b * p.b / 255));
    if (_cascadeColor)
        for (Node* c : _children) c->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool on) {
    _cascadeOpacity = on;
    // Switching off must also refresh the children, otherwise they would keep showing values
    // multiplied by this node's.
    for (Node* c : _children) c->updateDisplayedOpacity(on ? _displayedOpacity : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    _cascadeColor = on;
    for (Node* c : _children) c->updateDisplayedColor(on ? _displayedColor : Color3B::WHITE);
}

// ---- Life cycle --------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that one added by a sibling's onEnter() is entered at once
    // by addChild(). The check in the loop then skips children that have already entered or were
    // taken away.
    _running = true;
    // Children may be added or removed by their own onEnter: walk a retained copy.
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->_parent == this && !c->_running) c->onEnter();
    }
    for (Node* c : children) c->release();
    // Comes last: this node's own schedules, actions and listeners wake only after its children
    // have entered.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) c->onEnterTransitionDidFinish();
    for (Node* c : children) c->release();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) c->onExitTransitionDidStart();
    for (Node* c : children) c->release();
}

void Node::onExit() {
    pause();
    // With the flag already down, detachChild() sends no exit calls for a child removed during
    // this walk. The loop below still does, as that child is in the copy and its own flag is still
    // up.
    _running = false;
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) {
        if (c->_running) c->onExit();
    }
    for (Node* c : children) c->release();
}

// Goes down the whole subtree but leaves the links between parents and children in place. Each
// node removes only its own listeners, and the walk over the children covers the rest.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> children = _children;
    for (Node* c : children) c->retain();
    for (Node* c : children) c->cleanup();
    for (Node* c : children) c->release();
}

// Affects this node alone. A whole subtree is paused by onExit(), which calls this on its way
// down.
void Node::pause() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

// ---- Actions -----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument is true outside a running scene; onEnter() later calls resume() for this
    // node's actions.
    getActionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- Schedules ---------------------------------------------------------------------------

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Interval 0 and repeat 0 mean a single run after the delay. The node itself is the target,
    // which lets pause(), cleanup() and the destructor find the schedule without knowing its key.
    getScheduler()->schedule(keepingAlive(this, std::move(callback)), this, key, 0.f, 0, delay, !_running);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    getScheduler()->schedule(keepingAlive(this, std::move(callback)), this, key, interval, Scheduler::REPEAT_FOREVER,
                             0.f, !_running);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(keepingAlive(this, std::move(callback)), this, key, interval, repeat, delay, !_running);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() { getScheduler()->scheduleUpdate(this, !_running); }
void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

// ---- Drawing -----------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // Children are reached only through this call, so hiding a node hides its whole subtree,
    // whatever their own flags say.
    if (!_visible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    if (_children.empty()) { // most nodes drawn are leaves: sprites
        draw(renderer, world);
        return;
    }
    // Must come before the split below, which stops at the first child with a z of 0 or more. With
    // children at -1, 0 and 2 the drawing order is -1, this node, 0, 2.
    sortAllChildren();
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(renderer, world);
    draw(renderer, world);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, world);
}

// A plain node draws nothing itself; it serves to group and place its children.
void Node::draw(Renderer*, const AffineTransform&) {}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

} // namespace engine
