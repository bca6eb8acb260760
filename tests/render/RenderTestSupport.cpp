/*
 * Writes solid fixture pictures, restarts the host with GL and reads back drawn frames for the
 * drawing tests. Starting GL also makes the test's folder a search path, which lets a sprite be
 * loaded by the bare file name just written there. It has to come before a frame is captured,
 * because the capture goes through the director's renderer.
 */
#include "RenderTestSupport.h"

#include <cstdlib>

#include "engine/base/FileUtils.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace rendertest {

std::string writeSolidPng(const std::string& dir, const std::string& name, int w, int h, Pixel colour) {
    engine::Image img(w, h);
    img.fill(colour);
    // Folder and name are joined as they are, so dir must end with a slash.
    img.saveToPath(dir + name, true);
    return name;
}

engine::Sprite* GLTest::solid(const char* name, Pixel c, int w, int h) {
    writeSolidPng(tempDir(), name, w, h, c);
    return engine::Sprite::create(name);
}

bool GLTest::startGL(engine::Size frame) {
    engine::HeadlessHost::Options o;
    o.frameSize = frame;
    o.withGL = true;
    restartHost(o);
    engine::FileUtils::getInstance().addSearchPath(tempDir());
    return host().hasGL();
}

std::unique_ptr<engine::Image> GLTest::drawFrame() {
    engine::Renderer* r = engine::Director::getInstance()->getRenderer();
    // The request has to come before the step, since it is that step's frame that is captured.
    r->requestFrameCapture();
    step();
    return r->takeCapturedFrame();
}

::testing::AssertionResult near(const Pixel& a, const Pixel& e, int tol) {
    auto d = [](int x, int y) { return std::abs(x - y); };
    if (d(a.r, e.r) <= tol && d(a.g, e.g) <= tol && d(a.b, e.b) <= tol && d(a.a, e.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                                         << int(a.a) << ") expected (" << int(e.r) << "," << int(e.g) << "," << int(e.b)
                                         << "," << int(e.a) << ")";
}

} // namespace rendertest
