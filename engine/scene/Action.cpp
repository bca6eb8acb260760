/*
 * Animates nodes over time: one-shot changes, timed interpolations, composites that run other
 * actions, and easings that bend progress. A timed action's step adds up elapsed seconds, turns
 * them into a progress from 0 to 1 and hands that to update, which writes to the node. Sequence,
 * Spawn, Repeat and the easings start, update and stop their members themselves and never step
 * them, while RepeatForever steps its inner action because it has no total length. startWithTarget
 * has to come before the first update, since it captures the starting values and resets the
 * counters. A null _target means stopped, and composites check it after running a member because a
 * call-back may have stopped them.
 */
#include "engine/scene/Action.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace engine {
namespace {
// Absorbs rounding when many small steps are added up: ten steps of 0.1 sum to just under 1.0 and
// must still count as a full second. Spawn and Repeat also apply it to fractions of a member's
// length, where it is not in seconds.
constexpr double kEpsilon = 1e-9;

// For the actions that have no initialiser, or that take their parts in before it runs;
// the others go through createWith.
template <class T> T* autoreleased(T* a) {
    // The reference from new is handed to the autorelease pool, so whoever wants to keep the
    // action has to retain it.
    a->autorelease();
    return a;
}
} // namespace

// ---- Action ------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    // The node is held as a plain pointer, without a retain. stop clears _target only, so
    // getOriginalTarget still answers afterwards.
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

// Does nothing by default. RepeatForever leaves it so and advances through step alone.
void Action::update(double) {}

// ---- Instant -----------------------------------------------------------------------------

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

// The time step is ignored: the whole effect happens in one update. _done is set here only, so an
// instant inside a composite, which gets update directly, never reports itself done; the
// composites go by durations instead.
void ActionInstant::step(double) {
    update(1.0);
    _done = true;
}

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* a = new CallFunc();
    a->_func = std::move(func);
    return autoreleased(a);
}
void CallFunc::update(double) {
    // Calling an empty std::function throws, so one created without a function is simply a no-op.
    if (_func) _func();
}
// The std::function is copied, so whatever it captured by pointer or reference is shared between
// the copies.
CallFunc* CallFunc::clone() const { return create(_func); }

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->_position = position;
    return autoreleased(a);
}
void Place::update(double) {
    if (_target) _target->setPosition(_position);
}
Place* Place::clone() const { return create(_position); }

Show* Show::create() { return autoreleased(new Show()); }
void Show::update(double) {
    if (_target) _target->setVisible(true);
}
Show* Show::clone() const { return create(); }
Action* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(double) {
    if (_target) _target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
Action* Hide::reverse() const { return Show::create(); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->_cleanup = cleanup;
    return autoreleased(a);
}
void RemoveSelf::update(double) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}
RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }

// ---- Interval ----------------------------------------------------------------------------

bool ActionInterval::initWithDuration(double duration) {
    // A negative duration becomes 0, which step treats as finished on its first call.
    _duration = std::max(0.0, duration);
    _elapsed = 0;
    return true;
}

bool ActionInterval::isDone() const { return _elapsed + kEpsilon >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
}

// Progress is elapsed over duration: 0.5 s into a 2 s action gives 0.25. A zero duration goes
// straight to 1.0 without dividing. _elapsed itself is not capped, because RepeatForever reads the
// overrun from it.
void ActionInterval::step(double dt) {
    _elapsed += dt;
    double t = _duration > 0 ? _elapsed / _duration : 1.0;
    if (_elapsed + kEpsilon >= _duration) t = 1.0;
    update(std::clamp(t, 0.0, 1.0));
}

DelayTime* DelayTime::create(double duration) { return createWith<DelayTime>(&DelayTime::initWithDuration, duration); }
DelayTime* DelayTime::clone() const { return create(_duration); }

MoveTo* MoveTo::create(double duration, const Vec2& position) {
    auto* a = createWith<MoveTo>(&MoveTo::initWithDuration, duration);
    if (!a) return nullptr;
    a->_end = position;
    return a;
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in create, so a move later in a sequence sets off from wherever
    // the earlier members left the node.
    _start = target->getPosition();
}
void MoveTo::update(double t) {
    if (!_target) return;
    float f = static_cast<float>(t);
    // The last update passes exactly 1.0, and then the stored end is used as it is, free of float
    // rounding. An eased progress above 1 takes the formula and goes past the end for a while.
    _target->setPosition(t == 1.0 ? _end : _start + (_end - _start) * f);
}
MoveTo* MoveTo::clone() const { return create(_duration, _end); }

MoveBy* MoveBy::create(double duration, const Vec2& delta) {
    auto* a = createWith<MoveBy>(&MoveBy::initWithDuration, duration);
    if (!a) return nullptr;
    a->_delta = delta;
    return a;
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}
// The position is worked out from the captured start, not added to the current one: start x 10 and
// delta 100 give 35 at t = 0.25. Other changes to the position meanwhile are overwritten, so two
// of these on one node do not add up.
void MoveBy::update(double t) {
    if (_target) _target->setPosition(_start + _delta * static_cast<float>(t));
}
MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
Action* MoveBy::reverse() const { return create(_duration, -_delta); }

ScaleTo* ScaleTo::create(double duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(double duration, float sx, float sy) {
    auto* a = createWith<ScaleTo>(&ScaleTo::initWithDuration, duration);
    if (!a) return nullptr;
    a->_endX = sx;
    a->_endY = sy;
    return a;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}
void ScaleTo::update(double t) {
    if (!_target) return;
    // As in MoveTo, the exact end is set at 1.0 rather than interpolated.
    if (t == 1.0) {
        _target->setScale(_endX, _endY);
        return;
    }
    float f = static_cast<float>(t);
    _target->setScale(_startX + (_endX - _startX) * f, _startY + (_endY - _startY) * f);
}
ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }

RotateTo* RotateTo::create(double duration, float angle) {
    auto* a = createWith<RotateTo>(&RotateTo::initWithDuration, duration);
    if (!a) return nullptr;
    a->_end = angle;
    return a;
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    // The shorter way: the difference is brought into (-180, 180].
    float diff = std::fmod(_end - _start, 360.f);
    // From 350 to 10 the remainder is -340, which becomes +20, so the node turns forward and ends
    // at 370, the same heading as 10. A half turn comes out as +180 whichever sign it had.
    if (diff > 180.f) diff -= 360.f;
    if (diff <= -180.f) diff += 360.f;
    _diff = diff;
}
void RotateTo::update(double t) {
    if (_target) _target->setRotation(_start + _diff * static_cast<float>(t));
}
RotateTo* RotateTo::clone() const { return create(_duration, _end); }

RotateBy* RotateBy::create(double duration, float delta) {
    auto* a = createWith<RotateBy>(&RotateBy::initWithDuration, duration);
    if (!a) return nullptr;
    a->_delta = delta;
    return a;
}
// Unlike RotateTo, the delta is not reduced, so 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}
void RotateBy::update(double t) {
    if (_target) _target->setRotation(_start + _delta * static_cast<float>(t));
}
RotateBy* RotateBy::clone() const { return create(_duration, _delta); }
Action* RotateBy::reverse() const { return create(_duration, -_delta); }

FadeTo* FadeTo::create(double duration, uint8_t opacity) {
    auto* a = createWith<FadeTo>(&FadeTo::initWithDuration, duration);
    if (!a) return nullptr;
    a->_end = opacity;
    return a;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getOpacity();
}
void FadeTo::update(double t) {
    if (!_target) return;
    double v = _start + (static_cast<double>(_end) - _start) * t;
    // An easing can push progress outside 0 to 1, and the value must be clamped before it is
    // narrowed to 8 bits: from 0 to 255 at progress 1.1 it is 280.5, held at 255. Rounding turns
    // 127.5 into 128.
    _target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
}
FadeTo* FadeTo::clone() const { return create(_duration, _end); }

FadeIn* FadeIn::create(double duration) {
    auto* a = createWith<FadeIn>(&FadeIn::initWithDuration, duration);
    if (!a) return nullptr;
    // Only the end is fixed. The fade starts from the node's current opacity, so a node that is
    // already opaque shows no change.
    a->_end = 255;
    return a;
}
FadeIn* FadeIn::clone() const { return create(_duration); }

FadeOut* FadeOut::create(double duration) {
    auto* a = createWith<FadeOut>(&FadeOut::initWithDuration, duration);
    if (!a) return nullptr;
    a->_end = 0;
    return a;
}
FadeOut* FadeOut::clone() const { return create(_duration); }

// ---- Sequence ----------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        // Null entries are skipped, so _actions and _starts stay the same length and share their
        // indexes.
        if (!a) continue;
        a->retain();
        s->_actions.push_back(a);
        // Each start is the sum of the durations before it: members of 1, 0 and 2 s start at 0, 1
        // and 1, with a total of 3. The durations are summed here once, so a member's length
        // should not change afterwards.
        s->_starts.push_back(total);
        total += a->getDuration();
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (auto* a : _actions) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No member is started yet. update starts each one when its turn comes, so that it captures
    // the node as its predecessor left it.
    _current = 0;
    _currentStarted = false;
}

// One call may finish several members, so a long tick skips none of them. With members of 1 and 2
// s, t = 0.5 means now = 1.5: the first is ended, and the second is started and shown at (1.5 - 1)
// / 2 = 0.25. _current only moves forward, so progress that falls back does not reopen a finished
// member.
void Sequence::update(double t) {
    double now = t * _duration;
    bool atEnd = t >= 1.0;
    while (_current < _actions.size()) {
        FiniteTimeAction* a = _actions[_current];
        if (!_currentStarted) {
            a->startWithTarget(_target);
            _currentStarted = true;
        }
        double end = _starts[_current] + a->getDuration();
        // At the end every remaining member is completed in order, whatever the rounding of now. A
        // zero-length member ends where it starts, so it finishes here as soon as its start is
        // reached and needs no division.
        if (atEnd || now + kEpsilon >= end) {
            // The member is over: show its end and stop it before moving on.
            a->update(1.0);
            if (!_target) return; // the member's end stopped the sequence (and the member)
            a->stop();
            ++_current;
            _currentStarted = false;
            continue;
        }
        double local = (now - _starts[_current]) / a->getDuration();
        a->update(std::clamp(local, 0.0, 1.0));
        break;
    }
}

// Only the running member needs stopping: earlier ones were stopped by update and later ones never
// started. Moving _current past the last member makes any further update do nothing until the next
// start.
void Sequence::stop() {
    if (_current < _actions.size() && _currentStarted) {
        _actions[_current]->stop();
        _currentStarted = false;
    }
    _current = _actions.size();
    ActionInterval::stop();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : _actions) copies.push_back(a->clone());
    return create(copies);
}

// The members are reversed one by one and put in the opposite order: a MoveBy then Show becomes
// Hide then the negated MoveBy. If one has no finite reverse, as with FadeTo, the whole result is
// null.
Action* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        Action* r = (*it)->reverse();
        auto* f = dynamic_cast<FiniteTimeAction*>(r);
        if (!f) return nullptr;
        reversed.push_back(f);
    }
    return create(reversed);
}

// ---- Spawn ---------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    double longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->_actions.push_back(a);
        // The longest member sets the length, so none is cut short; with no members it is 0.
        longest = std::max(longest, a->getDuration());
    }
    s->_finished.assign(s->_actions.size(), false);
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (auto* a : _actions) a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    // All members start together before any is updated, so they capture the same state of the
    // node, unlike those of a Sequence.
    for (auto* a : _actions) a->startWithTarget(target);
}

void Spawn::update(double t) {
    double now = t * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* a = _actions[i];
        double d = a->getDuration();
        // Time is shared, and each member has its own progress: with members of 1 and 4 s, t = 0.5
        // means now = 2, so the first is over and the second is at 0.5. A zero-length member is
        // complete at the first update, and at t = 1 all are.
        double local = (d > 0 && t < 1.0) ? now / d : 1.0;
        if (local + kEpsilon >= 1.0) {
            a->update(1.0);
            if (!_target) return; // the member's end stopped the spawn (and its members)
            a->stop();
            _finished[i] = true;
        } else {
            a->update(std::clamp(local, 0.0, 1.0));
        }
    }
}

// Members that reached their end were already stopped by update, so the flags keep them from being
// stopped twice.
void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (!_finished[i]) {
            _actions[i]->stop();
            _finished[i] = true;
        }
    }
    ActionInterval::stop();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : _actions) copies.push_back(a->clone());
    return create(copies);
}

// ---- Repeat ----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, uint32_t times) {
    if (!action) return nullptr;
    auto* r = createWith<Repeat>(&Repeat::initWithDuration, action->getDuration() * static_cast<double>(times));
    if (!r) return nullptr;
    action->retain();
    r->_inner = action;
    r->_times = times;
    return r;
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _done = 0;
    _innerRunning = false;
    // With a count of 0 the inner action is never started. The duration is then 0 too, so the
    // first step finishes the repeat.
    if (_times > 0) {
        _inner->startWithTarget(target);
        _innerRunning = true;
    }
}

void Repeat::update(double t) {
    double d = _inner->getDuration();
    // Iterations completed so far, as a fraction; reckoned from elapsed time so that a
    // very large count keeps its precision.
    double pos = (t >= 1.0) ? static_cast<double>(_times) : (d > 0 ? (t * _duration) / d : 0.0);
    // Passes missed in a long tick are caught up one at a time, each with its end, stop and
    // restart, so call-backs run the full number of times. With a 0.5 s inner action, 3 times and
    // t = 0.8, pos is 1.2 / 0.5 = 2.4: two passes complete and the third is shown at 0.4. A
    // zero-length inner action runs all its passes in the single update at t = 1.
    while (_done < _times && pos + kEpsilon >= static_cast<double>(_done + 1)) {
        _inner->update(1.0);
        if (!_target) return; // a call-back in the inner action stopped the repeat
        _inner->stop();
        _innerRunning = false;
        ++_done;
        // There is no restart after the last pass, which would capture new starting values and
        // leave the inner action running.
        if (_done < _times) {
            _inner->startWithTarget(_target);
            _innerRunning = true;
        }
    }
    if (_done < _times && _innerRunning) _inner->update(std::clamp(pos - static_cast<double>(_done), 0.0, 1.0));
}

void Repeat::stop() {
    if (_innerRunning) {
        _inner->stop();
        _innerRunning = false;
    }
    ActionInterval::stop();
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

// ---- RepeatForever ---------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* r = new RepeatForever();
    action->retain();
    r->_inner = action;
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::step(double dt) {
    _inner->step(dt);
    if (!_target) return; // a call-back in the inner action stopped this one
    // A zero-length inner action runs once a tick rather than without end.
    if (_inner->isDone()) {
        // The time past the end is carried into the next pass so that the loop does not drift: a 1
        // s action at 1.1 s hands on 0.1. It must be read before the restart, which sets the
        // elapsed time back to 0.
        double over = _inner->getDuration() > 0 ? _inner->getElapsed() - _inner->getDuration() : 0.0;
        _inner->stop();
        _inner->startWithTarget(_target);
        _inner->step(0.0);
        // The zero step above may itself have run a call-back that stopped this action, so the
        // target is checked again. Only one restart happens per tick; an overrun longer than a
        // whole pass stays in the inner action's elapsed time and is worked off one pass per tick.
        if (over > 0 && _target) _inner->step(over);
    }
}

void RepeatForever::stop() {
    // The inner action goes first, while this one still has its target.
    _inner->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

// ---- Easing ------------------------------------------------------------------------------

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    _inner = action;
    return initWithDuration(action->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

// The end bypasses the curve, so the inner action gets exactly 1.0 and lands on its end value even
// where the formula would round.
void ActionEase::update(double t) { _inner->update(t >= 1.0 ? 1.0 : ease(t)); }

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    return createWith<EaseBackOut>(&EaseBackOut::initWithAction, action);
}
// Runs past the end and settles back: t = 0.5 gives about 1.088, so a move is then nearly 9%
// beyond its goal.
double EaseBackOut::ease(double t) const {
    const double overshoot = 1.70158;
    t -= 1.0;
    return t * t * ((overshoot + 1) * t + overshoot) + 1.0;
}
EaseBackOut* EaseBackOut::clone() const { return create(_inner->clone()); }

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    return createWith<EaseSineOut>(&EaseSineOut::initWithAction, action);
}
// Fast at first and slowing towards the end: half the time gives about 0.707 of the way.
double EaseSineOut::ease(double t) const { return std::sin(t * M_PI / 2.0); }
EaseSineOut* EaseSineOut::clone() const { return create(_inner->clone()); }

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = createWith<EaseIn>(&EaseIn::initWithAction, action);
    if (!e) return nullptr;
    e->_rate = rate;
    return e;
}
// A rate above 1 starts slowly: with rate 2, t = 0.5 gives 0.25. A rate of 1 leaves progress
// unchanged.
double EaseIn::ease(double t) const { return std::pow(t, static_cast<double>(_rate)); }
EaseIn* EaseIn::clone() const { return create(_inner->clone(), _rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    auto* e = createWith<EaseOut>(&EaseOut::initWithAction, action);
    if (!e) return nullptr;
    e->_rate = rate;
    return e;
}
double EaseOut::ease(double t) const { return std::pow(t, 1.0 / static_cast<double>(_rate)); }
EaseOut* EaseOut::clone() const { return create(_inner->clone(), _rate); }

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    if (!action) return nullptr;
    auto* e = createWith<EaseElasticInOut>(&EaseElasticInOut::initWithAction, action);
    if (!e) return nullptr;
    e->_period = period;
    return e;
}
double EaseElasticInOut::ease(double t) const {
    // The ends are returned as they are because the damped sine does not reach exactly 0 or 1
    // there.
    if (t <= 0.0 || t >= 1.0) return t;
    // A period of 0 or less falls back to 0.45.
    double p = _period > 0 ? _period : 0.3 * 1.5;
    double s = p / 4.0;
    // Time is mapped to -1 to 1, so the swing grows in the first half and dies away in the second.
    // The quarter-period shift s makes the sine -1 at the middle, where both formulas give 0.5 and
    // so join without a jump. The result can leave 0 to 1 on either side.
    t = t * 2.0 - 1.0;
    if (t < 0) return -0.5 * std::pow(2.0, 10.0 * t) * std::sin((t - s) * 2.0 * M_PI / p);
    return std::pow(2.0, -10.0 * t) * std::sin((t - s) * 2.0 * M_PI / p) * 0.5 + 1.0;
}
EaseElasticInOut* EaseElasticInOut::clone() const { return create(_inner->clone(), _period); }

} // namespace engine
