// The engine under the game's rough handling: nodes that go away from inside their own
// touch handlers, actions and timers; scenes replaced from anywhere, mid-transition too;
// input switched off with a finger down; the director torn down with work pending.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "HalfwaySwap.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Menu.h"
#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

using namespace engine;

namespace {

// A node that counts how often it enters and leaves, and can act as it leaves.
class Watch : public Node {
public:
    ENGINE_CREATE_FUNC(Watch)
    int entered = 0, exited = 0;
    // Called after Node::onExit() and after the count, so the node has already left when the hook
    // changes the tree around it.
    std::function<void()> onLeave;
    void onEnter() override {
        Node::onEnter();
        ++entered;
    }
    void onExit() override {
        Node::onExit();
        ++exited;
        if (onLeave) onLeave();
    }
};

using enginetest::HalfwaySwap;

// Looked up on each call and not stored, because restartHost() puts a fresh director in place in
// the middle of a test.
Director* director() { return Director::getInstance(); }
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

class AdversarialTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        director()->runWithScene(scene);
    }

    // A 100 x 100 node at the origin with a touch listener that claims every touch and
    // writes what it gets into the journal.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name is copied into the closures because they run long after listen() has returned.
        // Tests that need another reaction replace onTouchBegan on the returned listener and keep
        // the other three handlers.
        l->onTouchBegan = [this, name](Touch* t, Event*) {
            journal.push_back(name + " began");
            lastTouch = t;
            return true;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + " cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* addBox(Node* parent, int z = 0) {
        // The parent holds the node and the caller gets a plain pointer. A test that looks at the
        // box after its removal needs a RefPtr of its own.
        Node* n = Node::create();
        n->setContentSize(Size(100, 100));
        parent->addChild(n, z);
        return n;
    }
    // A scene with a layer whose repeating timer counts into ticks.
    Scene* countingScene(int* ticks) {
        Scene* s = Scene::create();
        Node* n = Node::create();
        s->addChild(n);
        // With an interval of 0 the timer ticks on each frame, so a count that stands still over a
        // few frames shows that it has stopped. The counter belongs to the caller and must live as
        // long as the timer.
        n->schedule([ticks](float) { ++*ticks; }, 0.f, "count");
        return s;
    }

    // Held by the director, not by this pointer. A test that changes scenes and then goes round
    // its loop again must set this to the new scene first.
    Scene* scene = nullptr;
    std::vector<std::string> journal;
    // Kept as an address to ask hasClaimed() about. The tests don't read through it, since the
    // touch may be over and gone by then.
    const Touch* lastTouch = nullptr;
};

using Strings = std::vector<std::string>;

// ---- Nodes that go away from inside their own call-backs ---------------------------------

TEST_F(AdversarialTest, ANodeRemovedByItsOwnTouchHandlerGetsNoMoreOfThatTouch) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        journal.clear();
        RefPtr<Node> box(addBox(scene));
        Node* raw = box.get();
        auto* l = listen(raw, "box");
        // Removal with cleanup takes the listener out of the dispatcher, and this reference keeps
        // it there to be asked about its claim and its registration afterwards.
        RefPtr<EventListenerTouchOneByOne> keep(l);
        l->onTouchBegan = [this, raw, cleanup](Touch* t, Event*) {
            lastTouch = t;
            raw->removeFromParentAndCleanup(cleanup);
            journal.push_back("began, tag " + std::to_string(raw->getTag())); // still alive here
            return true;
        };
        host().touchBegin(Vec2(10, 10));
        step();
        host().touchMove(Vec2(20, 10));
        host().touchEnd(Vec2(20, 10));
        step();
        EXPECT_EQ(journal, (Strings{"began, tag -1"}));
        // The touch is over: no listener may still hold it, or a later touch made at the
        // same address would reach it without a began.
        EXPECT_FALSE(l->hasClaimed(lastTouch));
        // Cleanup unregisters the listener along with the node's other work. Without cleanup it
        // stays registered, since the node may come back, and the test has to take it out by hand
        // before the box goes.
        EXPECT_EQ(l->isRegistered(), !cleanup);
        dispatcher()->removeEventListener(l);
    }
}

TEST_F(AdversarialTest, ANodeRemovedByItsOwnActionStopsCleanly) {
    struct Case {
        const char* name;
        std::function<Action*(Node*, int* after)> make;
    };
    // Placed after the removal in each sequence, so a count above zero means that the action went
    // on past the point where its node left.
    auto counter = [](int* after) { return CallFunc::create([after] { ++*after; }); };
    const std::vector<Case> cases = {
        {"RemoveSelf mid-sequence",
         [counter](Node*, int* after) {
             return Sequence::create(DelayTime::create(0.1), RemoveSelf::create(true), counter(after));
         }},
        {"CallFunc removing its node",
         [counter](Node* n, int* after) {
             // Here an ordinary call-back removes the node, not an action made for it. The move
             // that follows would still take 0.2 s, so there is something left for the removal to
             // cut short.
             return Sequence::create(DelayTime::create(0.1), CallFunc::create([n] { n->removeFromParent(); }),
                                     MoveBy::create(0.2, Vec2(5, 0)), counter(after));
         }},
        {"RemoveSelf inside a repeat",
         [counter](Node*, int* after) {
             return Repeat::create(
                 Sequence::create(MoveBy::create(0.1, Vec2(1, 0)), RemoveSelf::create(true), counter(after)), 3);
         }},
        {"RemoveSelf inside a repeat-forever",
         [counter](Node*, int* after) {
             // This one has no end of its own: if the removal did not stop it, it would start over
             // and still be counted as running at the end.
             return RepeatForever::create(
                 Sequence::create(ScaleTo::create(0.1, 2.f), RemoveSelf::create(true), counter(after)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int after = 0;
        Node* n = addBox(scene);
        n->runAction(c.make(n, &after));
        // Half a second is more than the longest finite case needs (three passes of 0.1 s, or 0.1
        // s and 0.2 s), so an action that went on would have reached the counter by now.
        step(30);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        EXPECT_EQ(after, 0) << "a removed node's action went on";
        // The action manager is asked, not the node, because the node may be gone after its
        // removal.
        EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
    }
    // Without cleanup the sequence goes on, paused, until the node is back.
    RefPtr<Node> n(addBox(scene));
    int after = 0;
    n->runAction(
        Sequence::create(DelayTime::create(0.1), RemoveSelf::create(false), DelayTime::create(0.1), counter(&after)));
    step(30);
    EXPECT_EQ(after, 0);
    scene->addChild(n.get());
    // The first delay and the removal took about 6 frames, and the other 24 passed while the
    // sequence was paused. The second 0.1 s therefore starts with the return to the scene: 5
    // frames are not enough, the sixth makes the call.
    step(5);
    EXPECT_EQ(after, 0);
    step();
    EXPECT_EQ(after, 1);
}

TEST_F(AdversarialTest, ANodeRemovedByItsOwnTimerLivesToTheEndOfTheCallback) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        Node* n = addBox(scene);
        // Differs from both the default tag of -1 and the 0 that seen starts with, so reading 5
        // shows that the call-back still had the real node.
        n->setTag(5);
        int seen = 0, fired = 0;
        n->scheduleOnce(
            [n, cleanup, &seen](float) {
                n->removeFromParentAndCleanup(cleanup);
                seen = n->getTag(); // the node is still there until its call-back returns
            },
            0.1f, "leave");
        n->schedule([&fired](float) { ++fired; }, 0.f, "every frame");
        step(10);
        EXPECT_EQ(seen, 5);
        // Taken at frame 10, some frames after the removal at about frame 6, so it doesn't matter
        // which of the two timers ran first in that frame.
        int firedAtRemoval = fired;
        step(10);
        EXPECT_EQ(fired, firedAtRemoval);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
    // The pass without cleanup did not cancel its timers on removal. They are gone because the
    // scene was the node's last owner and the node took them with it.
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

TEST_F(AdversarialTest, AParentRemovedWhileItsChildsActionRuns) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        RefPtr<Node> parent(addBox(scene));
        RefPtr<Node> child(addBox(parent.get()));
        child->runAction(MoveBy::create(1.0, Vec2(60, 0)));
        // The child moves 1 unit a frame, so it stands at 30 when its parent leaves. The 60 frames
        // that follow would carry it to 60 if the removal did not reach down to children.
        step(30);
        parent->removeFromParentAndCleanup(cleanup);
        step(60);
        EXPECT_NEAR(child->getPositionX(), 30.f, 0.01f); // stopped or paused, not moving
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);
        // Removal without cleanup only pauses the move, so back in the scene it needs just the 30
        // frames it still had to run.
        if (!cleanup) {
            scene->addChild(parent.get());
            step(30);
            EXPECT_FLOAT_EQ(child->getPositionX(), 60.f);
        }
        parent->removeFromParent();
        child.reset();
        parent.reset(); // both go away here; nothing may still point at them
        step(2);
    }
}

// A node whose onExit takes a sibling away must not make its parent lose track of which
// child is where.
TEST_F(AdversarialTest, ALeavingChildThatRemovesASiblingLeavesTheParentConsistent) {
    Node* parent = addBox(scene);
    Node* first = addBox(parent);
    Watch* middle = Watch::create();
    parent->addChild(middle);
    Node* last = addBox(parent);
    // The children are first, middle and last, at 0, 1 and 2. While middle leaves, first goes too,
    // so middle moves to 0 and last to 1. A parent that had noted index 1 before the exit would
    // now drop last and keep middle.
    middle->onLeave = [parent, first] { parent->removeChild(first); };
    parent->removeChild(middle);
    ASSERT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(parent->getChildren()[0], last);
    EXPECT_EQ(last->getParent(), parent);
    step();

    // The same with everything going at once.
    Watch* a = Watch::create();
    Node* b = addBox(parent);
    parent->addChild(a);
    // The list is last, b, a by now, and a takes b out while the parent is still going through it.
    a->onLeave = [parent, b] { parent->removeChild(b); };
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    step();
}

// ---- Scene changes from anywhere ---------------------------------------------------------

TEST_F(AdversarialTest, TheRunningSceneIsReplacedFromATouchATimerOrAnAction) {
    enum class From { Touch, Timer, Action };
    struct Case {
        const char* name;
        From from;
        bool transition;
    };
    const Case cases[] = {
        {"touch, at once", From::Touch, false},   {"touch, through a transition", From::Touch, true},
        {"timer, at once", From::Timer, false},   {"timer, through a transition", From::Timer, true},
        {"action, at once", From::Action, false}, {"action, through a transition", From::Action, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int oldTicks = 0;
        Scene* old = countingScene(&oldTicks);
        director()->replaceScene(old);
        step();
        Node* layer = old->getChildren()[0];
        // The layer needs an area for the touch case, where the finger goes down at (10, 10).
        layer->setContentSize(Size(100, 100));
        Scene* next = Scene::create();
        Node* box = addBox(next);
        journal.clear();
        listen(box, "next");
        // The new scene is autoreleased and nobody holds it until this runs. So the three triggers
        // below fire at once or within the next frame, before the pool lets it go.
        auto change = [c, next] {
            Scene* s = c.transition ? static_cast<Scene*>(HalfwaySwap::create(1.0, next)) : next;
            Director::getInstance()->replaceScene(s);
        };
        if (c.from == From::Touch) {
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [change](Touch*, Event*) {
                change();
                return true;
            };
            dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
            host().touchBegin(Vec2(10, 10));
        } else if (c.from == From::Timer) {
            layer->scheduleOnce([change](float) { change(); }, 0.f, "go");
        } else {
            layer->runAction(CallFunc::create(change));
        }
        step();
        host().touchEnd(Vec2(10, 10)); // the finger of the touch case lifts on the new scene
        // The transition lasts 60 frames, and the extra one leaves time for the director to bring
        // in the scene behind it.
        step(c.transition ? 61 : 1);
        EXPECT_EQ(director()->getRunningScene(), next);
        EXPECT_TRUE(dispatcher()->isEnabled());
        int ticks = oldTicks;
        step(5);
        EXPECT_EQ(oldTicks, ticks) << "the old scene's timer outlived it";
        // The finger went down on the old scene, so its release must not reach a listener of the
        // new scene that had no began for it.
        EXPECT_TRUE(journal.empty());
        host().tap(Vec2(10, 10));
        EXPECT_EQ(journal, (Strings{"next began", "next ended"}));
    }
}

TEST_F(AdversarialTest, TheLastOfTwoReplacementsInOneFrameWins) {
    for (bool transitions : {false, true}) {
        SCOPED_TRACE(transitions ? "transitions" : "plain scenes");
        // The references keep both counters readable, since the scene that loses is dropped
        // together with its children.
        RefPtr<Watch> first(Watch::create()), second(Watch::create());
        Scene* a = Scene::create();
        a->addChild(first.get());
        Scene* b = Scene::create();
        b->addChild(second.get());
        scene->scheduleOnce(
            [a, b, transitions](float) {
                Director::getInstance()->replaceScene(transitions ? HalfwaySwap::create(1.0, a) : a);
                Director::getInstance()->replaceScene(transitions ? HalfwaySwap::create(1.0, b) : b);
            },
            0.f, "twice");
        // A transition of 1 s takes 60 frames. Two more cover the frame in which the timer asks
        // for it and the change at its end.
        step(62);
        EXPECT_EQ(director()->getRunningScene(), b);
        // Zero, and not one enter with one exit: a scene replaced again within the same frame is
        // dropped before it ever becomes the running one.
        EXPECT_EQ(first->entered, 0);
        EXPECT_EQ(second->entered, 1);
        EXPECT_TRUE(dispatcher()->isEnabled());
        // The old scene left when b came in, and the next pass schedules its timer on this
        // pointer.
        scene = b;
    }
}

// A scene change asked for while a transition runs (by a timer of either scene) ends the
// scene that was coming in as well: its nodes leave and its timers stop.
TEST_F(AdversarialTest, ASceneChangeDuringATransitionEndsTheSceneThatWasComingIn) {
    for (bool secondIsTransition : {false, true}) {
        SCOPED_TRACE(secondIsTransition ? "a second transition" : "a plain scene");
        int ticks = 0;
        RefPtr<Scene> coming(countingScene(&ticks));
        RefPtr<Watch> watch(Watch::create());
        coming->addChild(watch.get());
        // The reference bridges the frames until the timer hands the scene to the director. An
        // autoreleased scene without one would be gone after the first frame.
        RefPtr<Scene> lastRef(Scene::create()); // asked for a quarter second later
        Scene* last = lastRef.get();
        // At 0.25 s the swap, due at 0.5 s, has not happened yet. The incoming scene is still
        // hidden but already entered, and that is why its timers run and can ask for the change.
        coming->getChildren()[0]->scheduleOnce(
            [last, secondIsTransition](float) {
                Director::getInstance()->replaceScene(
                    secondIsTransition ? static_cast<Scene*>(HalfwaySwap::create(1.0, last)) : last);
            },
            0.25f, "change");
        director()->replaceScene(HalfwaySwap::create(1.0, coming.get()));
        // The request comes after about 15 frames and a second transition takes 60 more, so 200
        // frames see both to their end.
        step(200);
        EXPECT_EQ(director()->getRunningScene(), last);
        EXPECT_TRUE(dispatcher()->isEnabled());
        EXPECT_FALSE(coming->isRunning());
        EXPECT_EQ(watch->entered, 1);
        // One enter and one exit: the scene that was coming in is properly left, although it never
        // became the running scene by itself.
        EXPECT_EQ(watch->exited, 1);
        int seen = ticks;
        step(10);
        EXPECT_EQ(ticks, seen) << "the scene that never arrived kept its timers";
        scene = last;
    }
}

TEST_F(AdversarialTest, DestroyingTheDirectorWithWorkPendingEverywhere) {
    for (bool midTransition : {false, true}) {
        SCOPED_TRACE(midTransition ? "mid-transition" : "no transition");
        RefPtr<Node> kept(addBox(scene));
        RefPtr<Node> outside(Node::create()); // in no scene
        int fired = 0;
        // One node sits in the running scene, where its work is active, and the other in none,
        // where its work waits. Both give the director an action, a one-shot timer, a repeating
        // timer and a listener to let go of.
        for (Node* n : {kept.get(), outside.get()}) {
            n->runAction(Sequence::create(MoveBy::create(1.0, Vec2(1, 0)), CallFunc::create([&fired] { ++fired; })));
            n->scheduleOnce([&fired](float) { ++fired; }, 0.5f, "once");
            n->schedule([&fired](float) { ++fired; }, 0.1f, "often");
            listen(n, "n");
        }
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [&fired](KeyCode, Event*) { ++fired; };
        // A listener with a fixed priority belongs to no node, so no node's removal can take it
        // away: the dispatcher has to drop it.
        dispatcher()->addEventListenerWithFixedPriority(keys, 1);
        if (midTransition) {
            int ticks = 0;
            director()->replaceScene(HalfwaySwap::create(1.0, countingScene(&ticks)));
            step(20);
        }
        host().touchBegin(Vec2(10, 10));
        // Queued work that has had no frame to run in before the director goes.
        director()->performInEngineThread([&fired] { ++fired; });
        Node::create()->runAction(MoveBy::create(1.0, Vec2(1, 0))); // autoreleased, never drained
        restartHost({});                                            // the director goes and comes back
        // What ran before the restart is allowed, such as timers during the 20 transition frames.
        // From here on nothing may count.
        fired = 0;
        // At 1.5 s this is longer than the longest piece of pending work, the 1 s move with its
        // call-back.
        step(90);
        EXPECT_EQ(fired, 0);
        EXPECT_FALSE(kept->isRunning());
        EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
        // The nodes are let go after the director that held their timers, actions and listeners,
        // so their destruction must not reach for the old one.
        kept.reset();
        outside.reset();
        // The fresh director has no scene yet, and the next pass as well as this test's end need
        // one running.
        scene = Scene::create();
        director()->runWithScene(scene);
    }
}

// ---- Listeners changed while events are delivered ----------------------------------------

TEST_F(AdversarialTest, ListenersAddedOrRemovedDuringDispatch) {
    // A higher z is asked first, so without changes the order would be late, top, middle, bottom.
    // No listener swallows, which lets the touch travel on to the nodes below.
    Node* top = addBox(scene, 3);
    Node* middle = addBox(scene, 2);
    Node* bottom = addBox(scene, 1);
    Node* late = addBox(scene, 4);
    auto* topL = listen(top, "top");
    auto* middleL = listen(middle, "middle");
    listen(bottom, "bottom");
    topL->onTouchBegan = [this, topL, middleL, late](Touch*, Event*) {
        journal.push_back("top began");
        dispatcher()->removeEventListener(topL);    // itself
        dispatcher()->removeEventListener(middleL); // another node's, not asked yet
        listen(late, "late");                       // asked from the next touch on
        return true;
    };
    host().tap(Vec2(10, 10));
    // top claimed the touch but took itself out, so it gets no end. middle was removed before its
    // turn, and late joined too late for this touch although it lies highest. That leaves bottom
    // with a full touch.
    EXPECT_EQ(journal, (Strings{"top began", "bottom began", "bottom ended"}));
    journal.clear();
    host().tap(Vec2(10, 10));
    EXPECT_EQ(journal, (Strings{"late began", "bottom began", "late ended", "bottom ended"}));
}

// ---- Input switched off with a finger down ----------------------------------------------

TEST_F(AdversarialTest, InputSwitchedOffInABeganHandler) {
    Node* box = addBox(scene);
    auto* l = listen(box, "box");
    l->onTouchBegan = [this](Touch* t, Event*) {
        journal.push_back("box began");
        lastTouch = t;
        // Input goes off inside the handler, before its return value can be taken as a claim. The
        // claim that follows must not outlast the touch.
        dispatcher()->setEnabled(false);
        return true;
    };
    host().touchBegin(Vec2(10, 10));
    step();
    host().touchMove(Vec2(20, 10));
    step();
    // The finger lifts while input is off. The listener is not told, but its claim on the touch
    // has to end all the same.
    host().touchEnd(Vec2(20, 10));
    step();
    EXPECT_EQ(journal, (Strings{"box began"}));
    EXPECT_FALSE(l->hasClaimed(lastTouch)) << "a touch that ended while input was off is still held";

    dispatcher()->setEnabled(true);
    // The new handler leaves input on, so a complete drag shows that nothing of the first touch is
    // left over: one began, one move for the single step, one end.
    l->onTouchBegan = [this](Touch*, Event*) {
        journal.push_back("box began");
        return true;
    };
    journal.clear();
    host().drag(Vec2(10, 10), Vec2(30, 10), 1);
    step();
    EXPECT_EQ(journal, (Strings{"box began", "box moved", "box ended"}));
}

// A button held while a timer switches input off, released while it is off: once input is
// back the button works again.
TEST_F(AdversarialTest, AMenuWhoseTouchEndedWhileInputWasOffTakesTheNextTouch) {
    int pressed = 0;
    MenuItem* item = MenuItem::create([&pressed](Ref*) { ++pressed; });
    item->setContentSize(Size(100, 100));
    Menu* menu = Menu::create(item);
    menu->setPosition(Vec2(50, 50));
    scene->addChild(menu);

    host().touchBegin(Vec2(50, 50));
    step();
    // The item holds the touch at this point, so there is a press in progress for the switch-off
    // to interrupt.
    EXPECT_TRUE(item->isSelected());
    scene->scheduleOnce([](float) { dispatcher()->setEnabled(false); }, 0.f, "Touch_Disable");
    step();
    host().touchEnd(Vec2(50, 50));
    step();
    dispatcher()->setEnabled(true);
    // The release came while input was off and must not count as a press, not even once input is
    // back on.
    EXPECT_EQ(pressed, 0);

    host().tap(Vec2(50, 50));
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(item->isSelected());
}

// A host that reports a new touch under an id whose old touch never ended: the old one is
// over for its listener too.
TEST_F(AdversarialTest, ABeginWithoutAnEndCancelsTheOldTouch) {
    int pressed = 0;
    MenuItem* item = MenuItem::create([&pressed](Ref*) { ++pressed; });
    item->setContentSize(Size(100, 100));
    Menu* menu = Menu::create(item);
    menu->setPosition(Vec2(50, 50));
    scene->addChild(menu);
    host().touchBegin(Vec2(50, 50));
    step();
    // The tap reuses the id of the finger still down. One press in total is right: the first touch
    // is given up without a press, and the tap brings its own.
    host().tap(Vec2(50, 50)); // same id, no end before it
    EXPECT_EQ(pressed, 1);
}

TEST_F(AdversarialTest, ATouchWhoseNodeGoesAwayBeforeItEnds) {
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        journal.clear();
        Node* below = addBox(scene, 1);
        Node* gone = addBox(scene, 2);
        listen(below, "below");
        auto* l = listen(gone, "gone");
        // The node's removal drops the listener in the pass with cleanup, and hasClaimed() is
        // still asked of it afterwards.
        RefPtr<EventListenerTouchOneByOne> keep(l);
        host().touchBegin(Vec2(10, 10));
        step();
        // Both listeners were offered the same touch, so the address is right whichever of them
        // wrote it last.
        const Touch* first = lastTouch;
        gone->removeFromParentAndCleanup(cleanup); // its last reference
        host().touchMove(Vec2(20, 10));
        host().touchEnd(Vec2(20, 10));
        step();
        // gone lies higher and is asked first, but hears nothing after its removal. below goes on
        // to the end, so losing one listener does not cut the touch short for the other.
        EXPECT_EQ(journal, (Strings{"gone began", "below began", "below moved", "below ended"}));
        EXPECT_FALSE(l->hasClaimed(first));
        // Clears away the lower box, whose listener would otherwise write into the journal of the
        // next pass as well.
        scene->removeAllChildren();
    }
}

// ---- Timers and actions in bulk and from inside each other -------------------------------

TEST_F(AdversarialTest, ManyTimersAndActionsMadeAndCancelledInOneFrame) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 50; ++i) nodes.push_back(addBox(scene));
    int fired = 0;
    // Taken before the burst timer is added. That one is a one-shot and gone by the end, so the
    // two counts must match.
    size_t timersBefore = director()->getScheduler()->timerCount();
    scene->scheduleOnce(
        [&](float) {
            for (Node* n : nodes) {
                for (int k = 0; k < 10; ++k) {
                    std::string key = "k" + std::to_string(k);
                    n->scheduleOnce([&fired](float) { ++fired; }, 0.f, key);
                    n->runAction(Sequence::create(DelayTime::create(0.f), CallFunc::create([&fired] { ++fired; })));
                    // The odd keys are cancelled right after they were made, which leaves 5 of the
                    // 10 timers on each node.
                    if (k % 2) n->unschedule(key);
                }
                // Runs in the timer call-back, before the action pass of this frame, so none of
                // the 500 sequences gets to make its call. The line below then cancels the timers
                // of 49 nodes, and the first node keeps its 5.
                n->stopAllActions();
                if (n != nodes.front()) n->unscheduleAllCallbacks();
            }
        },
        0.f, "burst");
    step(3);
    EXPECT_EQ(fired, 5); // the even keys of the one node whose timers were kept
    EXPECT_EQ(director()->getScheduler()->timerCount(), timersBefore);
    EXPECT_EQ(director()->getActionManager()->getNumberOfRunningActions(), 0u);
}

TEST_F(AdversarialTest, AKeyAskedForAgainFromAnotherNodesCallbackKeepsItsTime) {
    Node* a = addBox(scene);
    Node* b = addBox(scene);
    uint64_t firedAt = 0;
    auto run = [&firedAt](float) { firedAt = Director::getInstance()->getTotalFrames(); };
    a->scheduleOnce(run, 1.f, "Idleanimation"); // due on frame 60
    // At frame 30 this asks for 0.1 s under a key that is still pending. If it replaced the old
    // timer, the call would come at about frame 36. The key keeps its first time instead, so
    // nothing has fired by frame 59.
    b->scheduleOnce([a, run](float) { a->scheduleOnce(run, 0.1f, "Idleanimation"); }, 0.5f, "poke");
    step(59);
    EXPECT_EQ(firedAt, 0u);
    step(1);
    uint64_t first = firedAt;
    EXPECT_NE(first, 0u);
    // Half a second more would show a second timer, had the repeated request added one beside the
    // first.
    step(30);
    EXPECT_EQ(firedAt, first);
}

TEST_F(AdversarialTest, UnscheduleAllFromInsideOneOfTheNodesOwnCallbacks) {
    Node* n = addBox(scene);
    int others = 0, again = 0;
    // The node has three kinds of work pending when it cancels everything: the per-frame update, a
    // repeating timer and a one-shot that is not due yet.
    n->scheduleUpdate();
    n->schedule([&others](float) { ++others; }, 0.f, "every frame");
    n->scheduleOnce([&others](float) { ++others; }, 0.5f, "later");
    n->scheduleOnce(
        [n, &again](float) {
            n->unscheduleAllCallbacks();
            // Made after the cancelling but in the same call-back. It must survive, so the
            // cancelling may take only what existed when it was called.
            n->scheduleOnce([&again](float) { ++again; }, 0.1f, "fresh");
        },
        0.1f, "stop all");
    // Six frames reach the 0.1 s at which everything is cancelled. The second that follows is long
    // enough for both the 0.5 s one-shot, which must stay silent, and the fresh timer, which must
    // fire once.
    step(6);
    int seen = others;
    step(60);
    EXPECT_EQ(others, seen);
    EXPECT_EQ(again, 1);
    EXPECT_FALSE(n->isScheduled("stop all"));
}

TEST_F(AdversarialTest, StopAllActionsFromInsideACallFunc) {
    struct Case {
        const char* name;
        std::function<Action*(Node*, int*)> make;
    };
    // Stops the node's actions while one of them is in the middle of its own step, so the
    // composite that made the call has to notice that it was stopped before it goes on to its next
    // member.
    auto stopper = [](Node* n) { return CallFunc::create([n] { n->stopAllActions(); }); };
    const std::vector<Case> cases = {
        {"sequence",
         [stopper](Node* n, int* after) {
             return Sequence::create(MoveBy::create(0.1, Vec2(1, 0)), stopper(n),
                                     CallFunc::create([after] { ++*after; }), MoveBy::create(0.1, Vec2(1, 0)));
         }},
        {"repeat",
         [stopper](Node* n, int* after) {
             return Repeat::create(
                 Sequence::create(MoveBy::create(0.1, Vec2(1, 0)), stopper(n), CallFunc::create([after] { ++*after; })),
                 4);
         }},
        {"repeat of an instant",
         [stopper](Node* n, int* after) {
             // Nothing in this one takes time, so the four passes could all run within a single
             // frame. The stop must therefore be seen inside the repeat, not just between frames.
             return Repeat::create(Sequence::create(stopper(n), CallFunc::create([after] { ++*after; })), 4);
         }},
        {"repeat-forever",
         [stopper](Node* n, int* after) {
             return RepeatForever::create(
                 Sequence::create(ScaleTo::create(0.1, 2.f), stopper(n), CallFunc::create([after] { ++*after; })));
         }},
        {"spawn",
         [stopper](Node* n, int* after) {
             // The stop comes at the very start, when the other members have hardly begun. The
             // counter would be due after 0.05 s, which is 3 frames.
             return Spawn::create(stopper(n), MoveBy::create(0.1, Vec2(1, 0)),
                                  Sequence::create(DelayTime::create(0.05), CallFunc::create([after] { ++*after; })));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addBox(scene);
        int after = 0;
        n->runAction(c.make(n, &after));
        n->runAction(MoveBy::create(1.0, Vec2(0, 60))); // a sibling action goes too
        step(30);
        EXPECT_EQ(after, 0);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        // The cases stop at different frames, so y has no fixed value and is compared with itself.
        // The sibling move makes 1 unit a frame over 60 frames, so if it still ran, the next 30
        // frames would show it.
        float y = n->getPositionY();
        step(30);
        EXPECT_EQ(n->getPositionY(), y);
    }
}

TEST_F(AdversarialTest, WorkGivenToANodeOutsideAnySceneWaitsUntilItIsAdded) {
    RefPtr<Node> n(Node::create());
    int fired = 0;
    n->runAction(MoveBy::create(1.0, Vec2(60, 0)));
    n->scheduleOnce([&fired](float) { ++fired; }, 0.5f, "half");
    // The 1.5 s spent outside a scene are longer than both the move and the timer, so neither may
    // use up time while it waits.
    step(90);
    EXPECT_EQ(n->getPositionX(), 0.f);
    EXPECT_EQ(fired, 0);
    scene->addChild(n.get());
    // Time starts to count with addChild(): the 0.5 s timer fires on the 30th frame after it, not
    // on the 29th, and the move is then halfway at 30.
    step(29);
    EXPECT_EQ(fired, 0);
    step(1);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(n->getPositionX(), 30.f, 0.01f);
    step(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 60.f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// A timer that starts a 1 s action and a 1 s timer: both end in the same frame, as they
// do when a touch starts them.
TEST_F(AdversarialTest, AnActionAndATimerStartedTogetherEndTogether) {
    for (bool fromTimer : {true, false}) {
        SCOPED_TRACE(fromTimer ? "started by a timer" : "started by a touch");
        Node* n = addBox(scene);
        int frames = 0, timerAt = 0, actionAt = 0;
        // Both end times are read from this one counter, so they can be compared directly.
        n->schedule([&frames](float) { ++frames; }, 0.f, "frames");
        auto start = [n, &frames, &timerAt, &actionAt] {
            n->runAction(Sequence::create(DelayTime::create(1.0), CallFunc::create([&] { actionAt = frames; })));
            n->scheduleOnce([&](float) { timerAt = frames; }, 1.f, "late");
        };
        if (fromTimer) {
            // The action pass follows the timers in a frame. An action started here that counted
            // this frame at once would end one frame ahead of the timer started beside it.
            n->scheduleOnce([start](float) { start(); }, 0.f, "start");
        } else {
            auto* l = listen(n, "n");
            l->onTouchBegan = [start](Touch*, Event*) {
                start();
                return true;
            };
            host().touchBegin(Vec2(10, 10));
        }
        step(90);
        // Guards the comparison below, which would also hold if neither had run and both were
        // still 0.
        EXPECT_NE(timerAt, 0);
        EXPECT_EQ(actionAt, timerAt);
        host().touchEnd(Vec2(10, 10));
        step();
        // Takes the node away with its frame counter and listener, so that the next pass starts
        // with a box of its own.
        n->removeFromParent();
    }
}

// ---- The autorelease pool ----------------------------------------------------------------

TEST_F(AdversarialTest, ObjectsMadeDuringAFrameLiveToItsEndAndRetainedOnesSurvive) {
    Node* loose = nullptr;
    Node* kept = nullptr;
    bool aliveLater = false;
    scene->scheduleOnce(
        [&](float) {
            loose = Node::create();
            kept = Node::create();
            // The pool's reference and this one make two. The pool gives up its own when the frame
            // ends, which leaves the count of 1 checked below.
            kept->retain();
        },
        0.f, "make");
    // Later in the same frame (the action pass follows the timers) the loose node is usable.
    scene->runAction(Sequence::create(DelayTime::create(1.0 / 60.0), CallFunc::create([&] {
                                          aliveLater = AutoreleasePool::getInstance().contains(loose);
                                          loose->setTag(3);
                                      })));
    // One frame holds it all: the timer makes the nodes, the delay of 1/60 s ends in the action
    // pass that follows, and the pool is drained last.
    step();
    EXPECT_TRUE(aliveLater);
    // The loose node is gone by now, so its pointer serves only as an address to look up and must
    // not be followed.
    EXPECT_FALSE(AutoreleasePool::getInstance().contains(loose));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    // Gives back the reference taken in the timer, the last one, so the node does not leak.
    kept->release();
}

} // namespace
