/*
 * Builds the title layer and turns a touch released on the play button into a switch to the main
 * screen. Setup picks the picture by window shape, keeps one stretch factor for each axis, and
 * attaches touch and key listeners to the layer. The touch handlers store the current point first,
 * so the hit test at the end of a touch reads the place where the finger left the glass.
 */
#include "scenes/SplashActivity.h"

#include "app/Globals.h"
#include "app/demoClass.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "scenes/MainScreen.h"
#include "toolkit/Feedback.h"

using namespace engine;

Scene* SplashActivity::createScene() {
    Scene* scene = Scene::create();
    // When the layer cannot be made the caller still gets a scene, only an empty one.
    if (auto* layer = create()) scene->addChild(layer);
    return scene;
}

SplashActivity* SplashActivity::create() { return createAutoreleased<SplashActivity>(); }

bool SplashActivity::init() {
    if (!Layer::init()) return false;
    Director* director = Director::getInstance();
    isMainScreen = true;
    // The dispatcher belongs to the director and outlives a scene, so a switched-off state carries
    // over; without this line the screen could open deaf to touches.
    director->getEventDispatcher()->setEnabled(true);
    _winSize = director->getWinSize();
    demoClass::KIVPromotion_HideMoreButton();

    const float w = _winSize.width, h = _winSize.height;
    // A square window takes the landscape picture, so that the play button is always there.
    const bool landscape = w >= h;
    _fx = landscape ? w / 1024.f : w / 768.f;
    _fy = landscape ? h / 768.f : h / 1024.f;
    _background = Sprite::create(landscape ? "splash_abc_landscape.png" : "splash_abc_portarit.png");
    if (_background) {
        _background->setPosition(w / 2, h / 2);
        _background->setScale(_fx, _fy);
        addChild(_background);
    }
    _playButton = Sprite::create("play_portrait.png");
    if (_playButton) {
        // The button's place is given in the units of the chosen picture. A 2048 x 1536 window has
        // both factors at 2 and puts it at (1076, 406); a 1536 x 2048 window puts it at (796,
        // 472).
        _playButton->setPosition(landscape ? Vec2(_fx * 538, _fy * 203) : Vec2(_fx * 398, _fy * 236));
        _playButton->setScale(_fx, _fy);
        addChild(_playButton);
    }

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    // A touch the system takes away is over, but it pressed nothing.
    listener->onTouchCancelled = [this](Touch* t, Event*) { storeTouchPoint(t); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    EnabledKeyBack();
    return true;
}

void SplashActivity::EnabledKeyBack() {
    // The back key is taken so that it does nothing here.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode, Event*) {};
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void SplashActivity::storeTouchPoint(Touch* touch) {
    // View coordinates count y downwards, so they are flipped first and then taken into the
    // layer's space, the space in which its child's bounding box is measured.
    _touchPoint = convertToNodeSpace(Director::getInstance()->convertToGL(touch->getLocationInView()));
}

bool SplashActivity::onTouchBegan(Touch* touch, Event*) {
    storeTouchPoint(touch);
    // Claiming the touch is what brings the later move and end calls; false would end it here.
    return true;
}

void SplashActivity::onTouchMoved(Touch* touch, Event*) { storeTouchPoint(touch); }

void SplashActivity::onTouchEnded(Touch* touch, Event*) {
    storeTouchPoint(touch);
    log("Vec2(POSX*%.0f,POSY*%.0f)", _touchPoint.x, _touchPoint.y);
    // The start of the touch is not tested, so a finger that slides onto the button and lifts
    // there also counts.
    if (!_playButton || !_playButton->getBoundingBox().containsPoint(_touchPoint)) return;
    Director* director = Director::getInstance();
    // Nothing more on this screen: the main screen takes over in this frame.
    director->getEventDispatcher()->setEnabled(false);
    TapSound();
    director->replaceScene(MainScreen::createScene());
}
