// Actions change a node over time. An action is started on a target, stepped once per
// tick with the time since the last step, and stopped when it ends or is removed.
//
// Subclassing: override startWithTarget (call the base first), update(progress) with
// progress 0 to 1, stop (call the base last), clone and reverse. Durations are seconds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A fresh copy that has not started.
    virtual Action* clone() const = 0;
    // The action that undoes this one, or null when there is none.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advance by dt seconds.
    virtual void step(double dt) = 0;
    // Show the state at progress t (0 at the start, 1 at the end).
    virtual void update(double t);

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    double getDuration() const { return _duration; }
    void setDuration(double d) { _duration = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    double _duration = 0;
};

// ---- Instant actions: no duration, done in the tick they start -------------------------
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    ActionInstant* clone() const override = 0;

private:
    bool _done = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> func);
    void update(double t) override;
    CallFunc* clone() const override;

private:
    std::function<void()> _func;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(double t) override;
    Place* clone() const override;

private:
    Vec2 _position;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(double t) override;
    Show* clone() const override;
    Action* reverse() const override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(double t) override;
    Hide* clone() const override;
    Action* reverse() const override;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(double t) override;
    RemoveSelf* clone() const override;

private:
    bool _cleanup = true;
};

// ---- Interval actions ------------------------------------------------------------------
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(double duration);
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    double getElapsed() const { return _elapsed; }
    ActionInterval* clone() const override = 0;

protected:
    double _elapsed = 0;
};

// Holds on; the gate of many "busy" checks.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(double duration);
    void update(double) override {}
    DelayTime* clone() const override;
    Action* reverse() const override { return clone(); }
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(double duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    MoveTo* clone() const override;

protected:
    Vec2 _end, _start;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(double duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    MoveBy* clone() const override;
    Action* reverse() const override;

protected:
    Vec2 _delta, _start;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(double duration, float scale);
    static ScaleTo* create(double duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    ScaleTo* clone() const override;

protected:
    float _endX = 1, _endY = 1, _startX = 1, _startY = 1;
};

// Turns the shorter way round to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(double duration, float angle);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    RotateTo* clone() const override;

protected:
    float _end = 0, _start = 0, _diff = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(double duration, float deltaAngle);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    RotateBy* clone() const override;
    Action* reverse() const override;

protected:
    float _delta = 0, _start = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(double duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;
    FadeTo* clone() const override;

protected:
    uint8_t _end = 255, _start = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(double duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(double duration);
    FadeOut* clone() const override;
};

// ---- Composites --------------------------------------------------------------------------

// Members one after another. A member is stopped when the sequence moves on from it;
// stopping the sequence stops the member that is running.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Sequence* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Sequence* clone() const override;
    Action* reverse() const override;

private:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<double> _starts;
    size_t _current = 0;
    bool _currentStarted = false;
};

// Members side by side; each is stopped when it reaches its own end.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Spawn* create(A*... actions) {
        return create(std::vector<FiniteTimeAction*>{actions...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Spawn* clone() const override;

private:
    std::vector<FiniteTimeAction*> _actions;
    std::vector<bool> _finished;
};

// The inner action times times over (an unsigned 32-bit count).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, uint32_t times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    Repeat* clone() const override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;
    uint32_t _times = 1;
    uint64_t _done = 0;
    bool _innerRunning = false;
};

// The inner action over and over until stopped; never done by itself.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(double dt) override;
    void stop() override;
    RepeatForever* clone() const override;
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;
};

// ---- Easing: the inner action shown at an eased progress ------------------------------
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(double t) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return _inner; }
    virtual double ease(double t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* _inner = nullptr;
};

class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    double ease(double t) const override;
    EaseBackOut* clone() const override;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    double ease(double t) const override;
    EaseSineOut* clone() const override;
};

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    double ease(double t) const override;
    EaseIn* clone() const override;

private:
    float _rate = 2;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    double ease(double t) const override;
    EaseOut* clone() const override;

private:
    float _rate = 2;
};

class EaseElasticInOut : public ActionEase {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    double ease(double t) const override;
    EaseElasticInOut* clone() const override;

private:
    float _period = 0.3f;
};

} // namespace engine
