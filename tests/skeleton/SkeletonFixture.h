// A tiny character for the skeleton tests, written into the test's own folder.
//
//   root ─ hip (10, 20), 90°, scale (2, 1) ─ arm (5, 0), 90°
//   slots: body on hip (8 x 8 "body"), head on arm (4 x 8 "head", or "head2" showing the
//   region "hat") in half-transparent white, hat on arm (red, nothing shown at setup)
//   animations: Idle 2 s (hip turns 0 → 10 → 0), Tap 0.5 s (arm moves, head colour and
//   attachment keyed), Walk 1 s (hip moves 30 to the right), Spin 1 s (hip held at +45°)
#pragma once

#include <string>

#include "EngineTest.h"
#include "engine/base/FileUtils.h"

namespace skeletontest {

inline const char* kAtlas = R"(
hero.png
size: 16,16
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
head
  rotate: true
  xy: 8, 0
  size: 8, 4
hat
  xy: 0, 8
  size: 4, 4
)";

inline const char* kJson = R"({
  "skeleton": { "name": "Hero", "width": 40, "height": 60 },
  "bones": [
    { "name": "root" },
    { "name": "hip", "parent": "root", "x": 10, "y": 20, "rotation": 90, "scaleX": 2, "length": 12 },
    { "name": "arm", "parent": "hip", "x": 5, "rotation": 90 }
  ],
  "slots": [
    { "name": "body", "bone": "hip", "attachment": "body" },
    { "name": "head", "bone": "arm", "color": "ffffff80", "attachment": "head" },
    { "name": "hat", "bone": "arm", "color": "ff000080" }
  ],
  "skins": { "default": {
    "body": { "body": { "width": 8, "height": 8 } },
    "head": { "head": { "width": 4, "height": 8 },
              "head2": { "name": "hat", "x": 1, "width": 4, "height": 4 } },
    "hat": { "hat": { } }
  } },
  "animations": {
    "Idle": { "bones": { "hip": { "rotate": [
        { "time": 0, "angle": 0 }, { "time": 1, "angle": 10 }, { "time": 2, "angle": 0 } ] } } },
    "Tap": {
      "bones": { "arm": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 0.5, "x": 10, "y": 0 } ] } },
      "slots": { "head": {
        "color": [ { "time": 0, "color": "ffffffff", "curve": "stepped" },
                   { "time": 0.2, "color": "ff0000ff" }, { "time": 0.4, "color": "0000ff00" } ],
        "attachment": [ { "time": 0, "name": "head" }, { "time": 0.25, "name": "head2" },
                        { "time": 0.4, "name": null } ] } }
    },
    "Walk": { "bones": { "hip": { "translate": [ { "time": 0 }, { "time": 1, "x": 30 } ] } } },
    "Spin": { "bones": { "hip": { "rotate": [ { "time": 0, "angle": 45 }, { "time": 1, "angle": 45 } ] } } }
  }
})";

// Writes hero.json and hero.atlas (or the given texts) into the test folder and makes it
// a search path.
inline void writeHero(const std::string& dir, const std::string& json = kJson, const std::string& atlas = kAtlas) {
    enginetest::writeFile(dir + "hero.json", json);
    enginetest::writeFile(dir + "hero.atlas", atlas);
    engine::FileUtils::getInstance().addSearchPath(dir);
}

// kJson with one piece of text replaced (must be present).
inline std::string heroWith(const std::string& from, const std::string& to) {
    std::string s = kJson;
    size_t at = s.find(from);
    if (at == std::string::npos) return "fixture text not found: " + from;
    return s.replace(at, from.size(), to);
}

} // namespace skeletontest

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"

namespace skeletontest {

// A running scene with the hero in it, made from files by the default initialiser.
class HeroTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        enginetest::EngineTest::SetUp();
        engine::SkeletonNode::setFileInitializer(nullptr);
        writeHero(tempDir());
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        step();
        hero = engine::SkeletonNode::createWithFile("hero.json", "hero.atlas", 1.f);
        ASSERT_TRUE(hero);
        ASSERT_TRUE(hero->hasSkeletonData());
        scene->addChild(hero);
    }
    void TearDown() override {
        engine::SkeletonNode::setFileInitializer(nullptr);
        enginetest::EngineTest::TearDown();
    }
    engine::Bone& bone(const char* name) { return *hero->findBone(name); }
    engine::Slot& slot(const char* name) { return *hero->findSlot(name); }
    std::string current(int track = 0) {
        engine::TrackEntry* e = hero->getCurrent(track);
        return e ? e->getName() : "(none)";
    }

    engine::Scene* scene = nullptr;
    engine::SkeletonNode* hero = nullptr;
};

} // namespace skeletontest
