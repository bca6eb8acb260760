// The texture cache keeps the pictures nothing else holds up to its byte budget, dropping the
// ones asked for least recently first; held pictures, and any asked for in this frame, stay.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"

#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

using namespace engine;

namespace {

class TextureBudget : public rendertest::GLTest {
protected:
    TextureCache* cache() { return Director::getInstance()->getTextureCache(); }
    bool kept(const char* name) { return cache()->getTextureForKey(name) != nullptr; }
};

constexpr size_t kMB = size_t(1) << 20;

TEST_F(TextureBudget, LoosePicturesBeyondTheBudgetGoLeastRecentlyAskedForFirst) {
    GL_TEST_START();
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        rendertest::writeSolidPng(tempDir(), name, 512, 512, rendertest::Pixel{255, 0, 0, 255}); // 1 MB each
    cache()->setByteBudget(2 * kMB);
    Sprite* holder = Sprite::create("a.png");
    ASSERT_TRUE(holder);
    holder->retain();
    for (const char* name : {"b.png", "c.png", "d.png"}) ASSERT_TRUE(cache()->addImage(name));
    EXPECT_EQ(cache()->getCachedBytes(), 4 * kMB);
    // Asked for in this frame: nothing goes yet, however far over the budget.
    cache()->trim();
    EXPECT_EQ(cache()->getCachedBytes(), 4 * kMB);

    AutoreleasePool::getInstance().clear();
    cache()->addImage("b.png"); // b asked for again, after c and d
    AutoreleasePool::getInstance().clear();
    cache()->trim();
    // a is held by the sprite; of the loose ones c, asked for longest ago, goes; d and b,
    // 2 MB, stay.
    EXPECT_TRUE(kept("a.png"));
    EXPECT_TRUE(kept("b.png"));
    EXPECT_FALSE(kept("c.png"));
    EXPECT_TRUE(kept("d.png"));
    EXPECT_EQ(cache()->getCachedBytes(), 3 * kMB);

    // A dropped picture is read from its file again when asked for.
    Texture2D* c = cache()->addImage("c.png");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->getPixelsWide(), 512);
    EXPECT_NE(c->getName(), 0u);

    // No budget: every loose picture goes, the held one stays.
    AutoreleasePool::getInstance().clear();
    cache()->setByteBudget(0);
    EXPECT_TRUE(kept("a.png"));
    EXPECT_EQ(cache()->getTextureCount(), 1u);
    holder->release();
}

} // namespace
