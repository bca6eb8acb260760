// The scene graph's node: geometry, appearance, children, life cycle, actions and
// schedules. Everything here runs on the engine thread.
//
// Ownership: a parent retains its children; removeChild releases them. Nodes removed
// with cleanup lose their actions, schedules and listeners; without cleanup they keep
// them, paused, until the node enters a running scene again.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    Node();
    static Node* create();
    virtual bool init();
    ~Node() override;

    // ---- Children: equal local z-orders keep the order in which they were added ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // cleanup: also stop the removed nodes' actions, schedules and listeners.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    // Children sorted for drawing: by local z-order, then order of arrival.
    void sortAllChildren() {
        if (_reorderChildDirty) sortChildren();
    }

    // ---- Geometry (points in the parent's space; rotation in degrees, clockwise) ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Fraction of the content size that the position refers to: (0, 0) for plain nodes,
    // (0.5, 0.5) for sprites, scenes and layers.
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    // Scenes and layers: the position places the lower-left corner, while scaling and
    // rotation still turn about the anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // ---- Transforms and conversions ----
    const AffineTransform& getNodeToParentTransform() const {
        if (_transformDirty) updateTransform();
        return _transform;
    }
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The content rectangle through the node-to-parent transform: the axis-aligned box in
    // the parent's space, scale and rotation included.
    virtual Rect getBoundingBox() const;

    // ---- Appearance ----
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _opacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _color; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    // When on, children show their opacity and colour multiplied by this node's.
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // ---- Identity and ordering ----
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    void setUserData(int value) { _userData = value; }
    int getUserData() const { return _userData; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // Drawing order across the whole scene: higher global z-orders are drawn later, on top.
    virtual void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // ---- Life cycle: onEnter when the node joins a running scene, onExit when it leaves ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions, schedules and listeners, and those of its children.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // ---- Actions ----
    // Runs the action on this node (retained until it ends or is stopped); returns it.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    // The first running top-level action with that tag (actions inside sequences are not
    // searched); null when none.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- Schedules: callbacks on the engine thread, timed in frames of the engine clock ----
    // A callback has at most one pending run under its key: asking again while it is
    // pending changes nothing, while a callback that asks for its own next run during its
    // run gets it.
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Cancels every schedule of the node, the per-frame update included.
    void unscheduleAllCallbacks();
    // Member functions with no arguments (or one float, the time since the last run),
    // keyed by the function itself.
    template <class T> void scheduleOnce(void (T::*method)(), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, method](float) { (self->*method)(); }, delay, methodKey(method));
    }
    template <class T> void scheduleOnce(void (T::*method)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, method](float dt) { (self->*method)(dt); }, delay, methodKey(method));
    }
    template <class T> void schedule(void (T::*method)(), float interval) {
        T* self = static_cast<T*>(this);
        schedule([self, method](float) { (self->*method)(); }, interval, methodKey(method));
    }
    template <class T> void schedule(void (T::*method)(float), float interval) {
        T* self = static_cast<T*>(this);
        schedule([self, method](float dt) { (self->*method)(dt); }, interval, methodKey(method));
    }
    template <class M> void unschedule(M method) { unschedule(methodKey(method)); }
    template <class M> bool isScheduled(M method) const { return isScheduled(methodKey(method)); }
    template <class M> static std::string methodKey(M method) {
        std::string key = "member:";
        key.append(reinterpret_cast<const char*>(&method), sizeof method);
        return key;
    }

    // The per-frame step: update(dt) every frame while on.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // Pauses or resumes this node's schedules, actions and listeners.
    void pause();
    void resume();

    // ---- Drawing ----
    // Walks the subtree in drawing order (children of negative z, this node, the others)
    // and queues the drawing of each visible node.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    // Queues this node's own drawing; world is the node-to-world transform.
    virtual void draw(Renderer* renderer, const AffineTransform& world);

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

protected:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    void markTransformDirty() { _transformDirty = true; }

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _ignoreAnchorPointForPosition = false;

    bool _visible = true;
    uint8_t _opacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _color = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

    int _tag = INVALID_TAG;
    std::string _name;
    int _userData = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.f;
    uint64_t _orderOfArrival = 0;

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _reorderChildDirty = false;
    bool _running = false;

private:
    void updateTransform() const;
    void sortChildren();
    mutable AffineTransform _transform;
    mutable bool _transformDirty = true;
};

} // namespace engine
