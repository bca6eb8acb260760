// The runner program as a tester uses it: arguments and scripts it refuses (exit code 2,
// with what is wrong), runs that fail on warning lines (exit code 1, the lines printed),
// runs that repeat exactly with the same random values, and dumps of the real game read
// as docs/runner.md describes them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "EngineTest.h"

namespace {

// Runs the headless and window programs as child processes and judges them from outside, by exit
// code, printed text and the files they leave. A test writes a JSON script into its own temporary
// folder, passes the path on a command line built by runner() or window(), and gets the outcome
// back in this struct. Dumps are then parsed as JSON and their node trees walked by forEachNode.
// The code stays -1 when the command could not be started or did not exit normally, so it matches
// none of the exit codes expected here.
struct Result {
    int code = -1;
    std::string output; // stdout and stderr
};

// Runs the command through the shell and reads until the child closes its end of the pipe, then
// collects the status. popen captures standard output only, so callers append \"2>&1\" to get the
// error text as well.
Result program(const std::string& command) {
    Result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    // pclose gives a wait status, not an exit code: the code has to be unpacked, and it exists
    // only if the process exited normally.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// An assignment in front of a shell command sets the variable for that command alone. The trailing
// space separates it from what follows.
const std::string kAssets = std::string("BRISELLA_ASSETS=") + BRISELLA_ASSETS_FOR_PROGRAMS + " ";

Result runner(const std::string& args) { return program(kAssets + BRISELLA_HEADLESS + " " + args + " 2>&1"); }
// The env text lands between the asset assignment and the program, so it may be further
// assignments or a whole \"env -u NAME\" prefix.
Result window(const std::string& args, const std::string& env = "") {
    return program(kAssets + env + " " + BRISELLA_WINDOW + " " + args + " 2>&1");
}

// Gives a test its own folder and removes it afterwards, so scripts, dumps and settings do not
// carry over between tests. script() returns the full path, ready for a command line.
class RunnerProgram : public ::testing::Test {
protected:
    void SetUp() override { _dir = enginetest::makeTempDir(); }
    void TearDown() override { enginetest::removeTree(_dir); }
    std::string script(const std::string& name, const std::string& text) {
        enginetest::writeFile(_dir + "/" + name, text);
        return _dir + "/" + name;
    }
    std::string _dir;
};

TEST_F(RunnerProgram, BadArgumentsAndScriptsAreRefusedBeforeTheGameStarts) {
    // Step 0 is valid and step 1 is not, which shows that the whole script is checked before its
    // first step could run.
    const std::string malformed =
        script("malformed.json", R"([{"at": 0, "dump": "d.json"}, {"at": 1, "tap": "here"}])");
    const std::string shot = script("shot.json", R"([{"at": 0, "shot": "s.png"}])");
    const std::string nul = script("nul.json", R"([{"at": 0, "dump": "d\u0000.json"}])");
    // Inputs that are not script files: a folder, a device without end, a pipe nobody
    // writes to, a file larger than any script (sparse: it takes no room).
    const std::string fifo = _dir + "/fifo";
    // Opening a pipe for reading waits until somebody opens it for writing, so a runner that
    // simply opened its script would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = _dir + "/huge.json";
    // 64u << 20 is 67,108,864 bytes, exactly the limit named in the message; one byte more is the
    // smallest size that must be refused.
    std::filesystem::resize_file(script("huge.json", "["), (64u << 20) + 1);
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"--frames abc", "--frames needs a whole number from 0, not \"abc\""},
        {"--frames -1", "--frames needs a whole number"},
        {"--frames 12x", "--frames needs a whole number"},
        {"--frames", "--frames needs a value"},
        {"--until soon", "--until needs seconds"},
        {"--until -1", "--until needs seconds"},
        {"--size 1024", "--size needs WIDTHxHEIGHT"},
        {"--size 0x768", "--size needs WIDTHxHEIGHT"},
        {"--scene attic", "no scene \"attic\"; there are splash, main, hidden"},
        {"--language xx", "no language \"xx\"; the codes are ad, af, ar"},
        {"--language FR", "no language \"FR\""},
        {"--language", "--language needs a value"},
        {"--random 1,,2", "--random needs comma-separated whole numbers"},
        {"--random 4294967296", "--random needs comma-separated whole numbers"},
        {"--seed one", "--seed needs a whole number"},
        {"--until 1 --frames 2", "give one"},
        {"--fly", "unknown argument \"--fly\""},
        {"--script " + _dir + "/none.json", "cannot be read"},
        {"--script " + malformed, "step 1: \"tap\" must be [X, Y], two numbers"},
        {"--script " + shot, "step 0: a shot needs --gl"},
        {"--script " + nul, "step 0: \"dump\" must be a file name without a NUL character"},
        {"--script .", "the script . is not a file"},
        {"--script /dev/zero", "the script /dev/zero is not a file"},
        {"--script " + fifo, "is not a file"},
        {"--script " + huge, "is larger than the 64 MiB a script may be"},
    };
    for (const auto& c : cases) {
        Result r = runner(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
        // A finished run reports \"ran N frames\", so the absence of \"ran \" shows that the
        // refusal came before the game started.
        EXPECT_EQ(r.output.find("ran "), std::string::npos) << c.args << ": the game ran";
    }
    Result help = runner("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--script FILE"), std::string::npos);
}

TEST_F(RunnerProgram, WarningLinesFailTheRunAndArePrinted) {
    // The output folder is given as an ordinary file, so no dump can be created below it. The run
    // itself goes on, and the logged problem is what turns the exit code into 1.
    enginetest::writeFile(_dir + "/not-a-folder", "x");
    const std::string s = script("dump.json", R"([{"at": 0.1, "dump": "d.json"}])");
    Result r = runner("--scene main --script " + s + " --out " + _dir + "/not-a-folder");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("warning or error lines:"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("step 0: the dump could not be written"), std::string::npos) << r.output;
}

TEST_F(RunnerProgram, TheSameSeedGivesTheSameDumpByteForByte) {
    const std::string s = script("steps.json", R"([
        {"at": 0.2, "tap": [512, 384]},
        {"at": 0.5, "drag": [[200, 200], [600, 300]], "over": 0.3},
        {"at": 1.2, "key": "back"},
        {"at": 1.5, "dump": "d.json"}
    ])");
    // The same fresh settings folder for both, so that no path in the log differs.
    for (const char* run : {"a", "b"}) {
        // Without this the second run would start from the settings saved by the first, and the
        // dumps could differ for that reason alone. The output folders may differ, since only the
        // dumps are compared.
        enginetest::removeTree(_dir + "/data");
        Result r = runner("--scene main --seed 9 --random 5,6 --script " + s + " --data " + _dir + "/data --out " +
                          _dir + "/" + run);
        ASSERT_EQ(r.code, 0) << r.output;
    }
    const std::string a = enginetest::readFile(_dir + "/a/d.json");
    // Two empty strings would also be equal, so the comparison below means something only if a
    // dump was really written.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, enginetest::readFile(_dir + "/b/d.json"));
}

// A French and a Chinese player, through the main screen into the hidden-object level, and
// in the cleaning level: the labels show that language's text, and every sound the pack has
// in that language is played from the language's folder, while the calls keep the names the
// game asks for.
TEST_F(RunnerProgram, APlaythroughInAnotherLanguageShowsItsTextsAndPlaysItsVoices) {
    using json = nlohmann::json;
    const std::string pack = BRISELLA_ASSETS_FOR_PROGRAMS;
    // The two taps lead from the main screen into the hidden-object level, and the dump is taken
    // there at 10 s. The times depend on how long the scenes take, so a change to their pace may
    // call for new ones.
    const std::string play = script("play.json", R"([
        {"at": 3.6, "tap": [540, 342]},
        {"at": 8.2, "tap": [818, 131]},
        {"at": 10.0, "dump": "hidden.json"}
    ])");
    const std::string clean = script("clean.json", R"([{"at": 2.5, "dump": "cleaning.json"}])");
    const struct {
        const char* code;
        int index;
        const char* firstWords; // the cleaning level's first label
    } cases[] = {{"fr", 19, "Prends le"}, {"zh", 54, "拿起"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string out = _dir + "/" + c.code;
        // Both runs write into the same folder, which works because their dumps have different
        // names.
        for (const std::string& run : {"--seed 3 --script " + play, "--scene cleaning --script " + clean}) {
            Result r = runner("--language " + std::string(c.code) + " " + run + " --out " + out);
            ASSERT_EQ(r.code, 0) << r.output;
        }
        std::vector<std::string> texts;
        // Collects the label texts depth first. The json is const here, and operator[] on a const
        // object needs the key to exist, so a node must have \"children\" even when it has none to
        // list.
        std::function<void(const json&)> walk = [&](const json& n) {
            if (n.contains("text")) texts.push_back(n["text"]);
            for (const json& child : n["children"]) walk(child);
        };
        const json cleaning = json::parse(enginetest::readFile(out + "/cleaning.json"));
        walk(cleaning["nodes"]);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.firstWords), texts.end()) << cleaning["nodes"].dump();
        // The English words must be gone as well: finding the translated label alone would not
        // show that the English one was replaced.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Take the"), texts.end());
        int voices = 0;
        for (const char* dump : {"/cleaning.json", "/hidden.json"}) {
            const json d = json::parse(enginetest::readFile(out + dump));
            EXPECT_EQ(d["globals"]["LanguageID"], c.index) << dump;
            for (const json& call : d["audio"]["calls"]) {
                if (!call.contains("path")) continue;
                const std::string file = call["call"].get<std::string>();
                // Takes the text between the first two quotes of the logged call. In
                // play(\"a.mp3\") the quotes are at 5 and 11, so 11 - 5 - 1 = 5 characters are
                // taken from position 6, which gives a.mp3.
                const std::string name =
                    file.substr(file.find('"') + 1, file.find('"', file.find('"') + 1) - file.find('"') - 1);
                const std::string own = std::string(c.code) + "/" + name;
                // The pack decides what to expect: a sound with a file in the language's folder
                // must come from there, and one without must keep its plain name.
                const bool translated = std::filesystem::exists(pack + "/" + own);
                EXPECT_EQ(call["path"], translated ? own : name) << dump << " " << file;
                voices += translated;
            }
        }
        // The instruction of the cleaning level, the hidden level's two voices and a praise.
        EXPECT_GE(voices, 3);
    }
}

TEST_F(RunnerProgram, StopsAtTheTimeAsked) {
    // The game runs at 60 frames a second: 7 / 60 is 0.1167 s, printed as 0.117, and 0.5 s below
    // makes 30 frames.
    EXPECT_NE(runner("--frames 7").output.find("ran 7 frames (0.117 s of game time)"), std::string::npos);
    EXPECT_NE(runner("--until 0.5").output.find("ran 30 frames"), std::string::npos);
    // The step at 2 s falls in frame 120, and 60 more frames follow it, which makes 180.
    const std::string s = script("late.json", R"([{"at": 2, "dump": "d.json"}])");
    // One second after the last step.
    EXPECT_NE(runner("--script " + s + " --out " + _dir).output.find("ran 180 frames"), std::string::npos);
}

// Every node of a dump's tree, parents first.
void forEachNode(const nlohmann::json& node, const std::function<void(const nlohmann::json&)>& f) {
    // A dump without a scene may hold null here, which is skipped. An object must have
    // \"children\", because operator[] on a const json needs the key to exist.
    if (!node.is_object()) return;
    f(node);
    for (const nlohmann::json& child : node["children"]) forEachNode(child, f);
}

TEST_F(RunnerProgram, AMissingAssetPackIsRefusedBeforeTheGameStarts) {
    // The first folder does not exist and the second exists but is empty; both must give the same
    // message. The variable is set here directly because runner() would put the real pack in
    // front.
    for (const std::string& dir : {_dir + "/nowhere", _dir}) {
        Result r = program("BRISELLA_ASSETS=" + dir + " " + BRISELLA_HEADLESS + " --frames 5 2>&1");
        EXPECT_EQ(r.code, 1) << dir << "\n" << r.output;
        EXPECT_NE(r.output.find("brisella-headless: BRISELLA_ASSETS is " + dir + ", which holds no asset pack"),
                  std::string::npos)
            << r.output;
        // One newline means one line of output, so nothing else, such as a start-up log, was
        // printed before the refusal.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << "one line: " << r.output;
    }
}

TEST_F(RunnerProgram, SkeletonsNameTheirFileAndCallbacksTheSceneClass) {
    const std::string s = script("hidden.json", R"([{"at": 0.2, "dump": "hidden.json"}])");
    for (const char* scene : {"main", "hidden"}) {
        Result r = runner(std::string("--seed 1 --scene ") + scene + " --script " + s + " --out " + _dir + "/" + scene);
        ASSERT_EQ(r.code, 0) << r.output;
        const nlohmann::json d = nlohmann::json::parse(enginetest::readFile(_dir + "/" + scene + "/hidden.json"));
        int skeletons = 0;
        forEachNode(d["nodes"], [&](const nlohmann::json& n) {
            if (n["type"] != "SkeletonNode") return;
            ++skeletons;
            // ASSERT inside a lambda leaves only the lambda, so the walk goes on to the next node.
            // It is needed here because the conversion below throws on a value that is not a
            // string.
            ASSERT_TRUE(n["skeleton"].is_string()) << scene << ": " << n.dump();
            const std::string file = n["skeleton"];
            // The size check keeps size() - 5 from wrapping round and also refuses a bare
            // \".json\".
            EXPECT_TRUE(file.size() > 5 && file.substr(file.size() - 5) == ".json") << file;
        });
        if (std::string(scene) == "main") { EXPECT_EQ(skeletons, 2) << "the two girls"; }
        ASSERT_FALSE(d["schedules"].empty()) << scene;
        // The level's timers come from the frame every level shares; they are named by the level
        // (a callback without "::" is a named one, such as the helping hand's "HelpingHand").
        for (const nlohmann::json& t : d["schedules"]) {
            ASSERT_TRUE(t["target"].is_string() && t["callback"].is_string()) << t.dump();
            const std::string callback = t["callback"];
            if (callback.find("::") == std::string::npos) continue;
            // rfind with position 0 can match only at the start, so this is a prefix test: a
            // target MainScreen needs a callback such as \"MainScreen::randomAnimaton\".
            EXPECT_EQ(callback.rfind(t["target"].get<std::string>() + "::", 0), 0u) << t.dump();
        }
    }
}

TEST_F(RunnerProgram, ASystemFontLabelHasNoFontFile) {
    // In French the cleaning level's panel words are "Arial" labels; in English TrueType.
    const std::string s = script("words.json", R"([{"at": 0.5, "dump": "d.json"}])");
    // The language comes from LC_ALL here, not from --language, so this also covers the choice
    // made from the locale. runner() takes no environment, hence the direct call.
    for (const char* lang : {"fr_FR.UTF-8", "en_US.UTF-8"}) {
        Result r = program(kAssets + "LC_ALL=" + lang + " " + BRISELLA_HEADLESS +
                           " --seed 1 --scene cleaning --script " + s + " --out " + _dir + "/" + lang + " 2>&1");
        ASSERT_EQ(r.code, 0) << r.output;
        const nlohmann::json d = nlohmann::json::parse(enginetest::readFile(_dir + "/" + lang + "/d.json"));
        int system = 0, trueType = 0;
        forEachNode(d["nodes"], [&](const nlohmann::json& n) {
            if (n["type"] != "Label") return;
            if (n.contains("systemFont")) {
                ++system;
                EXPECT_TRUE(n["font"].is_null()) << n.dump();
                EXPECT_EQ(n["systemFont"], "Arial") << n.dump();
                EXPECT_NE(n["systemFontFile"].get<std::string>().find(".ttf"), std::string::npos) << n.dump();
            } else {
                ++trueType;
                EXPECT_TRUE(n["font"].is_string()) << n.dump();
            }
        });
        if (std::string(lang) == "fr_FR.UTF-8") {
            // French need only have some system font labels and may have TrueType ones too,
            // whereas English must have no system font label at all.
            EXPECT_GT(system, 0) << d["nodes"].dump();
        } else {
            EXPECT_EQ(system, 0);
            EXPECT_GT(trueType, 0);
        }
    }
}

TEST_F(RunnerProgram, TimersAreDueInGameTimeAndWaitInTheBackground) {
    // The clock starts in the foreground, is away from 0.5 s to 3.0 s, and is looked at once in
    // each state. Steps still run while the game is away, or neither the second dump nor the
    // return could happen.
    const std::string s = script("trip.json", R"([
        {"at": 0.4, "dump": "before.json"},
        {"at": 0.5, "background": true},
        {"at": 1.0, "dump": "away.json"},
        {"at": 3.0, "foreground": true},
        {"at": 3.5, "dump": "back.json"}
    ])");
    Result r = runner("--seed 1 --scene main --script " + s + " --out " + _dir);
    ASSERT_EQ(r.code, 0) << r.output;
    auto read = [&](const char* name) { return nlohmann::json::parse(enginetest::readFile(_dir + "/" + name)); };
    const nlohmann::json before = read("before.json"), away = read("away.json"), back = read("back.json");
    // The loops below check nothing on an empty list, so the test first makes sure that there are
    // timers.
    ASSERT_FALSE(before["schedules"].empty());
    for (const nlohmann::json& t : before["schedules"]) {
        EXPECT_EQ(t["paused"], false) << t.dump();
        EXPECT_GE(t["due"].get<double>(), 0.4) << t.dump();
    }
    // Nothing runs while the game is away: each timer says how long it still has to wait.
    EXPECT_EQ(away["paused"], true);
    // Timers are compared by position, so both dumps must list them in the same order, and none
    // may have fired or been added between 0.4 s and the trip to the background.
    ASSERT_EQ(away["schedules"].size(), before["schedules"].size());
    for (size_t i = 0; i < away["schedules"].size(); ++i) {
        const nlohmann::json& t = away["schedules"][i];
        EXPECT_EQ(t["paused"], true) << t.dump();
        EXPECT_FALSE(t.contains("due")) << t.dump();
        // The step at 0.5 s is in frame 30, and that frame no longer counts for the timers, so 29
        // / 60 s have passed. A timer due at 1.0 has 1.0 - 0.5 + 1/60, about 0.5167 s, left.
        EXPECT_NEAR(t["left"].get<double>(), before["schedules"][i]["due"].get<double>() - 0.5 + 1.0 / 60, 1e-4)
            << t.dump();
    }
    // Back in the foreground, 2.5 s later in game time: what is due is still to come.
    bool repeating = false;
    for (const nlohmann::json& t : back["schedules"]) {
        EXPECT_EQ(t["paused"], false) << t.dump();
        EXPECT_GT(t["due"].get<double>(), 3.5) << t.dump();
        if (t["callback"] == "MainScreen::randomAnimaton") {
            repeating = true;
            // A repeating timer is due again within one interval. A later time would mean that the
            // 2.5 s away had been added wrongly.
            EXPECT_LE(t["due"].get<double>(), 3.5 + t["interval"].get<double>()) << t.dump();
        }
    }
    EXPECT_TRUE(repeating) << back["schedules"].dump();
}

TEST_F(RunnerProgram, ACancelledTouchPutsTheCleaningToolBack) {
    const std::string s = script("cancel.json", R"([
        {"at": 1.0, "touch": "down", "x": 296, "y": 75, "note": "the gloves' hint"},
        {"at": 1.1, "touch": "move", "x": 400, "y": 200},
        {"at": 1.2, "dump": "held.json"},
        {"at": 1.3, "touch": "cancel"},
        {"at": 1.4, "dump": "after.json"}
    ])");
    Result r = runner("--seed 1 --scene cleaning --script " + s + " --out " + _dir);
    ASSERT_EQ(r.code, 0) << r.output;
    auto menuShown = [&](const char* name) {
        // -1 means that no node with this texture was found. It equals neither 0 nor 1, so a
        // missing menu fails both checks instead of passing as hidden.
        int shown = -1;
        forEachNode(nlohmann::json::parse(enginetest::readFile(_dir + "/" + name))["nodes"],
                    [&](const nlohmann::json& n) {
                        // value() returns null for a node without a texture, which compares
                        // unequal to the name, so such nodes need no separate check. The boolean
                        // converts to 0 or 1.
                        if (n.value("texture", nlohmann::json()) == "setting_menu.png") shown = n["visible"];
                    });
        return shown;
    };
    EXPECT_EQ(menuShown("held.json"), 0) << "hidden while the tool is held";
    EXPECT_EQ(menuShown("after.json"), 1) << "back once the touch is taken away";
}

TEST_F(RunnerProgram, TheWindowChecksItsNumbersAndNeedsADisplay) {
    Result bad = window("--frames abc");
    EXPECT_EQ(bad.code, 2) << bad.output;
    // The window program wants at least one frame, while the headless one also accepts 0, hence
    // \"from 1\" in this message.
    EXPECT_NE(bad.output.find("--frames needs a whole number from 1, not \"abc\""), std::string::npos) << bad.output;
    EXPECT_EQ(window("--size big").code, 2);
    EXPECT_EQ(window("--scene attic").code, 2);
    EXPECT_EQ(window("--language fr_FR").code, 2);
    EXPECT_EQ(window("--help").code, 0);

    // Removing both display variables is not enough, since SDL could choose a driver that needs no
    // display; naming x11 makes opening the window fail.
    Result none = window("--frames 5", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("brisella: no window can be opened"), std::string::npos) << none.output;
    EXPECT_EQ(std::count(none.output.begin(), none.output.end(), '\n'), 1) << "one line: " << none.output;
}

TEST_F(RunnerProgram, TheWindowPlaysAndEndsCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    Result r = window("--frames 20 --mute --size 640x480 --scene main --data " + _dir + "/data");
    EXPECT_EQ(r.code, 0) << r.output;
    // The settings file is looked for after the process has ended, so it shows that shutting down
    // wrote the settings out.
    EXPECT_TRUE(std::filesystem::exists(_dir + "/data/settings.json")) << "settings flushed at the end";
}

TEST_F(RunnerProgram, TheWindowShowsThePlayerOnlyWarningsAndErrorsUnlessVerbose) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    const std::string args = "--frames 30 --mute --scene main --data " + _dir + "/data";
    Result quiet = window(args);
    EXPECT_EQ(quiet.code, 0) << quiet.output;
    // Log lines start with a level letter and a slash. Debug and info lines must stay hidden,
    // while the run below with the same arguments plus --verbose must show a debug line.
    EXPECT_EQ(quiet.output.find("D/"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("I/"), std::string::npos) << quiet.output;
    Result verbose = window("--verbose " + args);
    EXPECT_EQ(verbose.code, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("D/GoogleAnalyticsJni: "), std::string::npos) << verbose.output;
    // A problem still shows: no sound device, without --verbose.
    Result silent = window("--frames 30 --scene main --data " + _dir + "/data", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_NE(silent.output.find("W/audio: no sound device"), std::string::npos) << silent.output;
}

TEST_F(RunnerProgram, TheWindowSaysWhenEachStartupStepWasDone) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    Result r = window("--frames 10 --startup-times --data " + _dir + "/data", "SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.code, 0) << r.output;
    // From here on the local window hides the function of that name, so the program has to be run
    // before this line.
    double clock = 0, window = 0, renderer = 0, launch = 0, first = 0;
    const size_t at = r.output.find("brisella: start-up: main at clock ");
    // The position is added to a pointer below, so a missing line must end the test before npos is
    // used as an offset.
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_EQ(
        std::sscanf(r.output.c_str() + at,
                    "brisella: start-up: main at clock %lf s; then window %lf ms, renderer %lf ms, launch %lf ms, "
                    "first frame %lf ms",
                    &clock, &window, &renderer, &launch, &first),
        5)
        << r.output;
    EXPECT_GT(clock, 0);
    // The times count from one common start and are not lengths of single steps, so they may stay
    // equal but must not fall from one step to the next.
    EXPECT_LE(window, renderer);
    EXPECT_LE(renderer, launch);
    EXPECT_LE(launch, first);
}

TEST_F(RunnerProgram, TheWindowWithoutASoundDeviceSaysSoOnceAndPlaysSilent) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    Result r = window("--frames 90 --scene main --data " + _dir + "/data", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_EQ(r.code, 0) << r.output;
    size_t lines = 0;
    // Counts the occurrences by searching again one character after the last match; the loop ends
    // when find gives npos.
    for (size_t p = r.output.find("no sound device"); p != std::string::npos;
         p = r.output.find("no sound device", p + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.output;
    EXPECT_NE(r.output.find("; the game plays silent"), std::string::npos) << r.output;
}

} // namespace
