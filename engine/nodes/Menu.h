// Menus: a layer of tappable items. An item shows its selected picture while a finger is
// on it and fires its callback when the finger lifts inside it.
//
// A menu listens with its own one-by-one touch listener at scene-graph priority. A touch
// that begins on an enabled item is claimed and swallowed (nothing below sees it); a
// touch that misses every item is left for others. Items sit in the menu's space: the
// menu's position places their origin (by default the window's centre).
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

namespace engine {

class EventListenerTouchOneByOne;
class Sprite;
class Touch;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);

    // Fires the callback (with this item as the sender) when enabled.
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    void setCallback(const MenuCallback& callback) { _callback = callback; }
    // The item's box in its parent's space (scale and rotation included).
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuCallback _callback;
    bool _selected = false;
    bool _enabled = true;
};

// An item drawn with pictures: normal, selected (while pressed), disabled (optional).
class MenuItemImage : public MenuItem {
public:
    // Autoreleased; null (with the loader's log line) when the normal picture cannot be
    // loaded. A selected or disabled picture that cannot be loaded is left out.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback);
    bool initWithFiles(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disabledImage, const MenuCallback& callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    Sprite* getNormalImage() const { return _normal; }
    Sprite* getSelectedImage() const { return _selectedImage; }
    Sprite* getDisabledImage() const { return _disabled; }
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);

private:
    void updateImages();
    Sprite* _normal = nullptr;
    Sprite* _selectedImage = nullptr;
    Sprite* _disabled = nullptr;
};

class Menu : public Layer {
public:
    static Menu* create();
    template <class... Items> static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;

    // A disabled menu takes no touches.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Lays the items out in a row or a column around the origin.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    // The item being pressed, or null.
    MenuItem* getSelectedItem() const { return _selectedItem; }

    void onExit() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);
    MenuItem* itemForTouch(Touch* touch) const;

    bool _enabled = true;
    MenuItem* _selectedItem = nullptr;
    bool _tracking = false;
    // The touch being tracked (compared, never used): its end may be lost while input is off.
    const Touch* _trackedTouch = nullptr;
    RefPtr<EventListenerTouchOneByOne> _listener;
};

} // namespace engine
