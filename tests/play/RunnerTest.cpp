// The runner's contract from the inside: a script run against a probe scene that writes
// down every touch, key and random value it gets, read back from the dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "Runner.h"
#include "RunnerScript.h"
#include "app/TransitionRoundFade.h"
#include "app/demoClass.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/text/Label.h"

using json = nlohmann::json;

// Outside any namespace, so that the dump names it as a game's layer would be named.
class PlayProbe : public engine::Layer {
public:
    // Has the signature that the firstScene option takes, and also builds the scene that N
    // switches to, so both probes start with the same children, timer and three random draws.
    static engine::Scene* createScene() {
        engine::Scene* scene = engine::Scene::create();
        auto* probe = new PlayProbe();
        probe->init();
        probe->autorelease();
        scene->addChild(probe);
        return scene;
    }
    bool init() override {
        if (!Layer::init()) return false;
        using namespace engine;
        auto* touches = EventListenerTouchOneByOne::create();
        // Returning true claims the touch; the moved and ended lines that the tests expect depend
        // on this listener keeping it.
        touches->onTouchBegan = [](Touch* t, Event*) {
            // The tests compare what follows the "probe: " marker word for word, so this wording
            // is part of their expectations. %.0f hides small float errors from the mapping
            // between window and design points: 511.9998 is written as 512.
            log("probe: began %d at %.0f,%.0f", t->getID(), t->getLocation().x, t->getLocation().y);
            return true;
        };
        touches->onTouchMoved = [](Touch* t, Event*) {
            log("probe: moved %d to %.0f,%.0f", t->getID(), t->getLocation().x, t->getLocation().y);
        };
        touches->onTouchEnded = [](Touch* t, Event*) {
            log("probe: ended %d at %.0f,%.0f", t->getID(), t->getLocation().x, t->getLocation().y);
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [](KeyCode k, Event*) {
            // The number is the enum's own value: the expected lines have 6 for back and 100 for
            // A.
            log("probe: key %d pressed", int(k));
            // N: on to a second probe through the game's round fade.
            if (k == KeyCode(int(KeyCode::KEY_A) + 13))
                Director::getInstance()->replaceScene(TransitionRoundFade::create(1.0f, PlayProbe::createScene()));
        };
        keys->onKeyReleased = [](KeyCode k, Event*) { log("probe: key %d released", int(k)); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
        // Declarators are evaluated left to right. As arguments of one log call the three draws
        // would have no fixed order, and the test of scripted values needs 7, then 8, then the
        // seeded value.
        const uint32_t a = engine::arc4random(), b = engine::arc4random(), c = engine::arc4random();
        log("probe: random %u %u %u", a, b, c);
        Sprite* sprite = Sprite::create("setting_sound_on.png");
        if (sprite) {
            sprite->setPosition(100, 200);
            sprite->setTag(7);
            // The tests find the sprite, label and skeleton in the dump as children 0, 1 and 2, in
            // the order of adding and not of z, so a new child goes last and changes the count of
            // 3.
            addChild(sprite, 3);
        }
        Label* label = Label::createWithTTF("Hello", "bubble_sharp.ttf", 30);
        label->setPosition(300, 300);
        addChild(label);
        SkeletonNode* girl = SkeletonNode::createWithFile("C1.json", "C1.atlas");
        girl->setPosition(500, 100);
        // Track 0 loops while track 1 plays Tap once with Happy queued behind it, so one dump
        // shows both a looping track and a waiting animation.
        girl->setAnimation(0, "Idle", true);
        girl->setAnimation(1, "Tap", false);
        girl->addAnimation(1, "Happy", false);
        addChild(girl);
        // Ten seconds is well past the end of these runs, the longest of which stops about three
        // seconds in, so the timer is still pending when a dump lists it.
        scheduleOnce(&PlayProbe::Later, 10.0f);
        return true;
    }
    // The body does nothing; what counts is the name, which the dump must give as
    // PlayProbe::Later.
    void Later() {}
};

namespace {
namespace fs = std::filesystem;

// Each test has a temporary folder of its own, with separate places for dumps and for the game's
// data. A test first changes _options or puts files in place, then calls run, then reads the
// dumps.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = enginetest::makeTempDir();
        _options.searchPaths = {enginetest::assetsDir()};
        _options.firstScene = &PlayProbe::createScene;
        _options.out = _dir + "/out";
        _options.data = _dir + "/data";
    }
    void TearDown() override {
        // The random script is shared by the whole process: values left over from one test would
        // otherwise be drawn in the next.
        engine::Random::clearScript();
        enginetest::removeTree(_dir);
    }
    // Runs the script; the exit code.
    int run(const std::string& script, uint64_t frames = 0) {
        // A script that does not parse fails the test and gives -1, which matches neither of the
        // exit codes the tests expect, 0 and 1.
        std::string error;
        auto parsed = runner::parseScript(script, error);
        EXPECT_TRUE(parsed) << error;
        if (!parsed) return -1;
        _options.script = *parsed;
        // Zero frames means the default: 60 frames, one second, past the script's last frame. With
        // a last step on frame 60 the limit is 120.
        _options.frames = frames ? frames : parsed->lastFrame + 60;
        return runner::run(_options);
    }
    // A missing file is recorded as a failure and gives a null value, so the message names the
    // file instead of the parser throwing on an empty stream.
    json dump(const std::string& name) {
        std::ifstream f(_options.out + "/" + name);
        EXPECT_TRUE(f) << name << " was not written";
        return f ? json::parse(f) : json();
    }
    // Keeps what follows the 7-character marker: "D/engine: probe: began 3 at 10,20" becomes
    // "began 3 at 10,20". The line of random values is left out, so a test can compare the whole
    // list of touches and keys.
    static std::vector<std::string> probeLines(const json& d) {
        std::vector<std::string> out;
        for (const auto& l : d["log"])
            if (l.get<std::string>().find("probe: ") != std::string::npos &&
                l.get<std::string>().find("random") == std::string::npos)
                out.push_back(l.get<std::string>().substr(l.get<std::string>().find("probe: ") + 7));
        return out;
    }
    std::string _dir;
    runner::Options _options;
};

// A tap or drag without an id is touch 0, and a key without an action is a press and a release.
// The drag takes 0.05 s, which is 3 frames, so its 30 points come as moves of 10: 110, 120, 130,
// and then the end at 130.
TEST_F(RunnerTest, EveryInputStepReachesTheGame) {
    ASSERT_EQ(run(R"([
        {"at": 0.1, "touch": "down", "x": 10, "y": 20, "id": 3},
        {"at": 0.2, "touch": "move", "x": 15, "y": 25, "id": 3},
        {"at": 0.3, "touch": "up", "x": 16, "y": 26, "id": 3},
        {"at": 0.5, "tap": [512, 384]},
        {"at": 1, "drag": [[100, 100], [130, 100]], "over": 0.05},
        {"at": 1.5, "key": "back"},
        {"at": 1.6, "key": "a", "action": "press"},
        {"at": 1.7, "key": "a", "action": "release"},
        {"at": 2, "dump": "input.json"}
    ])"),
              0);
    EXPECT_EQ(
        probeLines(dump("input.json")),
        (std::vector<std::string>{"began 3 at 10,20", "moved 3 to 15,25", "ended 3 at 16,26", "began 0 at 512,384",
                                  "ended 0 at 512,384", "began 0 at 100,100", "moved 0 to 110,100",
                                  "moved 0 to 120,100", "moved 0 to 130,100", "ended 0 at 130,100", "key 6 pressed",
                                  "key 6 released", "key 100 pressed", "key 100 released"}));
}

TEST_F(RunnerTest, TouchesLandOnTheSameDesignPointAtAnyWindowSize) {
    // Script coordinates are design points, so the same tap must be logged at 512,384 although the
    // window is larger and of another shape.
    _options.host.frameSize = engine::Size(1920, 1080);
    ASSERT_EQ(run(R"([{"at": 0.1, "tap": [512, 384]}, {"at": 0.2, "dump": "d.json"}])"), 0);
    EXPECT_EQ(probeLines(dump("d.json")), (std::vector<std::string>{"began 0 at 512,384", "ended 0 at 512,384"}));
}

TEST_F(RunnerTest, DumpsTellTheTimeFrameSceneAndTree) {
    // Steps with the same time run in the order written: the background step at 1 comes before the
    // dump, which therefore shows the game already paused.
    ASSERT_EQ(run(R"([{"at": 0.5, "dump": "a.json"}, {"at": 1, "background": true}, {"at": 1, "dump": "b.json"}])"), 0);
    json a = dump("a.json");
    EXPECT_EQ(a["time"], 0.5);
    // The run makes 60 frames a second, so 0.5 s is frame 30.
    EXPECT_EQ(a["frame"], 30);
    EXPECT_EQ(a["scene"], "PlayProbe");
    EXPECT_EQ(a["input"], true);
    EXPECT_EQ(a["paused"], false);
    const json& layer = a["nodes"]["children"][0];
    EXPECT_EQ(a["nodes"]["type"], "Scene");
    EXPECT_EQ(layer["type"], "Layer");
    // "type" is the engine's class and "class" the game's own class derived from it.
    EXPECT_EQ(layer["class"], "PlayProbe");
    const json& sprite = layer["children"][0];
    EXPECT_EQ(sprite["type"], "Sprite");
    EXPECT_EQ(sprite["texture"], "setting_sound_on.png");
    EXPECT_EQ(sprite["tag"], 7);
    EXPECT_EQ(sprite["z"], 3);
    EXPECT_EQ(sprite["pos"], json::array({100.0, 200.0}));
    // The layer sits at the origin, so the world position equals the sprite's own.
    EXPECT_EQ(sprite["world"], json::array({100.0, 200.0}));
    // The size is taken from the dump, so the check does not depend on the picture. The box starts
    // half a size below and left of the position: a 60 by 40 picture would give 70, 180, 60, 40.
    const double w = sprite["size"][0], h = sprite["size"][1];
    EXPECT_GT(w, 0);
    EXPECT_EQ(sprite["box"], json::array({100.0 - w / 2, 200.0 - h / 2, w, h}));
    for (const char* field : {"anchor", "scale", "rotation", "opacity", "visible", "actions", "children"})
        EXPECT_TRUE(sprite.contains(field)) << field;
    // The member function waiting to run, named, with its time.
    ASSERT_EQ(a["schedules"].size(), 1u) << a["schedules"].dump();
    EXPECT_EQ(a["schedules"][0]["target"], "PlayProbe");
    EXPECT_EQ(a["schedules"][0]["callback"], "PlayProbe::Later");
    EXPECT_EQ(a["schedules"][0]["kind"], "once");
    // "due" is a point on the run's clock, not the time remaining: it is still 10 after half a
    // second.
    EXPECT_NEAR(a["schedules"][0]["due"].get<double>(), 10.0, 1e-6);
    // Settings and globals of the game's launch.
    EXPECT_EQ(a["settings"]["Ad_Gravity_Bottom"], json({{"type", "bool"}, {"value", true}}));
    // Each inner pair has a string first, so nlohmann::json builds an object from the list and not
    // an array of arrays.
    EXPECT_EQ(a["settings"]["Scale_Ratio"], json({{"type", "float"}, {"value", 1.0}}));
    EXPECT_EQ(a["globals"]["I5_Width"], 44);
    EXPECT_EQ(a["globals"]["isIphone5"], true);
    EXPECT_EQ(a["audio"]["player"], "recording");

    // In the background: the director paused, the sound silenced, the timer waiting.
    json b = dump("b.json");
    EXPECT_EQ(b["paused"], true);
    EXPECT_EQ(b["audio"]["effectsVolume"], 0.0);
    EXPECT_EQ(b["audio"]["musicVolume"], 0.0);
    EXPECT_EQ(b["audio"]["calls"].back()["call"], "setBackgroundMusicVolume(0)");
    // The timer cannot run until the game comes back: paused, with the time it still has.
    EXPECT_EQ(b["schedules"][0]["paused"], true);
    // The timer has counted 59 frames when frame 60 is dumped, which leaves about 9.0167 s. The
    // tolerance allows for adding up float frame times.
    EXPECT_NEAR(b["schedules"][0]["left"].get<double>(), 10.0 - 59.0 / 60, 1e-4);
}

TEST_F(RunnerTest, LabelsAndSkeletonsShowWhatTheyHold) {
    ASSERT_EQ(run(R"([{"at": 0.1, "dump": "d.json"}])"), 0);
    json d = dump("d.json");
    const json& children = d["nodes"]["children"][0]["children"];
    // Stops here if a child is missing, since the lines below index up to 2.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1]["type"], "Label");
    EXPECT_EQ(children[1]["text"], "Hello");
    EXPECT_EQ(children[1]["font"], "bubble_sharp.ttf");
    EXPECT_EQ(children[1]["fontSize"], 30.0);
    EXPECT_EQ(children[2]["type"], "SkeletonNode");
    EXPECT_EQ(children[2]["skeleton"], "C1.json");
    EXPECT_EQ(children[2]["tracks"], json::parse(R"([
        {"track": 0, "animation": "Idle", "loop": true, "queued": []},
        {"track": 1, "animation": "Tap", "loop": false, "queued": ["Happy"]}])"));
}

TEST_F(RunnerTest, DuringATransitionTheDumpNamesBothScenes) {
    // The fade starts at 0.1 s and lasts one second, so 0.6 s is halfway through it and 1.5 s is
    // after its end.
    ASSERT_EQ(
        run(R"([{"at": 0.1, "key": "n"}, {"at": 0.6, "dump": "during.json"}, {"at": 1.5, "dump": "after.json"}])"), 0);
    json during = dump("during.json");
    EXPECT_EQ(during["scene"], "PlayProbe");
    EXPECT_EQ(during["transition"],
              json({{"type", "TransitionRoundFade"}, {"incoming", "PlayProbe"}, {"outgoing", "PlayProbe"}}));
    EXPECT_EQ(during["input"], false);
    EXPECT_EQ(during["nodes"]["type"], "TransitionScene");
    EXPECT_EQ(during["nodes"]["class"], "TransitionRoundFade");
    EXPECT_EQ(during["nodes"]["children"].size(), 2u) << "the two scenes under the transition";
    json after = dump("after.json");
    EXPECT_FALSE(after.contains("transition"));
    EXPECT_EQ(after["input"], true);
}

TEST_F(RunnerTest, NativesActOnTheGameAsFromJava) {
    ASSERT_EQ(run(R"([
        {"at": 0.1, "native": "isAdColonyAdAvailable"},
        {"at": 0.2, "native": "ScaleMyView", "args": ["89"]},
        {"at": 0.2, "dump": "n.json"}
    ])"),
              0);
    json d = dump("n.json");
    EXPECT_EQ(d["settings"]["isAdColonyAdAvailable"], json({{"type", "bool"}, {"value", true}}));
    // The argument arrives as text. The log line repeats it as 89, while the global holds one
    // more, 90.
    EXPECT_EQ(d["globals"]["ScalePixels"], 90.0);
    EXPECT_EQ(d["nodes"]["anchor"], json::array({0.5, 1.0}));
    bool logged = false;
    for (const auto& l : d["log"]) logged = logged || l == "D/engine: 89 View Scale";
    EXPECT_TRUE(logged);
}

TEST_F(RunnerTest, QuitEndsTheRunAndLaterStepsDoNotRun) {
    // Quit lets the other steps of its own frame finish, so same.json is written; the step at 1 s
    // is never reached. Ending this way still gives exit code 0.
    ASSERT_EQ(run(R"([{"at": 0.5, "quit": true}, {"at": 0.5, "dump": "same.json"}, {"at": 1, "dump": "late.json"}])"),
              0);
    EXPECT_EQ(dump("same.json")["frame"], 30);
    EXPECT_FALSE(fs::exists(_options.out + "/late.json"));
    // The settings of the run are on disk.
    EXPECT_TRUE(fs::exists(_options.data + "/settings.json"));
}

TEST_F(RunnerTest, AWarningLineFailsTheRun) {
    // With a plain file where the output folder should be, the dump cannot be written, and the
    // warning about it turns the exit code into 1.
    _options.out = _dir + "/a-file";
    enginetest::writeFile(_options.out, "not a folder");
    EXPECT_EQ(run(R"([{"at": 0.1, "dump": "d.json"}])"), 1);
}

TEST_F(RunnerTest, ADamagedSettingsFileFailsTheRunAndItsLineIsInTheDumps) {
    // The store reads the file before the game starts: its line must count all the same.
    enginetest::writeFile(_options.data + "/settings.json", R"({"SpineIndex": {"type": "int", "value": 2}, "x": 1})");
    EXPECT_EQ(run(R"([{"at": 0.1, "dump": "d.json"}])"), 1);
    // Copied, not bound by reference: dump returns a temporary, and a reference to its "log" would
    // dangle after this line.
    const json log = dump("d.json")["log"];
    size_t lines = 0;
    for (const auto& l : log)
        lines += l.get<std::string>().find("dropped 1 bad entry (\"x\": malformed)") != std::string::npos;
    EXPECT_EQ(lines, 1u) << log.dump(1);
}

TEST_F(RunnerTest, ASharedPictureGoesToTheRunsFolderNeverTheUsersHome) {
    const std::string home = _dir + "/home";
    fs::create_directories(home + "/Pictures");
    const char* oldHome = std::getenv("HOME");
    // Kept as a copy, because setenv may invalidate the pointer that getenv returned.
    const std::string keptHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // With no Java side the share sheet is a copy on the desktop.
    _options.firstScene = [] {
        // The shared picture has to exist before the share sheet opens. Both happen inside
        // firstScene, when the runner has already set up the game's folders.
        engine::Image(4, 4).saveToFile("Image_Save.png", false);
        demoClass::Open_Share_Sheet();
        return PlayProbe::createScene();
    };
    // The exit code is held until HOME is back, so the process has its old environment again
    // before the checks.
    const int code = run(R"([{"at": 0.1, "dump": "d.json"}])");
    if (oldHome) setenv("HOME", keptHome.c_str(), 1);
    else unsetenv("HOME");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::is_empty(home + "/Pictures"));
    size_t copies = 0;
    // rfind from position 0 tests for a prefix, and each match adds 1.
    for (const auto& e : fs::directory_iterator(_options.data))
        copies += e.path().filename().string().rfind("Brisella ", 0) == 0;
    EXPECT_EQ(copies, 1u);
}

TEST_F(RunnerTest, EachDumpHasEveryLineAndSoundSoFarAndProblemsAfterTheLastStillCount) {
    // The run drops what no later dump can show; nothing a dump shows may go with it.
    enginetest::writeFile(_options.out + "/blocked", "not a folder");
    // d3.json cannot be written because "blocked" is a file. That warning comes after d2.json, the
    // last dump to succeed, and must still make the exit code 1.
    EXPECT_EQ(run(R"([{"at": 0.1, "dump": "d1.json"}, {"at": 0.5, "tap": [10, 10]}, {"at": 1, "background": true},
                      {"at": 1.5, "dump": "d2.json"}, {"at": 2, "dump": "blocked/d3.json"}])"),
              1);
    json d1 = dump("d1.json"), d2 = dump("d2.json");
    ASSERT_FALSE(d1["log"].empty());
    // The later log must be longer, which also keeps the index in the loop below within range; the
    // loop then checks that the first log is its exact beginning.
    ASSERT_GT(d2["log"].size(), d1["log"].size());
    for (size_t i = 0; i < d1["log"].size(); ++i) EXPECT_EQ(d2["log"][i], d1["log"][i]) << i;
    ASSERT_GT(d2["audio"]["calls"].size(), d1["audio"]["calls"].size());
    for (size_t i = 0; i < d1["audio"]["calls"].size(); ++i)
        EXPECT_EQ(d2["audio"]["calls"][i], d1["audio"]["calls"][i]) << i;
    EXPECT_EQ(d2["audio"]["calls"].back()["call"], "setBackgroundMusicVolume(0)");
}

TEST_F(RunnerTest, ScriptedRandomValuesComeFirstThenTheSeededSequence) {
    _options.random = std::vector<uint32_t>{7, 8};
    _options.seed = 42;
    ASSERT_EQ(run(R"([{"at": 0.1, "dump": "r.json"}])"), 0);
    // The scripted values do not advance the seeded generator, so the third draw is its first
    // output. The test also relies on nothing drawing before the probe does.
    std::mt19937 expected(42);
    const std::string want = "D/engine: probe: random 7 8 " + std::to_string(expected());
    const json d = dump("r.json");
    bool found = false;
    for (const auto& l : d["log"]) found = found || l == want;
    EXPECT_TRUE(found) << want << "\n" << d["log"].dump();
}

TEST_F(RunnerTest, ShotsAreTheFrameAsDrawn) {
    _options.host.withGL = true;
    // Differs from the design size, so the picture's width and height show that a shot has the
    // window's size.
    _options.host.frameSize = engine::Size(320, 240);
    ASSERT_EQ(run(R"([{"at": 0.1, "shot": "shots/s.png"}])"), 0);
    const std::string png = enginetest::readFile(_options.out + "/shots/s.png");
    auto image = engine::Image::loadFromPngData(reinterpret_cast<const uint8_t*>(png.data()), png.size(), "s.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 320);
    EXPECT_EQ(image->getHeight(), 240);
}

} // namespace
