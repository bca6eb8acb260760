/*
 * Keeps a list of action and target pairs and steps them against an absolute engine time.
 * addAction retains an action and starts it; update gives it the time since its own last step and
 * stops it once it is done; the remove calls stop it early. While update runs, ended entries are
 * just marked removed and stay in place, so its indices hold; the outermost update then sweeps
 * them out and releases their actions. Pausing is kept per target, not per action.
 */
#include "engine/scene/ActionManager.h"

#include <algorithm>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

// A target already paused stays paused when paused is false, and paused true holds back its other
// actions too. The target is not retained by the entry, so its actions must be removed before it
// goes.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    for (const Entry& e : _entries)
        if (!e.removed && e.action == action) return; // already running
    action->retain();
    _entries.push_back({action, target, _now, false});
    if (paused) _paused.insert(target);
    action->startWithTarget(target);
}

void ActionManager::stopEntry(Entry& e) {
    if (e.removed) return;
    e.removed = true;
    e.action->stop();
    // Outside update the entry goes at once, which shifts the entries and invalidates e: hence the
    // copy in a, and the callers' return right after this call.
    if (!_inUpdate) {
        Action* a = e.action;
        _entries.erase(std::find_if(_entries.begin(), _entries.end(), [&](const Entry& x) { return &x == &e; }));
        a->release();
    }
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : _entries) {
        if (!e.removed && e.action == action) {
            stopEntry(e);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    for (Entry& e : _entries) {
        if (!e.removed && e.target == target && e.action->getTag() == tag) {
            stopEntry(e);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, const Node* target) {
    // Collected first because removeAction may erase from _entries, which would upset a loop over
    // it.
    std::vector<Action*> doomed;
    for (const Entry& e : _entries)
        if (!e.removed && e.target == target && e.action->getTag() == tag) doomed.push_back(e.action);
    for (Action* a : doomed) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    std::vector<Action*> doomed;
    for (const Entry& e : _entries)
        if (!e.removed && e.target == target) doomed.push_back(e.action);
    for (Action* a : doomed) removeAction(a);
    _paused.erase(target);
}

void ActionManager::removeAllActions() {
    std::vector<Action*> doomed;
    for (const Entry& e : _entries)
        if (!e.removed) doomed.push_back(e.action);
    for (Action* a : doomed) removeAction(a);
    _paused.clear();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : _entries)
        if (!e.removed && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t n = 0;
    for (const Entry& e : _entries)
        if (!e.removed && e.target == target) ++n;
    return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const Entry& e : _entries)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(const Node* target) { _paused.insert(target); }

void ActionManager::resumeTarget(const Node* target) {
    // A target that was not paused keeps its times; resetting them would lose the time since its
    // last step.
    if (_paused.erase(target) == 0) return;
    // Time spent paused does not count.
    for (Entry& e : _entries)
        if (e.target == target) e.lastTime = _now;
}

void ActionManager::update(double now) {
    _now = now;
    bool outer = !_inUpdate;
    _inUpdate = true;
    // Actions started during this pass (by a call-back, say) get their first step in the
    // same tick, with no time gone by: a zero-length action ends in the tick it starts.
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].removed) continue;
        if (_paused.count(_entries[i].target)) {
            _entries[i].lastTime = now;
            continue;
        }
        Action* action = _entries[i].action;
        Node* target = _entries[i].target;
        double dt = now - _entries[i].lastTime;
        _entries[i].lastTime = now;
        // Both stay alive through the step even if the step removes them.
        action->retain();
        target->retain();
        action->step(dt);
        // _entries may have grown: index again.
        if (!_entries[i].removed && action->isDone()) {
            // Marked before stop(), so a remove call made from within stop() finds no live entry
            // and cannot stop the action twice.
            _entries[i].removed = true;
            action->stop();
        }
        target->release();
        action->release();
    }
    if (outer) {
        _inUpdate = false;
        std::vector<Action*> finished;
        // The pointers are gathered inside the predicate because remove_if leaves the tail entries
        // with unspecified values. With the middle one of A, B, C removed, the list becomes A, C
        // and B is released after the erase.
        auto it = std::remove_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
            if (e.removed) finished.push_back(e.action);
            return e.removed;
        });
        _entries.erase(it, _entries.end());
        for (Action* a : finished) a->release();
    }
}

} // namespace engine
