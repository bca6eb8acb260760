// The windowed context: runs only where there is a display (CI runs it under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/host/SdlWindow.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Built on the plain engine fixture, since the window brings its own GL context. Where open gives
// null, the tests skip instead of failing.
class Window : public enginetest::EngineTest {
protected:
    // A 96 x 64 window made the director's view; null when there is no display.
    SdlWindow* open() {
        if (!std::getenv("DISPLAY")) return nullptr;
        SdlWindow::Options o;
        o.title = "render test";
        o.size = Size(96, 64);
        o.vsync = false;
        auto w = SdlWindow::create(o);
        if (!w) return nullptr;
        // The pointer is taken before the move, after which the view holds the window. What open
        // returns is therefore borrowed and must not be deleted by the test.
        SdlWindow* raw = w.get();
        GLView* view = GLView::createWithFrameSize("SdlTest", Size(96, 64));
        view->setContext(std::move(w));
        Director::getInstance()->setOpenGLView(view);
        // A window without a renderer cannot draw, so it is treated like having no display.
        return Director::getInstance()->getRenderer() ? raw : nullptr;
    }
};

TEST_F(Window, DrawsASpriteThatCanBeReadBack) {
    SdlWindow* window = open();
    if (!window) GTEST_SKIP() << "no DISPLAY (run under xvfb-run) or no GL ES 2 window context";
    FileUtils::getInstance().addSearchPath(tempDir());
    rendertest::writeSolidPng(tempDir(), "sprite.png", 20, 10, {255, 128, 0, 255});
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create("sprite.png");
    s->setPosition(30, 20);
    s->setRotation(30);
    scene->addChild(s);
    Director::getInstance()->runWithScene(scene);
    window->pumpEvents();
    Renderer* r = Director::getInstance()->getRenderer();
    r->requestFrameCapture();
    step();
    auto img = r->takeCapturedFrame();
    ASSERT_TRUE(img);
    ASSERT_EQ(img->getWidth(), 96);
    // Image rows count from the top while the scene counts from the bottom, so y = 20 in a height
    // of 64 is row 43. The point is the sprite's own position, which its 30 degree turn leaves
    // covered.
    EXPECT_TRUE(rendertest::near(img->pixelAt(30, 64 - 1 - 20), {255, 128, 0, 255}));
    // Row 10 is scene y = 53, well away from the 20 x 10 sprite, so the background shows.
    EXPECT_TRUE(rendertest::near(img->pixelAt(80, 10), {0, 0, 0, 255}));
    // A picture of the window, kept with the build for a person to look at.
    img->saveToPath("sdl_window.png", false);
}

TEST_F(Window, EventsReachTheDirector) {
    SdlWindow* window = open();
    if (!window) GTEST_SKIP() << "no DISPLAY (run under xvfb-run) or no GL ES 2 window context";
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    std::vector<Vec2> began, ended;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocation());
        return true;
    };
    l->onTouchEnded = [&](Touch* t, Event*) { ended.push_back(t->getLocation()); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    std::vector<KeyCode> keys;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode code, Event*) { keys.push_back(code); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, scene);
    step();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 4; // view pixels, y down: 60 up from the bottom
    window->handleEvent(e);
    // The same event is reused, so the button and position carry over and the touch ends where it
    // began.
    e.type = SDL_MOUSEBUTTONUP;
    window->handleEvent(e);
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_ESCAPE;
    window->handleEvent(key);
    // A frame runs between handing over the events and reading what the listeners collected.
    step();
    ASSERT_EQ(began.size(), 1u);
    // The flip here is 64 - 4 = 60, without the further 1 that pixel rows need, because a touch is
    // a point and not a row.
    EXPECT_EQ(began[0], Vec2(10, 60));
    EXPECT_EQ(ended.size(), 1u);
    ASSERT_EQ(keys.size(), 1u);
    // The desktop's Escape key arrives as the back key.
    EXPECT_EQ(keys[0], KeyCode::KEY_BACK);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    // SDL window events name the window they are meant for, so the made-up one carries this
    // window's id.
    resize.window.windowID = SDL_GetWindowID(window->sdlWindow());
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 120;
    resize.window.data2 = 80;
    window->handleEvent(resize);
    // No step comes before this check: the view takes its new frame size while the event is being
    // handled.
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), Size(120, 80));

    EXPECT_FALSE(window->shouldQuit());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // This event goes through SDL's own queue, unlike the ones above, so that pumpEvents has to
    // fetch it. Its false result means that quitting was asked for, and shouldQuit reports the
    // same afterwards.
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->pumpEvents());
    EXPECT_TRUE(window->shouldQuit());
}

} // namespace
