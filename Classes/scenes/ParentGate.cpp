/*
 * Lays a gate over the running scene and runs a stored action once both corners have been held.
 * Touch callbacks only record which corner each finger is in; tick reads that record every frame,
 * advances the two hold times and decides whether to pass, wait or give up. Both endings go
 * through close, which marks the gate done at once and removes the node a little later.
 */
#include "scenes/ParentGate.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {
// Raised by ask and by tick. The difference covers gates that gave up, are still open or ended
// with their scene.
uint64_t gShown = 0;
uint64_t gPassed = 0;

const char* purposeName(ParentGate::Purpose p) {
    switch (p) {
    case ParentGate::Purpose::LeaveLevel: return "leave the level";
    case ParentGate::Purpose::Share: return "share";
    case ParentGate::Purpose::LeaveGame: return "leave the game";
    }
    return "";
}
} // namespace

const char* const ParentGate::kLine = "Grown-ups: hold the top-left and bottom-right corners for 3 seconds";

uint64_t ParentGate::timesShown() { return gShown; }
uint64_t ParentGate::timesPassed() { return gPassed; }
void ParentGate::resetCounts() { gShown = gPassed = 0; }

Rect ParentGate::cornerRect(int c) {
    const Size win = Director::getInstance()->getWinSize();
    // The y axis points up. On a 1024 x 768 window corner 0 spans x 0 to 120 and y 648 to 768,
    // corner 1 x 904 to 1024 and y 0 to 120.
    return c == 0 ? Rect(0, win.height - kCorner, kCorner, kCorner) : Rect(win.width - kCorner, 0, kCorner, kCorner);
}

int ParentGate::cornerAt(const Vec2& p) {
    for (int c = 0; c < 2; ++c)
        if (cornerRect(c).containsPoint(p)) return c;
    return -1;
}

ParentGate* ParentGate::create() { return createAutoreleased<ParentGate>(); }

ParentGate* ParentGate::current() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // A closed gate stays a child until its removal action runs; skipping it lets a new one open
    // meanwhile.
    for (Node* n : scene->getChildren())
        if (auto* gate = dynamic_cast<ParentGate*>(n); gate && !gate->_done) return gate;
    return nullptr;
}

ParentGate* ParentGate::ask(Purpose purpose, std::function<void()> passed) {
    Scene* scene = Director::getInstance()->getRunningScene();
    // A refused ask drops its action without running it.
    if (!scene || current()) return nullptr;
    ParentGate* gate = create();
    if (!gate) return nullptr;
    gate->_purpose = purpose;
    gate->_passed = std::move(passed);
    scene->addChild(gate, kZ);
    ++gShown;
    logWithTag(LogPriority::Debug, "ParentGate", "asked to %s", purposeName(purpose));
    return gate;
}

bool ParentGate::init() {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(40, 20, 60, 150), win.width, win.height), 0);

    if (Label* line = Label::createWithSystemFont(kLine, "Arial", 30)) {
        line->setPosition(win.width / 2, win.height / 2);
        line->setTextColor(Color4B(255, 255, 255, 255));
        addChild(line, 1);
    }
    // In each corner a ring, and a disc inside it that grows as the corner is held.
    for (int c = 0; c < 2; ++c) {
        const Rect r = cornerRect(c);
        const Vec2 centre(r.getMidX(), r.getMidY());
        if (Sprite* ring = Sprite::create("Gate_Ring.png")) {
            ring->setPosition(centre);
            addChild(ring, 1);
        }
        if ((_fills[c] = Sprite::create("White_Dot.png"))) {
            _fills[c]->setPosition(centre);
            _fills[c]->setColor(Color3B(255, 120, 170));
            // A full disc is 0.8 x 120 = 96 units wide, so a picture 32 wide gets scale 3. The
            // floor of 1 prevents division by zero.
            _fillScale = (kCorner * 0.8f) / std::max(1.f, _fills[c]->getContentSize().width);
            _fills[c]->setScale(0.f);
            addChild(_fills[c], 2);
        }
    }

    // Asked before everything under it (it is drawn last), and nothing under it sees a touch.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* t, Event*) {
        // Touches outside both corners are stored as -1, which tick treats as stray.
        _fingers[t->getID()] = cornerAt(t->getLocation());
        return true;
    };
    touches->onTouchMoved = [this](Touch* t, Event*) {
        int& corner = _fingers[t->getID()];
        // Leaving the corner is final for that finger: sliding back doesn't count until it lifts
        // and presses again.
        if (corner >= 0 && cornerAt(t->getLocation()) != corner) corner = -1;
    };
    touches->onTouchEnded = [this](Touch* t, Event*) { _fingers.erase(t->getID()); };
    touches->onTouchCancelled = touches->onTouchEnded;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    schedule([this](float dt) { tick(dt); }, 0.f, "ParentGate");
    return true;
}

void ParentGate::tick(float dt) {
    if (_done) return;
    bool held[2] = {false, false};
    bool stray = false;
    for (const auto& [id, corner] : _fingers) {
        if (corner < 0) stray = true;
        else held[corner] = true;
    }
    for (int c = 0; c < 2; ++c) {
        if (stray) {
            _held[c] = _fullFor[c] = 0.f;
        } else if (held[c]) {
            // Capped, so progress stops at 1 and a long hold earns nothing extra.
            _held[c] = std::min(kHold, _held[c] + dt);
            _fullFor[c] = 0.f;
        } else if (_held[c] >= kHold) {
            // Full, waiting for the other corner.
            _fullFor[c] += dt;
            // The second corner must be full before this runs out. It needs 3 of the 5 s, leaving
            // a mouse about 2 s to travel.
            if (_fullFor[c] > kKeepFull) _held[c] = _fullFor[c] = 0.f;
        } else {
            // A partly filled ring empties as soon as it is released.
            _held[c] = 0.f;
        }
        if (_fills[c]) _fills[c]->setScale(_fillScale * progress(c));
    }
    if (_held[0] >= kHold && _held[1] >= kHold) {
        ++gPassed;
        logWithTag(LogPriority::Debug, "ParentGate", "passed: %s", purposeName(_purpose));
        // Moved out and run last, after close, because the action may open another gate or change
        // the scene.
        std::function<void()> passed = std::move(_passed);
        close();
        if (passed) passed();
        return;
    }
    // A full ring that is waiting counts as filling. A stray finger doesn't, so the gate gives up
    // even while one rests on the screen.
    const bool filling = held[0] || held[1] || _held[0] > 0.f || _held[1] > 0.f;
    _idle = filling ? 0.f : _idle + dt;
    if (_idle >= kGiveUp) close();
}

// Gone from the next frame on; from now on it takes no touch and asks nothing.
void ParentGate::close() {
    _done = true;
    setVisible(false);
    getEventDispatcher()->removeEventListenersForTarget(this);
    unschedule("ParentGate");
    // Removal is left to an action because close is called from inside tick, which still needs the
    // object.
    runAction(RemoveSelf::create());
}
