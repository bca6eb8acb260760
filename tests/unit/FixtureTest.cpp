// The engine fixture's rule on problem lines, tried on a fixture run inside a plain test.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EngineTest.h"
#include "engine/base/Log.h"

namespace {

using engine::LogPriority;
using engine::logWithTag;

// Runs the engine fixture by hand inside plain tests, so that the failures it reports can
// themselves be checked. Probe goes through SetUp, the given body and TearDown in GoogleTest's
// order and lets the bodies reach expectProblem and logs. The tests write log lines through it and
// compare the outcome with the rule: an undeclared problem line fails, and so does a declared one
// that never comes.
class Probe : public enginetest::EngineTest {
public:
    explicit Probe(std::function<void(Probe&)> body) : _body(std::move(body)) {}
    // Pure virtual in testing::Test, so it needs a definition before a Probe can be constructed;
    // run() uses _body instead.
    void TestBody() override {}
    void run() {
        SetUp();
        _body(*this);
        TearDown();
    }
    using EngineTest::expectProblem;
    using EngineTest::logs;

private:
    std::function<void(Probe&)> _body;
};

void runProbe(std::function<void(Probe&)> body) { Probe(std::move(body)).run(); }

TEST(EngineFixture, AProblemLineNobodyExpectedFailsTheTest) {
    struct Case {
        const char* what;
        std::function<void(Probe&)> body;
        const char* failure;
    } cases[] = {
        {"warning", [](Probe&) { logWithTag(LogPriority::Warn, "engine", "the lid is stuck"); },
         "unexpected problem line: W/engine: the lid is stuck"},
        {"assertion", [](Probe&) { engine::logAssert("no bones"); }, "unexpected problem line: A/assert: no bones"},
        {"hidden by clearing the test's log",
         [](Probe& t) {
             engine::logError("the box is full");
             t.logs().clear();
         },
         "unexpected problem line: E/engine: the box is full"},
        {"another problem than the one declared",
         [](Probe& t) {
             t.expectProblem("the lid");
             engine::logError("the lid is stuck");
             engine::logError("the box is full");
         },
         "unexpected problem line: E/engine: the box is full"},
        {"declared and never seen", [](Probe& t) { t.expectProblem("the lid"); },
         "expected a problem line containing \"the lid\", none came"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Passes only on exactly one non-fatal failure containing the text, so in the fourth case
        // the declared line must not add a second.
        EXPECT_NONFATAL_FAILURE(runProbe(c.body), c.failure);
    }
}

TEST(EngineFixture, DeclaredProblemsAndQuietLinesPass) {
    // Nothing is caught here: a failure inside the probe counts against this test. One declaration
    // covers both lines that contain its text.
    runProbe([](Probe& t) {
        t.expectProblem("the lid");
        logWithTag(LogPriority::Warn, "engine", "the lid is stuck");
        engine::logError("the lid is stuck again");
        engine::log("a plain line");
        logWithTag(LogPriority::Info, "engine", "so is this");
    });
}

} // namespace
