// The renderer's opt-in record of drawn frames (read by the benchmarks' replayed floor):
// only the frames asked for, every target with its commands in drawing order, each picture
// with its size and alpha class, every vertex as it goes to GL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "RenderTestSupport.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class DrawCapture : public rendertest::GLTest {
protected:
    void TearDown() override {
        unsetenv("BRISELLA_CAPTURE_DRAWS");
        unsetenv("BRISELLA_CAPTURE_FRAMES");
        rendertest::GLTest::TearDown();
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DrawCapture, TheFramesAskedForAreWrittenWithTheirTargetsPicturesAndVertices) {
    const std::string path = tempDir() + "frames.draws";
    setenv("BRISELLA_CAPTURE_DRAWS", path.c_str(), 1);
    setenv("BRISELLA_CAPTURE_FRAMES", "2-3", 1);
    GL_TEST_START();
    rendertest::writeSolidPng(tempDir(), "red.png", 16, 8, rendertest::Pixel{255, 0, 0, 255});
    Scene* s = Scene::create();
    Director::getInstance()->replaceScene(s);
    s->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    Sprite* red = Sprite::create("red.png");
    red->setPosition(20, 30);
    s->addChild(red);
    RenderTexture* rt = RenderTexture::create(32, 32);
    s->addChild(rt);
    for (int i = 0; i < 4; ++i) {
        rt->begin();
        red->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY);
        rt->end();
        step();
    }
    // Written out frame by frame: frames 2 and 3 are whole once frame 4 has begun.
    std::string text = read(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("frame 1\n"), std::string::npos) << "frame 1 was not asked for";
    EXPECT_NE(text.find("frame 2\n"), std::string::npos);
    EXPECT_NE(text.find("frame 3\n"), std::string::npos);
    EXPECT_EQ(text.find("frame 4\n"), std::string::npos);
    // The window (target 0) with the render texture's drawing in it as group 1, then the
    // group's own block; the picture opaque, 16 x 8; its quad at (12..28, 26..34).
    EXPECT_NE(text.find("target 0 64 64 64 64 0 0\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("group 1\n"), std::string::npos);
    EXPECT_NE(text.find("target 1 32 32 32 32 0 0\n"), std::string::npos);
    EXPECT_NE(text.find(" 16 8 1\n"), std::string::npos) << "the picture's size and class";
    EXPECT_NE(text.find("12 26 255 255 255 255 0 1\n"), std::string::npos) << "the quad's bottom-left vertex";
    EXPECT_NE(text.find("0 1 2 1 3 2\n"), std::string::npos) << "its indices";
}

} // namespace
