// Every file of fuzz/corpus/<target>/ read by that target's entry, one test per file.
// No input may crash or break the entry's checks, nor give more than one error line.
// Files named "good-..." are read with no problem line; files named "bad-..." give exactly
// one problem line, an error (E or A), except where the reader's report is a warning: a
// sound the player cannot play, and "bad-clamped-..." inputs whose values out of range are
// clamped and read. Other names (inputs kept as the fuzzers found them) must read safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "FuzzTargets.h"

namespace fs = std::filesystem;

namespace {

struct CorpusFile {
    const brisella_fuzz::Target* target;
    std::string path;
    std::string name;
};

std::vector<CorpusFile> corpusFiles() {
    std::vector<CorpusFile> files;
    for (const brisella_fuzz::Target& t : brisella_fuzz::targets()) {
        fs::path dir = fs::path(enginetest::sourceDir()) / "fuzz" / "corpus" / t.name;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file()) files.push_back({&t, entry.path().string(), entry.path().filename().string()});
    }
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.path < b.path; });
    return files;
}

std::string testName(const testing::TestParamInfo<CorpusFile>& info) {
    std::string s = std::string(info.param.target->name) + "_" + info.param.name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

class CorpusTest : public enginetest::EngineTest, public testing::WithParamInterface<CorpusFile> {};

TEST(CorpusFiles, EveryTargetHasSeeds) {
    std::vector<CorpusFile> files = corpusFiles();
    for (const brisella_fuzz::Target& t : brisella_fuzz::targets()) {
        size_t good = std::count_if(files.begin(), files.end(), [&](const CorpusFile& f) {
            return f.target == &t && f.name.rfind("good-", 0) == 0;
        });
        size_t bad = std::count_if(files.begin(), files.end(),
                                   [&](const CorpusFile& f) { return f.target == &t && f.name.rfind("bad-", 0) == 0; });
        EXPECT_GT(good, 0u) << t.name;
        EXPECT_GT(bad, 0u) << t.name;
    }
}

TEST_P(CorpusTest, ReadsSafely) {
    const CorpusFile& file = GetParam();
    std::string bytes = enginetest::readFile(file.path);
    const bool warns = std::string(file.target->name) == "sound" || file.name.rfind("bad-clamped-", 0) == 0;

    engine::LogCapture log;
    bool accepted = file.target->entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<std::string> errors, problems = log.problems();
    for (const std::string& line : problems)
        if (line.rfind("E/", 0) == 0 || line.rfind("A/", 0) == 0) errors.push_back(line);

    EXPECT_LE(errors.size(), 1u) << testing::PrintToString(problems);
    if (file.name.rfind("good-", 0) == 0) {
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    } else if (file.name.rfind("bad-", 0) == 0) {
        ASSERT_EQ(problems.size(), 1u) << testing::PrintToString(problems);
        if (warns) EXPECT_EQ(problems[0][0], 'W') << problems[0];
        else EXPECT_EQ(errors.size(), 1u) << problems[0];
        // A bad file's one line, checked just above, is the one the test expects.
        expectProblem(problems[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, testing::ValuesIn(corpusFiles()), testName);

} // namespace
