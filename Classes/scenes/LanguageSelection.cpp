/*
 * Lets the player choose one of eleven languages in a popup laid over the main screen. init raises
 * the shared isMultiLanguagePopupOpen flag, works out the layout factors and builds either the
 * portrait or the landscape arrangement. The panel, the close button and the language buttons are
 * all menu items that report to Button_TouchMethod, which tells them apart by tag. Closing removes
 * the popup; choosing a language stores its ID and, a moment later, navigate replaces the whole
 * scene with a new main screen.
 */
#include "scenes/LanguageSelection.h"

#include "app/Globals.h"
#include "app/TransitionRoundFade.h"
#include "app/demoClass.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/MainScreen.h"
#include "toolkit/Factories.h"
#include "toolkit/Feedback.h"

using namespace engine;

// Indexed by button tag, which is also the number in "Language_%d.png" and the index into both
// position tables. The four must keep the same order: tag 4 shows "Language_4.png" and selects ID
// 41.
const int LanguageSelection::kLanguageOfButton[kLanguageCount] = {54, 19, 10, 15, 41, 29, 26, 34, 2, 21, 13};

namespace {
// Where each button's menu stands, before the layout factors.
const Vec2 kPortraitPositions[LanguageSelection::kLanguageCount] = {
    {180, 740}, {380, 740}, {580, 740}, {180, 570}, {380, 570}, {580, 570},
    {180, 400}, {380, 400}, {580, 400}, {180, 240}, {380, 240},
};
// Four buttons to a row here against three in portrait, in the same index order.
const Vec2 kLandscapePositions[LanguageSelection::kLanguageCount] = {
    {269, 594}, {440, 594}, {605, 594}, {765, 594}, {269, 393}, {440, 393},
    {605, 393}, {765, 393}, {269, 201}, {440, 201}, {605, 201},
};

} // namespace

Scene* LanguageSelection::createScene() {
    // The chooser reads and writes the main screen's flags, so it opens over one.
    Scene* scene = MainScreen::createScene();
    // If the popup cannot be created, the plain main screen is returned.
    if (auto* popup = create()) scene->addChild(popup, 1);
    return scene;
}

LanguageSelection* LanguageSelection::create() { return createAutoreleased<LanguageSelection>(); }

bool LanguageSelection::init() {
    if (!Layer::init()) return false;
    demoClass::KIVPromotion_ShowHomeScreenPopup(false);
    isMultiLanguagePopupOpen = true;
    demoClass::KIVPromotion_HideMoreButton();

    Director* director = Director::getInstance();
    _winSize = director->getWinSize();
    log("winSize.height====%f", _winSize.height);
    // Only the portrait layout adds this offset, which moves its pieces up.
    I5_Height = isIphone5 ? 44 : 0;
    // A square window counts as portrait here. The factors map a 768 by 1024 design, or 1024 by
    // 768 in landscape, to the window, and must be set before the builders run: at 1536 by 2048
    // both are 2, and the button at 180, 740 stands at 360, 1480.
    const bool portrait = _winSize.width <= _winSize.height;
    _fx = portrait ? _winSize.width / 768.f : _winSize.width / 1024.f;
    _fy = portrait ? _winSize.height / 1024.f : _winSize.height / 768.f;
    if (portrait) buildPortrait();
    else buildLandscape();

    Device::setAccelerometerEnabled(true);
    EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerAcceleration::create([this](Acceleration* a, Event* e) { OnAcceleration(a, e); }), this);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode, Event*) {}; // the back key does nothing here
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    auto* touches = EventListenerTouchOneByOne::create();
    // Returning true claims the touch; without it the moved and ended callbacks would not be
    // called.
    touches->onTouchBegan = [this](Touch* t, Event* e) {
        storeTouchPoint(t, e);
        return true;
    };
    touches->onTouchMoved = [this](Touch* t, Event* e) { storeTouchPoint(t, e); };
    touches->onTouchEnded = [this](Touch* t, Event* e) {
        storeTouchPoint(t, e);
        log("POSX*%0.2f,POSY*%0.2f", _touchPoint.x, _touchPoint.y);
    };
    touches->onTouchCancelled = touches->onTouchEnded;
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    return true;
}

// The same picture serves for the normal and the pressed state. A null result is passed on, and
// the builders skip that item.
MenuItemImage* LanguageSelection::makeItem(const char* file, int tag) {
    MenuItemImage* item = MenuItemImage::create(file, file, [this](Ref* sender) { Button_TouchMethod(sender); });
    if (item) item->setTag(tag);
    return item;
}

// Each item gets a menu of its own, so placing the menu places the button.
Menu* LanguageSelection::addMenu(MenuItemImage* item, const Vec2& position, int z) {
    if (!item) return nullptr;
    Menu* menu = Menu::create(item);
    menu->setPosition(position);
    addChild(menu, z);
    return menu;
}

// The panel is added first. It and the language menus share the default z, so the buttons, added
// later, lie over it.
void LanguageSelection::buildPortrait() {
    const float w = _winSize.width, h = _winSize.height;
    _panelItem = makeItem("Complete_PopupBg.png", kPanelTag);
    if (_panelItem) {
        _panelItem->setScale(_fx, _fy);
        _panelMenu = addMenu(_panelItem, Vec2(w / 2, h / 2));
        const Size box = _panelItem->getContentSize();
        // The box is a child of the panel item, so the offset is in the panel's unscaled units and
        // is scaled along with it.
        createSprite(_panelItem, "PopUp_Box.png", box.width / 2, box.height / 2 + I5_Height);
    }
    _closeItem = makeItem("PopUp_Close.png", kCloseTag);
    if (_closeItem) {
        // The mean of both factors keeps the button's proportions when the window's shape differs
        // from the design: 1.0 and 1.5 give 1.25 on both axes.
        _closeItem->setScale((_fx + _fy) / 2);
        _closeMenu = addMenu(_closeItem, Vec2(_fx * 675, _fy * 850 + I5_Height));
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        _languageItems[i] = makeItem(getFormatedString("Language_%d.png", i), i);
        if (!_languageItems[i]) continue;
        _languageItems[i]->setScale(0.6f * (_fx + _fy) / 2);
        const Vec2& p = kPortraitPositions[i];
        _languageMenus[i] = addMenu(_languageItems[i], Vec2(p.x * _fx, p.y * _fy + I5_Height));
    }
}

void LanguageSelection::buildLandscape() {
    const float w = _winSize.width, h = _winSize.height;
    _panelItem = makeItem("Complete_PopupBg.png", kPanelTag);
    if (_panelItem) {
        _panelItem->setScale(1.2f * _fx, _fy);
        _panelItem->setEnabled(true);
        // Widens the panel from 1.2 to 1.3 and leaves the y scale set above as it is.
        if (isIphone5) _panelItem->setScaleX(1.3f * _fx);
        _panelMenu = addMenu(_panelItem, Vec2(w / 2, h / 2));
        const Size box = _panelItem->getContentSize();
        if (Sprite* frame = createSprite(_panelItem, "PopUp_Box.png", box.width / 2, box.height / 2)) {
            // After a quarter turn the frame's own y axis runs across the panel, so the setScaleY
            // below shortens its width on screen and not its height.
            frame->setRotation(90);
            if (isIphone5) frame->setScaleY(0.85f);
        }
    }
    _closeItem = makeItem("PopUp_Close.png", kCloseTag);
    if (_closeItem) {
        // The y factor is 1.2 times the x factor, the same ratio as 0.72 to 0.6 on the language
        // buttons below, so the two kinds of button are stretched alike.
        if (isIphone5) _closeItem->setScale(POSX, 1.2f * POSY);
        else _closeItem->setScale((_fx + _fy) / 2);
        // The explicit z of 10 is given to the close button alone; the other menus use addMenu's
        // default.
        _closeMenu = addMenu(_closeItem, Vec2(_fx * 880, _fy * 691), 10);
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        _languageItems[i] = makeItem(getFormatedString("Language_%d.png", i), i);
        if (!_languageItems[i]) continue;
        if (isIphone5) _languageItems[i]->setScale(0.6f * POSX, 0.72f * POSY);
        else _languageItems[i]->setScale(0.6f * (POSX + POSY) / 2);
        const Vec2& p = kLandscapePositions[i];
        _languageMenus[i] = addMenu(_languageItems[i], Vec2(p.x * _fx, p.y * _fy));
    }
}

void LanguageSelection::Button_TouchMethod(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    // Also covers a null sender, since dynamic_cast of null gives null.
    if (!node) return;
    const int tag = node->getTag();
    if (tag == kCloseTag) {
        demoClass::KIVPromotion_ShowMoreButton();
        isMultiLanguagePopupOpen = false;
        TapSound();
        // Undoes the hiding done in init, but only while isMainScreen is set.
        if (isMainScreen) demoClass::KIVPromotion_ShowHomeScreenPopup(true);
        // This runs inside a callback of one of the popup's own menu items, and removal can drop
        // the last reference to the popup.
        RefPtr<Node> keep(this); // until this call returns
        removeFromParent();
        return;
    }
    if (tag < 0 || tag >= kLanguageCount) return; // the panel: it only catches the tap
    isMultiLanguagePopupOpen = false;
    TapSound();
    // Set first, because the store and My_LanguageCodeIs below are both given this value. Tag 0
    // gives 54 and tag 10 gives 13; the check above keeps the index inside the table.
    LanguageID = kLanguageOfButton[tag];
    // The choice is what is kept, so the next lookup and the next start use it too.
    auto& store = SettingsStore::getInstance();
    store.setBoolForKey("IsLocalAppLanguage", true);
    store.flush();
    store.setIntegerForKey("MyMultiLanguageID", LanguageID);
    store.flush();
    demoClass::My_LanguageCodeIs(LanguageID);
    // Pressed again before it runs, the one pending return keeps its time.
    scheduleOnce(&LanguageSelection::navigate, 0.1f);
}

// Builds the scene with MainScreen::createScene and not with this class's own, so the chooser is
// not on it. The fade lasts one second.
void LanguageSelection::navigate() {
    Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, MainScreen::createScene()));
}

void LanguageSelection::OnAcceleration(Acceleration*, Event*) {}

void LanguageSelection::storeTouchPoint(Touch* touch, Event* event) {
    Vec2 p = touch->getLocationInView();
    if (Node* target = event ? event->getCurrentTarget() : nullptr) p = target->convertToNodeSpace(p);
    _touchPoint = convertToNodeSpace(Director::getInstance()->convertToGL(p));
}
