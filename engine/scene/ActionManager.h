// Runs actions on their target nodes, one step per tick. Actions are retained while
// they run; a finished action is stopped and released.
#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const { return _paused.count(target) != 0; }

    // One step of every running action; now is the engine time of this tick.
    void update(double now);
    void setTime(double now) { _now = now; }

private:
    struct Entry {
        Action* action;
        Node* target;
        double lastTime;
        bool removed;
    };
    void stopEntry(Entry& e);
    std::vector<Entry> _entries;
    std::unordered_set<const Node*> _paused;
    double _now = 0;
    bool _inUpdate = false;
};

} // namespace engine
