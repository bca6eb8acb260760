// The runner's script: every bad script is refused with the step and the fault, and the
// good steps land in the frames the contract gives them.
#include <gtest/gtest.h>

#include <string>

#include "RunnerScript.h"

using runner::FrameEvent;
using K = runner::FrameEvent::Kind;

namespace {

// Tests the script parser on its own, without starting a game: parseScript turns JSON text into
// events filed by frame number, or fails and fills in an error. The first test pairs a faulty
// script with part of the message it must give. The others parse good scripts and ask eventsIn()
// what happens in a given frame, at 60 frames a second with numbering from 1. They fix the timing
// and order that the runner's users rely on, so a change in rounding or sorting shows up here.
struct BadScript {
    const char* script;
    const char* problem; // the whole message must contain this
};

TEST(RunnerScript, EveryBadScriptIsRefusedWithItsStepAndFault) {
    // Steps are counted from 0. Apart from its fault a script is kept valid, so that the message
    // expected is the one for that fault; the limits tested include 86400 seconds, which is one
    // day.
    const BadScript cases[] = {
        {"", "not JSON"},
        {"{\"at\": 1}", "the script must be a JSON array of steps"},
        {"[{\"at\": 1, \"tap\": [1, 2]}, 7]", "step 1: a step must be an object"},
        {"[{\"tap\": [1, 2]}]", "step 0: \"at\" is missing"},
        {"[{\"at\": -1, \"tap\": [1, 2]}]", "step 0: \"at\" must be a number of seconds"},
        {"[{\"at\": \"1\", \"tap\": [1, 2]}]", "step 0: \"at\" must be a number of seconds"},
        {"[{\"at\": 1e12, \"tap\": [1, 2]}]", "step 0: \"at\" must be a number of seconds from 0 to 86400"},
        {"[{\"at\": 1, \"drag\": [[1, 2], [3, 4]], \"over\": 1e9}]", "step 0: a drag needs \"over\""},
        {"[{\"at\": 1, \"tap\": [1, 2], \"note\": 5}]", "step 0: \"note\" must be a string"},
        {"[{\"at\": 1}]", "step 0: no action"},
        {"[{\"at\": 1, \"tap\": [1, 2], \"dump\": \"d.json\"}]", "step 0: a step does one thing"},
        {"[{\"at\": 1, \"tap\": [1, 2], \"over\": 1}]", "step 0: \"over\" is not a member of a \"tap\" step"},
        {"[{\"at\": 1, \"tap\": [1]}]", "step 0: \"tap\" must be [X, Y]"},
        {"[{\"at\": 1, \"tap\": [1, \"2\"]}]", "step 0: \"tap\" must be [X, Y]"},
        {"[{\"at\": 1, \"tap\": [1, 2], \"id\": -1}]", "step 0: \"id\" must be a whole number"},
        {"[{\"at\": 1, \"touch\": \"press\", \"x\": 1, \"y\": 2}]", "step 0: \"touch\" must be \"down\""},
        {"[{\"at\": 1, \"touch\": \"down\", \"x\": 1}]", "step 0: a touch needs numbers \"x\" and \"y\""},
        {"[{\"at\": 1, \"touch\": \"cancel\", \"x\": 1}]", "step 0: a touch needs numbers \"x\" and \"y\""},
        {"[{\"at\": 1, \"drag\": [[1, 2]], \"over\": 1}]", "step 0: \"drag\" must be a list of at least two"},
        {"[{\"at\": 1, \"drag\": [[1, 2], [3]], \"over\": 1}]", "step 0: each point of \"drag\" must be [X, Y]"},
        {"[{\"at\": 1, \"drag\": [[1, 2], [3, 4]]}]", "step 0: a drag needs \"over\""},
        {"[{\"at\": 1, \"drag\": [[1, 2], [3, 4]], \"over\": 0}]", "step 0: a drag needs \"over\""},
        {"[{\"at\": 1, \"key\": \"hyper\"}]", "step 0: \"key\" must name a key"},
        {"[{\"at\": 1, \"key\": \"back\", \"action\": \"hold\"}]", "step 0: \"action\" must be"},
        {"[{\"at\": 1, \"shot\": \"a.jpg\"}]", "step 0: \"shot\" must name a .png file"},
        {"[{\"at\": 1, \"dump\": \"\"}]", "step 0: \"dump\" must be a file name"},
        {"[{\"at\": 1, \"background\": false}]", "step 0: \"background\" must be true"},
        {"[{\"at\": 1, \"quit\": 1}]", "step 0: \"quit\" must be true"},
        {"[{\"at\": 1, \"native\": \"launchRocket\"}]", "step 0: no native \"launchRocket\" (there are ScaleMyView"},
        {"[{\"at\": 1, \"native\": \"ScaleMyView\"}]", "step 0: \"ScaleMyView\" takes 1 argument, not 0"},
        {"[{\"at\": 1, \"native\": \"saveShareCallback\", \"args\": [\"x\"]}]",
         "step 0: \"saveShareCallback\" takes 0 arguments, not 1"},
        {"[{\"at\": 1, \"native\": \"ScaleMyView\", \"args\": [89]}]", "step 0: \"args\" must be a list of strings"},
    };
    for (const BadScript& c : cases) {
        std::string error;
        // The result must be empty and the message filled in; the search is for a part of it, so
        // the rest of the wording may change.
        EXPECT_FALSE(runner::parseScript(c.script, error)) << c.script;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.script << "\n  gave: " << error;
    }
}

// The frame is the time multiplied by 60 and rounded up, but at least 1: 0.51 s gives 30.6 and so
// frame 31. 1.0 / 60.0 must still give 1, so a rounding error in the product must not push a step
// into the next frame.
TEST(RunnerScript, StepsRunInTheFirstFrameAtOrAfterTheirTime) {
    EXPECT_EQ(runner::firstFrameAtOrAfter(0), 1u);
    EXPECT_EQ(runner::firstFrameAtOrAfter(0.5), 30u);
    EXPECT_EQ(runner::firstFrameAtOrAfter(0.51), 31u);
    EXPECT_EQ(runner::firstFrameAtOrAfter(1.0 / 60.0), 1u);
    EXPECT_EQ(runner::firstFrameAtOrAfter(2), 120u);
}

TEST(RunnerScript, TapsDragsAndKeysSpreadOverFrames) {
    std::string error;
    auto s = runner::parseScript(R"([
        {"at": 0.5, "tap": [10, 20], "id": 2},
        {"at": 1, "drag": [[0, 0], [60, 0], [60, 60]], "over": 0.05},
        {"at": 2, "key": "back"},
        {"at": 2, "key": "menu", "action": "release"},
        {"at": 3, "dump": "d.json"}
    ])",
                                 error);
    ASSERT_TRUE(s) << error;
    // Reduces a frame to the kinds of its events, in order, so that a missing or surplus event
    // fails the comparison too.
    auto kinds = [&](uint64_t frame) {
        std::vector<K> out;
        for (const FrameEvent& e : s->eventsIn(frame)) out.push_back(e.kind);
        return out;
    };
    // A tap takes two frames, down in the frame of its time and up in the next one, with the same
    // id and point in both.
    EXPECT_EQ(kinds(30), (std::vector<K>{K::TouchDown}));
    EXPECT_EQ(kinds(31), (std::vector<K>{K::TouchUp}));
    EXPECT_EQ(s->eventsIn(31)[0].id, 2);
    EXPECT_EQ(s->eventsIn(31)[0].point, engine::Vec2(10, 20));
    // Down at the first point, three moves along the line (0.05 s), up at the last point.
    EXPECT_EQ(kinds(60), (std::vector<K>{K::TouchDown}));
    // The path is 60 + 60 = 120 long and 0.05 s is 3 frames, so a move covers 40. The second one,
    // at 80, is 20 past the corner, which gives (60, 20): the speed is even along the whole line,
    // not per segment.
    EXPECT_EQ(s->eventsIn(61)[0].point, engine::Vec2(40, 0));
    EXPECT_EQ(s->eventsIn(62)[0].point, engine::Vec2(60, 20));
    EXPECT_EQ(s->eventsIn(63)[0].point, engine::Vec2(60, 60));
    EXPECT_EQ(kinds(64), (std::vector<K>{K::TouchUp}));
    EXPECT_EQ(s->eventsIn(64)[0].point, engine::Vec2(60, 60));
    // "both" presses in one frame and releases in the next; a release alone is one event.
    EXPECT_EQ(kinds(120), (std::vector<K>{K::KeyPress, K::KeyRelease}));
    EXPECT_EQ(s->eventsIn(120)[0].key, engine::KeyCode::KEY_BACK);
    EXPECT_EQ(s->eventsIn(120)[1].key, engine::KeyCode::KEY_MENU);
    EXPECT_EQ(kinds(121), (std::vector<K>{K::KeyRelease}));
    EXPECT_EQ(kinds(180), (std::vector<K>{K::Dump}));
    // The last frame is the one of the last event, here the dump at 3 s, which is 3 * 60 = 180.
    EXPECT_EQ(s->lastFrame, 180u);
}

TEST(RunnerScript, EventsOfOneFrameComeInStepOrderWhateverTheOrderOfTheScript) {
    std::string error;
    // A long drag (id 1), a later step listed first that taps in the middle of it, and a
    // second drag (id 2) that overlaps the first one's last moves.
    auto s = runner::parseScript(R"([
        {"at": 1.5, "tap": [5, 5], "id": 3},
        {"at": 1, "drag": [[0, 0], [600, 0]], "over": 1},
        {"at": 1.9, "drag": [[0, 10], [0, 20]], "over": 0.5, "id": 2},
        {"at": 1.5, "key": "back", "action": "press"}
    ])",
                                 error);
    ASSERT_TRUE(s) << error;
    auto at = [&](uint64_t frame) {
        std::vector<std::pair<K, int>> out;
        for (const FrameEvent& e : s->eventsIn(frame)) out.push_back({e.kind, e.id});
        return out;
    };
    using P = std::pair<K, int>;
    // Frame 90 has events of steps 0, 1 and 3, and they come in that order although the drag began
    // earlier. The long drag and the key give no id, so both show 0.
    EXPECT_EQ(at(90), (std::vector<P>{P{K::TouchDown, 3}, P{K::TouchMove, 0}, P{K::KeyPress, 0}}));
    // The drag starts in frame 60 and takes 60 frames, so in frame 90 it is half way along its
    // 600.
    EXPECT_EQ(s->eventsIn(90)[1].point, engine::Vec2(300, 0));
    // 1.9 s is frame 114. The second drag touches down there while the first is still moving, and
    // the two stay apart by their ids.
    EXPECT_EQ(at(114), (std::vector<P>{P{K::TouchMove, 0}, P{K::TouchDown, 2}}));
    EXPECT_EQ(at(115), (std::vector<P>{P{K::TouchMove, 0}, P{K::TouchMove, 2}}));
    // The first drag's last move is in frame 120, so its up comes in 121, after the 60 frames and
    // not within them.
    EXPECT_EQ(at(121), (std::vector<P>{P{K::TouchUp, 0}, P{K::TouchMove, 2}}));
    // 0.5 s is 30 frames: down in 114, moves from 115 to 144, up in 145. That is the latest event
    // of the script, so it is also lastFrame, although its step is not the last one listed.
    EXPECT_EQ(at(145), (std::vector<P>{P{K::TouchUp, 2}}));
    // A frame without events gives an empty list, also when it lies beyond the last frame.
    EXPECT_TRUE(s->eventsIn(200).empty());
    EXPECT_EQ(s->lastFrame, 145u);
}

TEST(RunnerScript, KeyNames) {
    EXPECT_EQ(int(runner::keyNamed("back")), 6);
    EXPECT_EQ(runner::keyNamed("a"), engine::KeyCode::KEY_A);
    EXPECT_EQ(runner::keyNamed("z"), engine::KeyCode::KEY_Z);
    EXPECT_EQ(runner::keyNamed("7"), engine::KeyCode(int(engine::KeyCode::KEY_0) + 7));
    // Names are matched with their case, and an unknown name gives KEY_NONE, not an error.
    EXPECT_EQ(runner::keyNamed("Back"), engine::KeyCode::KEY_NONE);
}

} // namespace
