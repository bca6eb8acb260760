// The runner program as a tester uses it: arguments and scripts it refuses (exit code 2,
// with what is wrong), runs that fail on warning lines (exit code 1, the lines printed),
// and runs that repeat exactly with the same random values.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineTest.h"

namespace {

struct Result {
    int code = -1;
    std::string output;  // stdout and stderr
};

Result program(const std::string& command) {
    Result r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const std::string kAssets = std::string("BRISELLA_ASSETS=") + BRISELLA_ASSETS_FOR_PROGRAMS + " ";

Result runner(const std::string& args) { return program(kAssets + BRISELLA_HEADLESS + " " + args + " 2>&1"); }
Result window(const std::string& args, const std::string& env = "") {
    return program(kAssets + env + " " + BRISELLA_WINDOW + " " + args + " 2>&1");
}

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
    const std::string malformed = script("malformed.json", R"([{"at": 0, "dump": "d.json"}, {"at": 1, "tap": "here"}])");
    const std::string shot = script("shot.json", R"([{"at": 0, "shot": "s.png"}])");
    const std::string nul = script("nul.json", R"([{"at": 0, "dump": "d\u0000.json"}])");
    // Inputs that are not script files: a folder, a device without end, a pipe nobody
    // writes to, a file larger than any script (sparse: it takes no room).
    const std::string fifo = _dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = _dir + "/huge.json";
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
        EXPECT_EQ(r.output.find("ran "), std::string::npos) << c.args << ": the game ran";
    }
    Result help = runner("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--script FILE"), std::string::npos);
}

TEST_F(RunnerProgram, WarningLinesFailTheRunAndArePrinted) {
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
        enginetest::removeTree(_dir + "/data");
        Result r = runner("--scene main --seed 9 --random 5,6 --script " + s + " --data " + _dir + "/data --out " +
                          _dir + "/" + run);
        ASSERT_EQ(r.code, 0) << r.output;
    }
    const std::string a = enginetest::readFile(_dir + "/a/d.json");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, enginetest::readFile(_dir + "/b/d.json"));
}

TEST_F(RunnerProgram, StopsAtTheTimeAsked) {
    EXPECT_NE(runner("--frames 7").output.find("ran 7 frames (0.117 s of game time)"), std::string::npos);
    EXPECT_NE(runner("--until 0.5").output.find("ran 30 frames"), std::string::npos);
    const std::string s = script("late.json", R"([{"at": 2, "dump": "d.json"}])");
    // One second after the last step.
    EXPECT_NE(runner("--script " + s + " --out " + _dir).output.find("ran 180 frames"), std::string::npos);
}

TEST_F(RunnerProgram, TheWindowChecksItsNumbersAndNeedsADisplay) {
    Result bad = window("--frames abc");
    EXPECT_EQ(bad.code, 2) << bad.output;
    EXPECT_NE(bad.output.find("--frames needs a whole number from 1, not \"abc\""), std::string::npos) << bad.output;
    EXPECT_EQ(window("--size big").code, 2);
    EXPECT_EQ(window("--scene attic").code, 2);
    EXPECT_EQ(window("--help").code, 0);

    Result none = window("--frames 5", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("brisella: no window can be opened"), std::string::npos) << none.output;
    EXPECT_EQ(std::count(none.output.begin(), none.output.end(), '\n'), 1) << "one line: " << none.output;
}

TEST_F(RunnerProgram, TheWindowPlaysAndEndsCleanly) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    Result r = window("--frames 20 --mute --size 640x480 --scene main --data " + _dir + "/data");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(_dir + "/data/settings.json")) << "settings flushed at the end";
}

TEST_F(RunnerProgram, TheWindowSaysWhenEachStartupStepWasDone) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    Result r = window("--frames 10 --startup-times --data " + _dir + "/data", "SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.code, 0) << r.output;
    double clock = 0, window = 0, renderer = 0, launch = 0, first = 0;
    const size_t at = r.output.find("brisella: start-up: main at clock ");
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at,
                          "brisella: start-up: main at clock %lf s; then window %lf ms, renderer %lf ms, launch %lf ms, "
                          "first frame %lf ms",
                          &clock, &window, &renderer, &launch, &first),
              5)
        << r.output;
    EXPECT_GT(clock, 0);
    EXPECT_LE(window, renderer);
    EXPECT_LE(renderer, launch);
    EXPECT_LE(launch, first);
}

TEST_F(RunnerProgram, TheWindowWithoutASoundDeviceSaysSoOnceAndPlaysSilent) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run)";
    Result r = window("--frames 90 --scene main --data " + _dir + "/data", "SDL_AUDIODRIVER=nosuchdriver");
    EXPECT_EQ(r.code, 0) << r.output;
    size_t lines = 0;
    for (size_t p = r.output.find("no sound device"); p != std::string::npos; p = r.output.find("no sound device", p + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.output;
    EXPECT_NE(r.output.find("; the game plays silent"), std::string::npos) << r.output;
}

} // namespace
