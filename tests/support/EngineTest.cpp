/*
 * Builds the engine afresh around a test and takes it apart again, then judges the test by what
 * was logged. SetUp opens one log capture before anything else, then makes the temporary
 * directory, the engine owner, a second capture for the test's own use and last the host. TearDown
 * drops the host before the engine and reads the first capture at the very end, so that problems
 * logged during teardown count too. The reset hooks run at both ends, and the free functions
 * supply directories and small file helpers.
 */
#include "EngineTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/platform/Device.h"

namespace fs = std::filesystem;

namespace enginetest {
namespace {
// A static inside a function is built on first use, so a hook can be added from another file's
// static initialiser, whatever order those run in.
std::vector<void (*)()>& hooks() {
    static std::vector<void (*)()> h;
    return h;
}
} // namespace

std::string sourceDir() {
    // A variable that is set but empty counts as unset and gives the build's default.
    const char* env = std::getenv("BRISELLA_SOURCE_DIR");
    return env && *env ? env : BRISELLA_SOURCE_DIR_DEFAULT;
}

std::string assetsDir() {
    const char* env = std::getenv("BRISELLA_ASSETS_DIR");
    return env && *env ? env : BRISELLA_ASSETS_DIR_DEFAULT;
}

void addResetHook(void (*hook)()) { hooks().push_back(hook); }

std::string makeTempDir() {
    std::string base = fs::temp_directory_path().string() + "/brisella-test-XXXXXX";
    // mkdtemp() writes the chosen name over the X's in place, so it needs a writable,
    // null-terminated copy. A failure comes back as an empty string.
    std::vector<char> buf(base.begin(), base.end());
    buf.push_back('\0');
    char* dir = mkdtemp(buf.data());
    return dir ? std::string(dir) + "/" : std::string();
}

void removeTree(const std::string& path) {
    std::error_code ec;
    // When SetUp stops for want of a directory, TearDown still runs and passes an empty path here.
    if (!path.empty()) fs::remove_all(path, ec);
}

void writeFile(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void EngineTest::SetUp() {
    _expectedProblems.clear();
    _allLines = std::make_unique<engine::LogCapture>(std::getenv("BRISELLA_TEST_LOG") == nullptr);
    _tempDir = makeTempDir();
    ASSERT_FALSE(_tempDir.empty());
    engine::AutoreleasePool::getInstance().clear();
    _engine = std::make_unique<engine::EngineOwner>(engine::EngineOwner::Paths{{}, _tempDir + "writable/"});
    engine::Random::clearScript();
    engine::forgetReportedFaults();
    engine::Device::setAccelerometerEnabled(false);
    for (auto hook : hooks()) hook();
    _log = std::make_unique<engine::LogCapture>(std::getenv("BRISELLA_TEST_LOG") == nullptr);
    _host = std::make_unique<engine::HeadlessHost>(_options);
}

void EngineTest::restartHost(const engine::HeadlessHost::Options& options) {
    _host.reset();
    engine::AutoreleasePool::getInstance().clear();
    _engine->restartDirector();
    _options = options;
    _host = std::make_unique<engine::HeadlessHost>(_options);
}

void EngineTest::TearDown() {
    _host.reset();
    _engine.reset();
    engine::AutoreleasePool::getInstance().clear();
    for (auto hook : hooks()) hook();
    engine::Random::clearScript();
    _log.reset();
    removeTree(_tempDir);
    checkProblems();
}

void EngineTest::expectProblem(const std::string& substring) { _expectedProblems.push_back(substring); }

void EngineTest::checkProblems() {
    if (!_allLines) return;
    std::vector<bool> seen(_expectedProblems.size(), false);
    for (const std::string& line : _allLines->problems()) {
        bool expected = false;
        for (size_t i = 0; i < _expectedProblems.size(); ++i) {
            // The loop goes on after a match, so one line can meet several expectations: "missing
            // file a.png" marks both "missing" and "a.png" as seen.
            if (line.find(_expectedProblems[i]) == std::string::npos) continue;
            seen[i] = true;
            expected = true;
        }
        if (!expected) ADD_FAILURE() << "unexpected problem line: " << line;
    }
    // A test that stopped early or was skipped may not have reached what it expected.
    if (!HasFatalFailure() && !IsSkipped())
        for (size_t i = 0; i < _expectedProblems.size(); ++i)
            if (!seen[i])
                ADD_FAILURE() << "expected a problem line containing \"" << _expectedProblems[i] << "\", none came";
    _allLines.reset();
}

} // namespace enginetest
