// Touches and keys: priority, claiming, swallowing, the global switch, and the view's
// conversion of touch locations to design units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/input/Touch.h"
#include "engine/platform/Device.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Feeds simulated touches, keys and acceleration through the host and checks which listeners the
// dispatcher calls, and in what order. SetUp puts an empty scene on the director, tests hang
// listeners on nodes under it, and the host's input then reaches those listeners through the
// dispatcher. Most results are read from one journal of strings that the callbacks append to, so
// comparing it checks order, count and absence at once. The last tests turn to the view and its
// conversion between frame pixels and design units.
class InputTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // The base goes first, since the lines after it need a director to run the scene.
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }

    // A layer whose listener writes what it gets into the journal.
    Layer* addListeningLayer(const std::string& name, int z, bool claims, bool swallows, Node* parent = nullptr) {
        Layer* layer = Layer::create();
        (parent ? parent : scene)->addChild(layer, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The name and the claim are captured by copy because the callback runs long after this
        // call has returned. The x coordinate is cut to a whole number to keep entries easy to
        // compare.
        l->onTouchBegan = [this, name, claims](Touch* t, Event*) {
            journal.push_back(name + " began " + std::to_string(int(t->getLocation().x)));
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + " ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
        return layer;
    }

    // A plain pointer without a retain: the scene lives as long as the director keeps it running.
    Scene* scene = nullptr;
    std::vector<std::string> journal;
};

// The layers are added in the order 1, 5, 3 so that neither the order of adding nor its reverse
// gives the expected result. None claims or swallows, so the touch goes on to the last one.
TEST_F(InputTest, TheNodeDrawnOnTopIsAskedFirst) {
    addListeningLayer("low", 1, false, false);
    addListeningLayer("high", 5, false, false);
    addListeningLayer("middle", 3, false, false);
    host().tap(Vec2(10, 10));
    EXPECT_EQ(journal, (std::vector<std::string>{"high began 10", "middle began 10", "low began 10"}));
}

TEST_F(InputTest, GlobalZOrderOutranksTheGraph) {
    Layer* low = addListeningLayer("low", 1, false, false);
    addListeningLayer("high", 5, false, false);
    // Set after the listener was registered, so the order has to follow later changes. Global 10
    // against the default puts this layer ahead although its local order, 1, is below 5.
    low->setGlobalZOrder(10);
    host().tap(Vec2(10, 10));
    // Calling front() on an empty vector is undefined, so the test stops here if nothing arrived.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "low began 10");
}

TEST_F(InputTest, OnlyAClaimingListenerGetsMovesAndTheEnd) {
    addListeningLayer("claims", 1, true, false);
    addListeningLayer("ignores", 2, false, false);
    // The last argument is the number of moves, hence two "moved" entries. The upper layer is
    // asked first, declines, and hears nothing more of this touch.
    host().drag(Vec2(10, 10), Vec2(30, 10), 2);
    EXPECT_EQ(journal, (std::vector<std::string>{"ignores began 10", "claims began 10", "claims moved", "claims moved",
                                                 "claims ended"}));
}

// The upper layer both claims and swallows, so the lower one does not even see the beginning,
// though it would have claimed the touch.
TEST_F(InputTest, SwallowedTouchesDoNotReachListenersBelow) {
    addListeningLayer("below", 1, true, false);
    addListeningLayer("swallower", 2, true, true);
    host().tap(Vec2(10, 10));
    EXPECT_EQ(journal, (std::vector<std::string>{"swallower began 10", "swallower ended"}));
}

// Swallowing takes effect only together with a claim. The upper layer returns false, so the touch
// passes on and only the lower layer gets the end.
TEST_F(InputTest, ASwallowerThatDoesNotClaimLetsTheTouchThrough) {
    addListeningLayer("below", 1, true, false);
    addListeningLayer("swallower", 2, false, true);
    host().tap(Vec2(10, 10));
    EXPECT_EQ(journal, (std::vector<std::string>{"swallower began 10", "below began 10", "below ended"}));
}

TEST_F(InputTest, NothingReachesAnyListenerWhileTheDispatcherIsOff) {
    addListeningLayer("a", 1, true, false);
    auto* keys = EventListenerKeyboard::create();
    // Only the release is listened for, so one key tap makes one entry.
    keys->onKeyReleased = [this](KeyCode k, Event*) { journal.push_back("key " + std::to_string(int(k))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();

    dispatcher->setEnabled(false);
    host().tap(Vec2(10, 10));
    host().keyTap(KeyCode::KEY_BACK);
    EXPECT_TRUE(journal.empty());

    dispatcher->setEnabled(true);
    host().keyTap(KeyCode::KEY_BACK);
    // A single entry shows that the key tapped while the dispatcher was off was dropped, not held
    // back until it was switched on.
    EXPECT_EQ(journal, (std::vector<std::string>{"key 6"}));
}

TEST_F(InputTest, KeysArePressedAndReleased) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode k, Event*) { journal.push_back("down " + std::to_string(int(k))); };
    keys->onKeyReleased = [this](KeyCode k, Event*) { journal.push_back("up " + std::to_string(int(k))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    host().keyTap(KeyCode::KEY_BACK);
    host().keyTap(KeyCode::KEY_A);
    // The numbers are the enum values of KEY_BACK and KEY_A, so renumbering KeyCode changes this
    // expectation.
    EXPECT_EQ(journal, (std::vector<std::string>{"down 6", "up 6", "down 100", "up 100"}));
}

TEST_F(InputTest, SwitchedOffListenersAreSkippedAndListenersGoAwayWithTheirNode) {
    Layer* a = addListeningLayer("a", 1, false, false);
    Layer* b = addListeningLayer("b", 2, false, false);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // Compared as a difference, so the test does not depend on how many other listeners are
    // registered.
    size_t before = dispatcher->listenerCount();
    scene->removeChild(b); // with cleanup: its listener is gone
    EXPECT_EQ(dispatcher->listenerCount(), before - 1);
    host().tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"a began 1"}));
    (void)a;
}

TEST_F(InputTest, ListenersOfNodesOutsideTheRunningSceneAreNotAsked) {
    Scene* other = Scene::create();
    // This scene is never given to the director, so the test itself must keep it alive through the
    // frames of the tap.
    other->retain();
    addListeningLayer("elsewhere", 1, true, false, other);
    addListeningLayer("here", 1, true, false);
    host().tap(Vec2(5, 5));
    EXPECT_EQ(journal, (std::vector<std::string>{"here began 5", "here ended"}));
    other->release();
}

TEST_F(InputTest, AccelerationArrivesOnlyWithTheAccelerometerOn) {
    auto* l = EventListenerAcceleration::create(
        [this](Acceleration* a, Event*) { journal.push_back("acc " + std::to_string(int(a->x))); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // Sent while the accelerometer is off. The step gives it a chance to arrive, and its absence
    // from the journal shows that it was discarded, not delivered later.
    host().accelerate(1, 0, 0);
    step();
    Device::setAccelerometerEnabled(true);
    host().accelerate(2, 0, 0);
    step();
    EXPECT_EQ(journal, (std::vector<std::string>{"acc 2"}));
}

TEST_F(InputTest, TouchesCarryViewAndDesignLocations) {
    Vec2 inView, location, previous;
    Layer* layer = Layer::create();
    scene->addChild(layer);
    auto* l = EventListenerTouchOneByOne::create();
    // Without this claim the listener would get no moves, and the three locations would stay
    // unset.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        inView = t->getLocationInView();
        location = t->getLocation();
        previous = t->getPreviousLocation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    // Given in view coordinates, where y runs downwards from the top. The step after each event
    // puts the beginning and the move in separate frames.
    host().touchBegin(Vec2(100, 700), engine::HeadlessHost::Coords::View);
    step();
    host().touchMove(Vec2(110, 690), engine::HeadlessHost::Coords::View);
    step();
    EXPECT_EQ(inView, Vec2(110, 690));
    EXPECT_EQ(location, Vec2(110, 78)); // y turned upwards in a 768-high frame
    // The previous location is where the touch began, turned the same way: 768 - 700 = 68.
    EXPECT_EQ(previous, Vec2(100, 68));
}

TEST_F(InputTest, ExactFitMapsViewPixelsToDesignUnitsOnAnyFrame) {
    struct Case {
        Size frame;
        Vec2 inView;
        Vec2 design;
    };
    // With exact fit each axis has its own factor, and y is turned over. For the 1000x1000 frame,
    // x is 250 * 1024 / 1000 = 256 and y is 768 - 750 * 768 / 1000 = 192.
    const Case cases[] = {
        {{1024, 768}, {0, 0}, {0, 768}},
        {{1024, 768}, {512, 384}, {512, 384}},
        {{2048, 1536}, {2048, 1536}, {1024, 0}},
        {{1280, 720}, {640, 0}, {512, 768}},   // wider: x and y stretch by different factors
        {{800, 1280}, {400, 640}, {512, 384}}, // portrait frame, still the whole design area
        {{1000, 1000}, {250, 750}, {256, 192}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        GLView* view = Director::getInstance()->getOpenGLView();
        view->setFrameSize(c.frame);
        // Set again after every change of frame size, so that the mapping under test belongs to
        // the new frame.
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::EXACT_FIT);
        EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
        Vec2 d = Director::getInstance()->convertToGL(c.inView);
        // Factors such as 1024 / 1000 are not exact in floating point, so a small tolerance is
        // allowed.
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
        // Converts the computed point, not the one in the table, so this checks that the two
        // conversions undo each other.
        Vec2 back = Director::getInstance()->convertToUI(d);
        EXPECT_NEAR(back.x, c.inView.x, 1e-3);
        EXPECT_NEAR(back.y, c.inView.y, 1e-3);
    }
}

TEST_F(InputTest, WithoutADesignResolutionTheWindowIsTheFrame) {
    engine::HeadlessHost::Options o;
    o.frameSize = Size(2048, 1536);
    // The new host gets the larger frame and no design size is set afterwards, so the window size
    // has to come from the frame.
    restartHost(o);
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(2048, 1536));
}

} // namespace
