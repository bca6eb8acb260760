// A fresh engine for each test (an engine owner of its own): a temporary writable
// directory, no search paths but the ones a test adds, an empty settings store, the system random source, a captured
// log and a headless host with a 1024 x 768 view. Time moves only by stepping frames. A test fails on any warning,
// error or assertion line it did not declare with expectProblem(), and on any declared problem that never came.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/host/EngineOwner.h"
#include "engine/host/HeadlessHost.h"

namespace enginetest {

// The project's sources and the generated asset pack ($BRISELLA_SOURCE_DIR and
// $BRISELLA_ASSETS_DIR when set, else where this build put them).
std::string sourceDir();
std::string assetsDir();

// Every test gets its own folder; removed afterwards.
std::string makeTempDir();
void removeTree(const std::string& path);
// Writes a file (folders made as needed).
void writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new host with other options (frame size, GL) on a fresh director and clock; the
    // old host and director are torn down first. Files, settings and audio stay.
    void restartHost(const engine::HeadlessHost::Options& options);
    // The test's engine owner (made in SetUp, gone after TearDown).
    engine::EngineOwner& engineOwner() { return *_engine; }

    engine::HeadlessHost& host() { return *_host; }
    // The test's own view of the log; clearing it does not hide lines from the rule above.
    engine::LogCapture& logs() { return *_log; }
    // A warning, error or assertion line containing this text is expected, at least once.
    void expectProblem(const std::string& substring);
    const std::string& tempDir() const { return _tempDir; }
    // Frames of 1/60 s.
    void step(int frames = 1) { _host->step(frames); }
    void stepSeconds(double s) { _host->stepSeconds(s); }

    // Options for the host made in SetUp; override in a fixture's constructor.
    engine::HeadlessHost::Options _options;

private:
    void checkProblems();

    std::string _tempDir;
    // Every line of the test, whatever it does to logs().
    std::unique_ptr<engine::LogCapture> _allLines;
    std::vector<std::string> _expectedProblems;
    std::unique_ptr<engine::LogCapture> _log;
    std::unique_ptr<engine::EngineOwner> _engine;
    std::unique_ptr<engine::HeadlessHost> _host;
};

// Hooks that other modules add to so that their process-wide state is fresh per test.
void addResetHook(void (*hook)());

} // namespace enginetest
