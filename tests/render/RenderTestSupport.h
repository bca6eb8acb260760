// Helpers for the drawing tests: a host with an EGL surfaceless context, fixture
// pictures written with our own PNG writer, and frame read-back.
#pragma once

#include <memory>
#include <string>

#include "EngineTest.h"
#include "engine/render/Image.h"

namespace engine {
class Sprite;
}

namespace rendertest {

using Pixel = engine::Image::Pixel;

// A solid picture saved as PNG under dir; returns the file name (dir is a search path).
std::string writeSolidPng(const std::string& dir, const std::string& name, int w, int h, Pixel colour);

class GLTest : public enginetest::EngineTest {
protected:
    // Restarts the host with GL on a frame of the given size; false (and the test
    // skipped) when this machine cannot make an EGL surfaceless context.
    bool startGL(engine::Size frame = engine::Size(64, 64));
    // A sprite of a solid picture of this size, written under the test's folder first.
    engine::Sprite* solid(const char* name, Pixel c, int w, int h);
    // Runs one frame and returns what it drew, upright (row 0 at the top).
    std::unique_ptr<engine::Image> drawFrame();
    // The pixel at (x, y) with y upwards from the bottom of the frame, like scene coordinates.
    static Pixel at(const engine::Image& img, int x, int y) { return img.pixelAt(x, img.getHeight() - 1 - y); }
};

// Channel-wise comparison with a tolerance (llvmpipe rounds like real GPUs do).
::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2);

} // namespace rendertest

#define GL_TEST_START(...)                                                                                             \
    do {                                                                                                               \
        if (!startGL(__VA_ARGS__)) GTEST_SKIP() << "no EGL surfaceless GL ES 2 context on this machine";               \
    } while (0)
