// The design frame and the node factories every scene is built with.
//
// Design frame: 1024 x 768 units, origin bottom left, y upwards. A design position (x, y)
// is placed at (POSX * x, POSY * y). Both factors are read from the director's window
// size at every use, never cached.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace engine {
class Label;
class MenuItemImage;
class Ref;
class SkeletonData;
class SkeletonNode;
class Sprite;
class Texture2D;
} // namespace engine

float designFactorX();
float designFactorY();
#define POSX (designFactorX())
#define POSY (designFactorY())
// The uniform design scale S.
inline float designScale() { return (POSX + POSY) / 2.f; }
// Where the design position (x, y) lies now.
inline engine::Vec2 design(float x, float y) { return engine::Vec2(POSX * x, POSY * y); }
inline engine::Vec2 design(const engine::Vec2& p) { return design(p.x, p.y); }

// ---- Sprites: under a layer they get scale (POSX, POSY); under anything else scale 1 ----
engine::Sprite* createSprite(engine::Node* parent, engine::Texture2D* texture, float x, float y, int z);
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, float x, float y);
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, const engine::Vec2& position);
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, const engine::Vec2& position, int z);
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, float x, float y, int z);

// The full-screen background: the tall picture unscaled when given and the tall-screen
// flag is set, otherwise the picture scaled by (POSX, POSY); at the window centre.
engine::Sprite* createBackground(engine::Node* parent, const std::string& file, const char* tallFile);

// A one-button menu at (x, y) whose item calls callback with itself. Returns the item.
using MenuCallback = std::function<void(engine::Ref* sender)>;
engine::MenuItemImage* createButton(engine::Node* parent, const std::string& normalImage,
                                    const std::string& selectedImage, MenuCallback callback, float x, float y);
// The menu-callback form for a member function of the parent.
template <class T>
engine::MenuItemImage* createButton(T* parent, const std::string& normalImage, const std::string& selectedImage,
                                    void (T::*method)(engine::Ref*), float x, float y) {
    return createButton(
        parent, normalImage, selectedImage, [parent, method](engine::Ref* s) { (parent->*method)(s); }, x, y);
}

// Labels: anchor (0.5, 0.7), scale (POSX, POSY) whatever the parent, added at z 1.
engine::Label* createLabel(engine::Node* parent, const std::string& text, const std::string& fontFile, float x, float y,
                           float size, const engine::Color3B& color, int tag);
engine::Label* createLabelSystem(engine::Node* parent, const std::string& text, const std::string& fontName, float x,
                                 float y, float size, const engine::Color3B& color, int tag);
// Shrinks a system-font label so that its width fits size.width.
void wrapText(engine::Label* label, const engine::Size& size);
// Shrinks a label, kept where it is, until its box lies between left and right (x in its
// parent's space) with gap units to spare on each side; a label already inside stays as it is.
void fitBetween(engine::Label* label, float left, float right, float gap);

// Characters, with "Idle" looping on track 0.
engine::SkeletonNode* createSkeletonAnimation(engine::Node* parent, const std::string& jsonFile,
                                              const std::string& atlasFile, float scale, const engine::Vec2& position,
                                              int z);
engine::SkeletonNode* createSkeletonAnimationWithData(engine::Node* parent, engine::SkeletonData* data, float scale,
                                                      const engine::Vec2& position, int z);

// printf-style text with one int; valid until the end of the frame.
const char* getFormatedString(const char* format, int value);

// Whether point (in space's coordinates) lies on object.
bool isObjectIntersect(const engine::Vec2& point, engine::Node* object, engine::Node* space);

// Counters in the settings store, flushed at once.
void IncrementItem(const std::string& key);
void DecrementItem(const std::string& key);
int GetValueForKey(const std::string& key);
