/*
 * Turns touches into presses on items. The menu's listener passes a touch to onTouchBegan(), which
 * claims it if itemForTouch() finds an item under it; moves shift the selection between items, and
 * the end fires the item still under the finger. _tracking, _trackedTouch and _selectedItem
 * describe the one press in progress and are reset on end, cancel and exit. Items react through
 * selected(), unselected() and activate(), and picture items choose which sprite to show after
 * each change of state.
 */
#include "engine/nodes/Menu.h"

#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {

// ---- MenuItem ------------------------------------------------------------------------------

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return createWith<MenuItem>(&MenuItem::initWithCallback, callback);
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _callback = callback;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove the item (or the whole menu); keep it alive until it returns.
    retain();
    // Called through a copy, because the callback may call setCallback() on this item and so
    // replace the function while it is running.
    MenuCallback cb = _callback;
    cb(this);
    release();
}

// ---- MenuItemImage -------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    return createWith<MenuItemImage>(&MenuItemImage::initWithFiles, normalImage, selectedImage, disabledImage,
                                     callback);
}

bool MenuItemImage::initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                                  const std::string& disabledImage, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    _normal = Sprite::create(normalImage);
    // Only the normal picture is required, since it also gives the item its size.
    if (!_normal) return false;
    _normal->setAnchorPoint(Vec2::ZERO);
    addChild(_normal);
    setContentSize(_normal->getContentSize());
    if (!selectedImage.empty()) setSelectedImage(selectedImage);
    if (!disabledImage.empty()) {
        _disabled = Sprite::create(disabledImage);
        if (_disabled) {
            _disabled->setAnchorPoint(Vec2::ZERO);
            addChild(_disabled);
        }
    }
    // Needed even after setSelectedImage(), which ran before the disabled picture existed and may
    // have returned early.
    updateImages();
    return true;
}

void MenuItemImage::setNormalImage(const std::string& file) {
    if (!_normal) return;
    _normal->setTexture(file);
    // The touch box follows the new picture's size; a row or column laid out earlier is not laid
    // out again.
    setContentSize(_normal->getContentSize());
}

void MenuItemImage::setSelectedImage(const std::string& file) {
    if (_selectedImage) {
        _selectedImage->setTexture(file);
    } else {
        _selectedImage = Sprite::create(file);
        if (!_selectedImage) return;
        _selectedImage->setAnchorPoint(Vec2::ZERO);
        addChild(_selectedImage);
    }
    updateImages();
}

// Shows one picture at a time. Disabled wins over pressed, and the normal picture stands in when
// the picture for the current state is absent.
void MenuItemImage::updateImages() {
    bool showSelected = _enabled && _selected && _selectedImage;
    bool showDisabled = !_enabled && _disabled;
    if (_normal) _normal->setVisible(!showSelected && !showDisabled);
    if (_selectedImage) _selectedImage->setVisible(showSelected);
    if (_disabled) _disabled->setVisible(showDisabled);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    // _selected is left as it is, so an item disabled and enabled again during a press shows its
    // selected picture once more.
    MenuItem::setEnabled(enabled);
    updateImages();
}

// ---- Menu ----------------------------------------------------------------------------------

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createWith<Menu>(&Menu::initWithArray, items);
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    // Later items get a higher z, so where two overlap the later one lies on top and is hit first.
    // Null entries are skipped.
    int z = 0;
    for (MenuItem* item : items)
        if (item) Layer::addChild(item, z++);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The handlers hold a bare pointer to the menu, so the listener does not keep the menu alive.
    listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    // Kept so that onTouchBegan() can ask whether the tracked touch is still claimed.
    _listener.reset(listener);
    return true;
}

void Menu::addChild(Node* child) { Layer::addChild(child); }
void Menu::addChild(Node* child, int localZOrder) { Layer::addChild(child, localZOrder); }
void Menu::addChild(Node* child, int localZOrder, int tag) { Layer::addChild(child, localZOrder, tag); }

MenuItem* Menu::itemForTouch(Touch* touch) const {
    // rect() is in the space of the item's parent, which is this menu, so the point is brought
    // into the same space.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    const auto& kids = getChildren();
    // The item drawn on top is hit first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        // Other kinds of node, hidden items and disabled items are passed over, so an item beneath
        // them can still be hit.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(p)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // A tracked touch that ended while input was off is over: its end will never come.
    if (_tracking && !(_listener && _listener->hasClaimed(_trackedTouch))) onTouchCancelled(nullptr);
    // One press at a time: a second finger is refused while the first is tracked.
    if (!_enabled || _tracking || !isRunning()) return false;
    // A hidden ancestor leaves the menu's own visible flag set, so the whole chain up to the root
    // is checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    _selectedItem = itemForTouch(touch);
    if (!_selectedItem) return false;
    _tracking = true;
    _trackedTouch = touch;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!_tracking) return;
    // Sliding from item A onto item B selects B, and lifting there fires B. Sliding off every item
    // selects none but keeps the touch, so the finger can come back.
    MenuItem* now = itemForTouch(touch);
    if (now == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = now;
    if (_selectedItem) _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (!_tracking) return;
    // The press is cleared before the callback runs, so a callback that removes the menu or leads
    // to onExit() finds nothing left to cancel.
    _tracking = false;
    // The item must still be hit at the lift; one hidden or disabled during the press does not
    // fire.
    MenuItem* item = itemForTouch(touch) == _selectedItem ? _selectedItem : nullptr;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
    if (item) {
        retain(); // the callback may take the menu away
        item->activate();
        release();
    }
}

// The touch is not used, which is why onTouchBegan() and onExit() can pass null.
void Menu::onTouchCancelled(Touch*) {
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = nullptr;
    _tracking = false;
}

void Menu::onExit() {
    // Without this the menu could come back with an item still shown as pressed.
    onTouchCancelled(nullptr);
    Layer::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at minus one padding because the loop adds one per item, one more than there are
    // gaps. Widths 100 and 50 with padding 10 give 160: the row runs from -80 to 80, with centres
    // at -30 and 55. Placing by centre relies on the middle anchor that items are given.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.f;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2.f, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    // Runs from the top down, so the first child is highest. Heights 40 and 20 with padding 10
    // give 70 in all, with centres at 15 and -25.
    float y = height / 2.f;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2.f);
        y -= h + padding;
    }
}

} // namespace engine
