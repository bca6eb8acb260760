// A fresh engine with the game's asset pack on the search path, the game's globals back
// at their before-launch values and an empty skeleton cache.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineTest.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/base/Types.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/scene/Scene.h"

class GameTest : public enginetest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::RecordingAudioPlayer& audio() { return *engine::AudioPlayer::getInstance()->recording(); }
    // A running scene holding one plain layer, returned.
    engine::Layer* runLayer();
    // Files played as effects, in order.
    std::vector<std::string> effectsPlayed();
    const std::string& assetsDir() const { return _assets; }
    // A new host with these options and the asset pack on the search path.
    void restartGame(const engine::HeadlessHost::Options& options);
    // A new host that draws through EGL, with a window of the given size and the asset pack
    // on the search path; false when this machine has no EGL context (skip the test then).
    bool restartDrawing(engine::Size frameSize = engine::Size(1024, 768));
    // A new host, without drawing, whose window has this size.
    void window(float w, float h);
    // Where a test's pictures for a person go: $BRISELLA_TEST_OUTPUT, else the folder of that
    // name in the test's working folder (the build tree); made when missing.
    static std::string picturesDir(const std::string& folder);
    // The running scene drawn over black into a new 1024 x 768 target (autoreleased), to
    // read back or save.
    static engine::RenderTexture* drawRunningScene();

private:
    std::string _assets;
};

// A layer under the one a test looks at, claiming every touch it is offered and counting
// them: what a swallowing layer above lets through.
class TouchProbe : public engine::Layer {
public:
    static TouchProbe* create();
    bool init() override;
    int began = 0;
};
