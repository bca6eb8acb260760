/*
 * Creates sprites, backgrounds, buttons, labels and skeleton characters, sizes them and adds them
 * to a parent node. The createSprite overloads that take a file end in the one with a Vec2 and a
 * z, and both label factories finish in placeLabel. When the picture, font or skeleton cannot be
 * made, a factory returns null and leaves the parent as it was, so callers have to check the
 * result. Positions passed in are used as given, so a design position must be converted
 * beforehand. The other functions shrink labels, test hits, format short texts and keep counters
 * in the settings store.
 */
#include "toolkit/Factories.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/Globals.h"
#include "app/SkeletonCache.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

Size windowSize() { return Director::getInstance()->getWinSize(); }

// Layers (the scenes' own layers, colour layers, particle layers) scale what the
// factories put on them; sprites, panels and menus do not.
bool scalesChildren(const Node* parent) {
    // A Menu is itself a kind of Layer, so the first test alone would let it through; the second
    // one takes it out again.
    return dynamic_cast<const Layer*>(parent) != nullptr && dynamic_cast<const Menu*>(parent) == nullptr;
}

Sprite* placeSprite(Sprite* sprite, Node* parent, const Vec2& position) {
    sprite->setPosition(position);
    // Under any other parent the sprite keeps scale 1, because a parent that is already scaled
    // passes its scale down and the factor would count twice.
    if (scalesChildren(parent)) sprite->setScale(POSX, POSY);
    return sprite;
}

// Text that lives until the end of the frame, like any autoreleased object.
class FrameString : public Ref {
public:
    std::string text;
};

} // namespace

float designFactorX() {
    Size s = windowSize();
    // The long side is measured against 1024 and the short side against 768. A 2048 x 1536 window
    // gives 2, and so does a 1536 x 2048 one. A square window fails the strict test here and in
    // designFactorY, so both divide by 1024: 1000 x 1000 gives about 0.977 on each axis.
    return s.width < s.height ? s.width / 768.f : s.width / 1024.f;
}

float designFactorY() {
    Size s = windowSize();
    return s.width > s.height ? s.height / 768.f : s.height / 1024.f;
}

// ---- Sprites -----------------------------------------------------------------------------

Sprite* createSprite(Node* parent, Texture2D* texture, float x, float y, int z) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    if (!sprite) return nullptr;
    placeSprite(sprite, parent, Vec2(x, y));
    parent->addChild(sprite);
    sprite->setLocalZOrder(z);
    return sprite;
}

Sprite* createSprite(Node* parent, const std::string& file, float x, float y) {
    return createSprite(parent, file, Vec2(x, y), 0);
}

Sprite* createSprite(Node* parent, const std::string& file, const Vec2& position) {
    return createSprite(parent, file, position, 0);
}

Sprite* createSprite(Node* parent, const std::string& file, float x, float y, int z) {
    return createSprite(parent, file, Vec2(x, y), z);
}

Sprite* createSprite(Node* parent, const std::string& file, const Vec2& position, int z) {
    Sprite* sprite = Sprite::create(file);
    if (!sprite) return nullptr;
    placeSprite(sprite, parent, position);
    parent->addChild(sprite, z);
    return sprite;
}

Sprite* createBackground(Node* parent, const std::string& file, const char* tallFile) {
    Size s = windowSize();
    Sprite* sprite = nullptr;
    // Both conditions must hold for the tall picture. Once it is chosen, a failure to load it ends
    // in null; the ordinary picture is not tried in its place.
    if (tallFile && isIphone5) {
        sprite = Sprite::create(tallFile);
        if (!sprite) return nullptr;
        sprite->setPosition(s.width / 2, s.height / 2);
    } else {
        sprite = Sprite::create(file);
        if (!sprite) return nullptr;
        sprite->setPosition(s.width / 2, s.height / 2);
        sprite->setScale(POSX, POSY);
    }
    parent->addChild(sprite);
    return sprite;
}

// ---- Buttons and labels ------------------------------------------------------------------

MenuItemImage* createButton(Node* parent, const std::string& normalImage, const std::string& selectedImage,
                            MenuCallback callback, float x, float y) {
    MenuItemImage* item = MenuItemImage::create(normalImage, selectedImage, std::move(callback));
    if (!item) return nullptr;
    // The item takes the scale and the menu takes the position. Moving the returned item therefore
    // shifts it relative to (x, y), and an effect that scales the item starts from the design
    // factors, whatever the parent is.
    item->setScale(POSX, POSY);
    Menu* menu = Menu::create(item);
    menu->setPosition(x, y);
    parent->addChild(menu, 0);
    return item;
}

namespace {
Label* placeLabel(Label* label, Node* parent, float x, float y, const Color3B& color, int tag) {
    // The anchor lies above the middle: of a text 100 units high, 70 hang below y and 30 stand
    // above it. fitBetween reads the horizontal half of this anchor to learn how far the box
    // reaches to each side.
    label->setAnchorPoint(Vec2(0.5f, 0.7f));
    label->setPosition(x, y);
    label->setScale(POSX, POSY);
    label->setTextColor(Color4B(color, 255));
    label->setTag(tag);
    parent->addChild(label, 1);
    return label;
}
} // namespace

Label* createLabel(Node* parent, const std::string& text, const std::string& fontFile, float x, float y, float size,
                   const Color3B& color, int tag) {
    Label* label = Label::createWithTTF(text, fontFile, size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    // A font the pack cannot give (its line is written): the words still show, in the
    // system's face, rather than a level's instructions going missing.
    if (!label)
        label = Label::createWithSystemFont(text, "Arial", size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    // Null here means that neither the font file nor the system font gave a label.
    if (!label) return nullptr;
    return placeLabel(label, parent, x, y, color, tag);
}

Label* createLabelSystem(Node* parent, const std::string& text, const std::string& fontName, float x, float y,
                         float size, const Color3B& color, int tag) {
    Label* label =
        Label::createWithSystemFont(text, fontName, size, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    if (!label) return nullptr;
    return placeLabel(label, parent, x, y, color, tag);
}

void wrapText(Label* label, const Size& size) {
    if (!label) return;
    float w = label->getContentSize().width;
    // An empty text has no width to divide by and needs no shrinking.
    if (w <= 0.f) return;
    float f = label->getSystemFontSize();
    // Width is taken to grow in proportion to font size. A label 400 wide at size 40 that may be
    // 300 wide gets 300 / 400 * 40 = 30. The content size is measured before the node's scale, so
    // the limit must be in those units too.
    float n = std::floor(size.width / w * f);
    // The size is only ever lowered; a label with room to spare does not grow.
    if (n < f) label->setSystemFontSize(n);
}

void fitBetween(Label* label, float left, float right, float gap) {
    if (!label) return;
    const float scale = std::fabs(label->getScaleX());
    // A label scaled to nothing has no visible width, and the division by scale below would fail.
    if (scale <= 0.f) return;
    const float x = label->getPositionX();
    const float anchor = label->getAnchorPoint().x;
    // The widest box that the anchor, at x, can hold between the two limits.
    float room = anchor > 0.f ? (x - left - gap) / anchor : right - left;
    // The tighter side wins. With limits 0 and 1000, gap 20, x 300 and anchor 0.5, the left side
    // allows 280 / 0.5 = 560 and the right side 680 / 0.5 = 1360, so room is 560. An anchor at 0
    // or 1 has nothing reaching out on one side, and that side's division by zero is skipped.
    if (anchor < 1.f) room = std::min(room, (right - gap - x) / (1.f - anchor));
    // Room was in the parent's units, while the content size is unscaled: at scale 2, 560 becomes
    // 280.
    room /= scale;
    // When x leaves no space inside the limits, no font size can help and the label is left alone.
    if (room <= 0.f) return;
    // wrapText floors the size; the text's width need not scale exactly with it, so a
    // second pass takes off what the first left over.
    for (int pass = 0; pass < 3 && label->getContentSize().width > room; ++pass) {
        const float before = label->getSystemFontSize();
        wrapText(label, Size(room, 0));
        // A pass in which the size did not move is forced down by one, so that it still makes
        // progress. After three passes the label stays at the size reached, even if it is still
        // too wide.
        if (label->getSystemFontSize() == before) label->setSystemFontSize(before - 1.f);
        if (label->getSystemFontSize() <= 1.f) break;
    }
}

// ---- Characters --------------------------------------------------------------------------

SkeletonNode* createSkeletonAnimation(Node* parent, const std::string& jsonFile, const std::string& atlasFile,
                                      float scale, const Vec2& position, int z) {
    // The skeleton is requested at scale 1 and the size is set on the node, so the request is the
    // same for characters of every size.
    SkeletonNode* node = createCachedSkeleton(jsonFile, atlasFile, 1.0f);
    if (!node) return nullptr;
    node->setScale(scale);
    node->setPosition(position);
    node->setAnimation(0, "Idle", true);
    parent->addChild(node, z);
    return node;
}

SkeletonNode* createSkeletonAnimationWithData(Node* parent, SkeletonData* data, float scale, const Vec2& position,
                                              int z) {
    SkeletonNode* node = SkeletonNode::createWithData(data, false);
    if (!node) return nullptr;
    node->setScale(scale);
    // Slots take their setup attachments before "Idle" starts, so parts that "Idle" does not key
    // show their default look.
    node->setSlotsToSetupPose();
    node->setPosition(position);
    node->setAnimation(0, "Idle", true);
    parent->addChild(node, z);
    return node;
}

// ---- Small utilities ---------------------------------------------------------------------

const char* getFormatedString(const char* format, int value) {
    auto* holder = new FrameString();
    holder->autorelease();
    // The first call writes nothing and only reports the length: "Level %d" with 12 gives 8. Zero
    // or a negative result, an error, leaves the text empty.
    int n = std::snprintf(nullptr, 0, format, value);
    if (n > 0) {
        holder->text.resize(static_cast<size_t>(n));
        // The extra one is for the terminating zero, which lands on the string's own terminator.
        std::snprintf(holder->text.data(), holder->text.size() + 1, format, value);
    }
    // The pointer leads into the holder's string, so a caller who wants the text for longer must
    // copy it.
    return holder->text.c_str();
}

bool isObjectIntersect(const Vec2& point, Node* object, Node* space) {
    if (!object || !space) return false;
    // A direct child is tested by its real bounding box, with scale and anchor taken into account.
    if (object->getParent() == space) return object->getBoundingBox().containsPoint(point);
    Node* parent = object->getParent();
    Vec2 world = parent ? parent->convertToWorldSpace(object->getPosition()) : object->getPosition();
    Vec2 c = space->convertToNodeSpace(world);
    Size s = object->getContentSize();
    // Elsewhere in the tree the object's position is taken as its centre and its content size is
    // used unscaled. A 100 x 60 object that lands at (200, 100) covers x 150 to 250 and y 70 to
    // 130.
    Rect r(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height);
    return r.containsPoint(point);
}

// Counters stop at the ends of int rather than wrapping round.
void IncrementItem(const std::string& key) {
    auto& store = SettingsStore::getInstance();
    int v = store.getIntegerForKey(key);
    store.setIntegerForKey(key, v == INT_MAX ? v : v + 1);
    store.flush();
}

void DecrementItem(const std::string& key) {
    auto& store = SettingsStore::getInstance();
    int v = store.getIntegerForKey(key);
    // Zero is no floor: a counter at 0 goes on to -1, so a caller who needs one checks
    // GetValueForKey first.
    store.setIntegerForKey(key, v == INT_MIN ? v : v - 1);
    store.flush();
}

int GetValueForKey(const std::string& key) { return SettingsStore::getInstance().getIntegerForKey(key); }
