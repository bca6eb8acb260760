// Files, property lists and the settings store: resolution, malformed input, persistence
// and what a crash in the middle of a flush leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "EngineTest.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Value.h"
#include "engine/storage/SettingsStore.h"

using namespace engine;
using enginetest::readFile;
using enginetest::writeFile;

namespace {

// Runs file lookup, atomic writes, property lists and the settings store against real files in a
// temporary folder, then checks the values, the files left in the folder and the problem lines in
// the log. FileUtils and SettingsStore are singletons, so what one test sets in them outlasts it
// unless it is set again or put back. The settings tests use reload() as a new start of the game:
// it drops the values in memory and reads the file. Tests that mean to cause problem lines
// announce them with expectProblem first, and clear the log where the count has to belong to one
// step.
class StorageTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets = tempDir() + "assets/";
        // With assets as the one search path, a file put straight into tempDir() lies outside it,
        // which the test of refused paths relies on.
        FileUtils::getInstance().setSearchPaths({assets});
    }
    void TearDown() override {
        // A test's clock may capture that test's locals by reference, as the one returning "now"
        // does. The store outlives them, so the clock has to go before anything asks for the time
        // again.
        SettingsStore::getInstance().setClock(nullptr);
        EngineTest::TearDown();
    }
    std::string assets;
};

// Writes beyond a few bytes fail as on a full disk, while it lives (renames and links,
// which take no room, still work).
class ScopedFullDisk {
public:
    // The limit is that of the whole process, not of one file, so anything else written meanwhile
    // is cut off too. With the default of 0 not a single byte can be added to a regular file.
    explicit ScopedFullDisk(rlim_t bytes = 0) {
        getrlimit(RLIMIT_FSIZE, &_old);
        // Going past the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
        // lets write() return an error instead, so this has to come before the limit is lowered.
        _handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = _old;
        // Only the soft limit moves. The hard one stays, so the destructor may raise the soft
        // limit again without special rights.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~ScopedFullDisk() {
        // The limit goes back first: with the old handler in place and the limit still low, a
        // write in between could kill the process.
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _handler);
    }

private:
    rlimit _old{};
    void (*_handler)(int) = nullptr;
};

// The names of the files and folders in a folder.
std::set<std::string> filesIn(const std::string& dir) {
    // A set, so that expectations do not depend on the order in which the system lists the folder.
    // Subfolders appear by name but are not entered, and a missing folder throws.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST_F(StorageTest, NamesResolveThroughSearchPathsInOrder) {
    writeFile(assets + "a.txt", "first");
    writeFile(tempDir() + "more/a.txt", "second");
    writeFile(tempDir() + "more/b.txt", "only here");
    // Added without a closing slash, unlike the path in SetUp; both forms have to work. It goes
    // behind assets, so a.txt is still found there first and b.txt falls through to this folder.
    FileUtils::getInstance().addSearchPath(tempDir() + "more");
    EXPECT_EQ(*FileUtils::getInstance().getStringFromFile("a.txt"), "first");
    EXPECT_EQ(*FileUtils::getInstance().getStringFromFile("b.txt"), "only here");
    EXPECT_FALSE(FileUtils::getInstance().getStringFromFile("c.txt").has_value());
}

TEST_F(StorageTest, NoPathOutsideTheSearchPathsIsFormed) {
    // The file really exists, so the empty results below come from refusing the path and not from
    // a failed search.
    writeFile(tempDir() + "secret.txt", "nope");
    writeFile(assets + "ok.txt", "yes");
    auto& files = FileUtils::getInstance();
    EXPECT_EQ(files.fullPathForFilename("../secret.txt"), "");
    EXPECT_EQ(files.fullPathForFilename("sub/../../secret.txt"), "");
    EXPECT_EQ(files.fullPathForFilename(tempDir() + "secret.txt"), "");
    // An absolute path is not refused as such: this one lies inside a search path, the one before
    // it does not.
    EXPECT_EQ(files.fullPathForFilename(assets + "ok.txt"), assets + "ok.txt");
    // Names for writing are held tighter than names for reading: no parent step and no subfolder,
    // just a plain file name.
    EXPECT_EQ(files.writablePathFor("../x"), "");
    EXPECT_EQ(files.writablePathFor("dir/x"), "");
    expectProblem("not writing \"../escape.txt\"");
    EXPECT_FALSE(files.writeFileAtomically("../escape.txt", "x", 1));
    EXPECT_FALSE(std::filesystem::exists(tempDir() + "escape.txt"));
}

TEST_F(StorageTest, PropertyListsReadEveryValueType) {
    writeFile(assets + "all.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>Brisella</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.25</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>blob</key><data>aGk=</data>
  <key>when</key><date>2026-12-22T00:00:00Z</date>
  <key>list</key><array><string>a</string><integer>2</integer><dict><key>k</key><string>v</string></dict></array>
</dict></plist>)");
    ValueMap m = FileUtils::getInstance().getValueMapFromFile("all.plist");
    EXPECT_EQ(m["name"].asString(), "Brisella");
    EXPECT_EQ(m["count"].asInt(), -42);
    EXPECT_DOUBLE_EQ(m["ratio"].asDouble(), 0.25);
    EXPECT_TRUE(m["yes"].asBool());
    EXPECT_FALSE(m["no"].asBool());
    EXPECT_EQ(m["blob"].asData(), (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(m["when"].getType(), Value::Type::Date);
    // ASSERT, because the next line indexes the third element.
    ASSERT_EQ(m["list"].asValueVector().size(), 3u);
    EXPECT_EQ(m["list"].asValueVector()[2].asValueMap().at("k").asString(), "v");
    EXPECT_TRUE(logs().problems().empty());

    // And they come back the same after writing.
    Value again;
    std::string error;
    // Comparing the whole map after a write and a second parse covers the nested list and
    // dictionary too, without naming each value again.
    ASSERT_TRUE(parsePropertyList(writePropertyList(Value(m)), again, error)) << error;
    EXPECT_EQ(again.asValueMap(), m);
}

TEST_F(StorageTest, MalformedPropertyListsGiveNothingAndOneLineNamingTheFile) {
    expectProblem("property list \"bad.plist\": ");
    expectProblem("property list \"missing.plist\": ");
    struct Case {
        const char* what;
        // A std::string and not a char pointer: the binary row starts with a zero byte, which
        // would end a C string at once, so its length of 10 is given.
        std::string text;
    };
    std::string deep;
    // 400 open elements and no closing one. The parser has to give this up with an error, as it
    // does the other rows, however it walks nested elements.
    for (int i = 0; i < 400; ++i) deep += "<array>";
    const Case cases[] = {
        {"unclosed element", "<plist><dict><key>a</key><string>x</dict></plist>"},
        {"key without a value", "<plist><dict><key>a</key></dict></plist>"},
        {"value without a key", "<plist><dict><string>x</string></dict></plist>"},
        {"bad integer", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>"},
        {"integer out of range", "<plist><dict><key>a</key><integer>99999999999999999999999</integer></dict></plist>"},
        {"no plist element", "<dict><key>a</key><string>x</string></dict>"},
        {"an array where a dictionary is wanted", "<plist><array/></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"binary garbage", std::string("\x00\xff\x13garbage", 10)},
        {"empty file", ""},
        {"nested without end", "<plist>" + deep + "</plist>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file name is the same in each round, so without clearing, the count of one line and
        // the look at line [0] would concern the first row.
        logs().clear();
        writeFile(assets + "bad.plist", c.text);
        ValueMap m = FileUtils::getInstance().getValueMapFromFile("bad.plist");
        // No half-read map comes back: a caller gets the entries of a file that parsed as a whole,
        // or none.
        EXPECT_TRUE(m.empty());
        ASSERT_EQ(logs().problems().size(), 1u);
        EXPECT_NE(logs().problems()[0].find("\"bad.plist\""), std::string::npos) << logs().problems()[0];
    }
    logs().clear();
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("missing.plist").empty());
    ASSERT_EQ(logs().problems().size(), 1u);
    EXPECT_NE(logs().problems()[0].find("\"missing.plist\""), std::string::npos);
}

TEST_F(StorageTest, KeysNeverWrittenReadAsDefaults) {
    auto& s = SettingsStore::getInstance();
    // Without a default argument the getters give the type's zero value, which looks the same as a
    // stored zero. Code that must tell them apart can use hasKey() or pass a default of its own.
    EXPECT_FALSE(s.getBoolForKey("nothing"));
    EXPECT_EQ(s.getIntegerForKey("nothing"), 0);
    EXPECT_EQ(s.getFloatForKey("nothing"), 0.f);
    EXPECT_EQ(s.getStringForKey("nothing"), "");
}

TEST_F(StorageTest, FlushedValuesSurviveARestartWithTheirTypes) {
    auto& s = SettingsStore::getInstance();
    s.setBoolForKey("IsLocalAppLanguage", true);
    s.setIntegerForKey("SpineResetData", 1003);
    s.setFloatForKey("Scale_Ratio", 0.9f);
    s.setStringForKey("1000", "Girl_1.atlas");
    // The quotes have to be escaped in the JSON text, and the value ends in a two-byte UTF-8
    // character; both must come back byte for byte.
    s.setStringForKey("odd \"name\"", "caf\xc3\xa9");
    ASSERT_TRUE(s.flush());
    s.reload();
    EXPECT_TRUE(s.getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(s.getIntegerForKey("SpineResetData"), 1003);
    EXPECT_FLOAT_EQ(s.getFloatForKey("Scale_Ratio"), 0.9f);
    EXPECT_EQ(s.getStringForKey("1000"), "Girl_1.atlas");
    EXPECT_EQ(s.getStringForKey("odd \"name\""), "caf\xc3\xa9");
}

TEST_F(StorageTest, NumbersThatCannotBeWrittenAreRefusedAndNothingElseIsLost) {
    expectProblem("\"Scale_Ratio\" not stored: ");
    auto& s = SettingsStore::getInstance();
    s.setFloatForKey("Scale_Ratio", 0.9f);
    s.setIntegerForKey("SpineIndex", 3);
    // JSON has no number for infinity or NaN, so one such value in the file could cost the reader
    // the other settings as well. The setter refuses it before it reaches the stored values.
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
        s.setFloatForKey("Scale_Ratio", bad);
    // One line for each refused call, even though the key is the same.
    EXPECT_EQ(logs().problems().size(), 3u);
    ASSERT_TRUE(s.flush());
    s.reload();
    // A refused value leaves the earlier one in place; it neither clears the key nor stores zero.
    EXPECT_FLOAT_EQ(s.getFloatForKey("Scale_Ratio"), 0.9f);
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 3);
}

TEST_F(StorageTest, UnflushedValuesAreLostAndOnlyTheLastFlushCounts) {
    auto& s = SettingsStore::getInstance();
    s.setIntegerForKey("a", 1);
    s.flush();
    s.setIntegerForKey("a", 2); // never flushed: a crash now keeps 1
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("a"), 1);
}

TEST_F(StorageTest, LeftoversOfInterruptedFlushesAreRemovedAtStartButNotAWriteInProgress) {
    auto& s = SettingsStore::getInstance();
    s.setIntegerForKey("a", 1);
    s.flush();
    // What kills between writing aside and renaming leave: half-written files aside.
    std::string dir = FileUtils::getInstance().getWritablePath();
    // The last name has nothing after the dash, so the clean-up goes by the prefix and does not
    // ask for a suffix of a certain length.
    for (const char* name : {"settings.json.tmp-Ab12Cd", "settings.json.tmp-Zz99Yy", "settings.json.tmp-"})
        writeFile(dir + name, "{\"a\": {\"type\": \"int\", \"val");
    // A flush of another process, still writing: it holds its file.
    writeFile(dir + "settings.json.tmp-Live00", "{");
    // flock() belongs to the open file, not to the process. A lock taken through this descriptor
    // therefore stands in the way of another open() of the same file in this process, just as a
    // second game's would.
    int live = ::open((dir + "settings.json.tmp-Live00").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    // Same pattern, but made for another file name: it has to survive both clean-ups.
    writeFile(dir + "other.txt.tmp-Ab12Cd", "not ours");

    s.reload();
    EXPECT_EQ(s.getIntegerForKey("a"), 1);
    EXPECT_TRUE(logs().problems().empty());
    EXPECT_EQ(filesIn(dir),
              (std::set<std::string>{"other.txt.tmp-Ab12Cd", "settings.json", "settings.json.tmp-Live00"}));
    ::close(live);
    // Closing the descriptor let go of the lock, so the same file now counts as abandoned.
    s.reload();
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"other.txt.tmp-Ab12Cd", "settings.json"}));
    // The next flush replaces the file cleanly.
    s.setIntegerForKey("a", 2);
    ASSERT_TRUE(s.flush());
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("a"), 2);
}

TEST_F(StorageTest, KillsInTheMiddleOfFlushesLeaveNoLeftoverPastTheNextStart) {
    auto& s = SettingsStore::getInstance();
    const std::string dir = FileUtils::getInstance().getWritablePath();
    // A large value makes each flush take longer, which gives the kill a better chance of landing
    // inside one.
    s.setStringForKey("payload", std::string(50000, 'p'));
    ASSERT_TRUE(s.flush());
    for (int round = 0; round < 40; ++round) {
        // The pipe lets the child say when it is flushing, so the kill does not come before it has
        // begun.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The game flushing again and again until it is killed.
            ::close(ready[0]);
            // The loop has no way out except the kill, so the child cannot run on into the rest of
            // the test with its copy of the parent's state.
            for (int i = 0;; ++i) {
                s.setIntegerForKey("round", i);
                // Sent at the second round: one flush has finished and the next is about to start.
                // The cast and negation only quiet the warning about an unused result.
                if (i == 1) (void)!::write(ready[1], "x", 1);
                s.flush();
            }
        }
        ::close(ready[1]);
        char c;
        // The parent has closed its own writing end, so if the child dies early this read returns
        // 0 and the test fails instead of waiting for ever.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    size_t leftovers = 0;
    for (const std::string& name : filesIn(dir)) leftovers += name.rfind("settings.json.tmp-", 0) == 0;
    // Recorded and not checked, since how many kills land in the middle of a write depends on
    // timing.
    RecordProperty("leftovers_after_40_kills", static_cast<int>(leftovers));
    // The children have been waited for, so the system has closed their files and dropped their
    // locks; what they left can be recognised as abandoned.
    s.reload();
    EXPECT_TRUE(logs().problems().empty());
    EXPECT_EQ(s.getStringForKey("payload"), std::string(50000, 'p'));
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"settings.json"}));
}

TEST_F(StorageTest, CleaningUpWhileAnotherWriterFlushesNeverBreaksItsWrite) {
    // A second process starting (and clearing leftovers) while the first one flushes.
    auto& files = FileUtils::getInstance();
    const std::string text(20000, 'x');
    std::atomic<bool> done{false};
    // The writer counts its failures and the main thread checks them after join(). A write would
    // fail here if the clean-up took its temporary file before the rename.
    std::atomic<int> failures{0};
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i)
            if (!files.writeFileAtomically("settings.json", text.data(), text.size())) ++failures;
        // Set after the last write, so the main thread goes on cleaning for as long as there are
        // writes to disturb.
        done = true;
    });
    while (!done) files.removeStaleTemporaryFiles("settings.json");
    writer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readFile(files.getWritablePath() + "settings.json"), text);
    EXPECT_EQ(filesIn(files.getWritablePath()), (std::set<std::string>{"settings.json"}));
}

TEST_F(StorageTest, AWriteThatCannotBeMadeSaysWhyAndLeavesNothingBehind) {
    auto& files = FileUtils::getInstance();
    const std::string dir = files.getWritablePath();
    struct Case {
        const char* what;
        // In the first row "blocked" is an ordinary file, so no folder can be made beneath it. In
        // the second, settings.json is a folder with something in it, which a rename cannot
        // replace.
        std::string writable;          // the writable folder for the case
        std::function<void()> arrange; // what stands in the way
        const char* line;
    };
    const Case cases[] = {
        {"a file where the folder should be", tempDir() + "blocked/sub/",
         [&] { writeFile(tempDir() + "blocked", "x"); }, "its folder cannot be made (Not a directory)"},
        {"a folder where the file should be", dir,
         [&] { std::filesystem::create_directories(dir + "settings.json/x"); }, "cannot replace \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectProblem(c.line);
        // The obstacle has to be there before the write is tried; the log is then cleared so that
        // the single line counted is the write's own.
        c.arrange();
        files.setWritablePath(c.writable);
        logs().clear();
        EXPECT_FALSE(files.writeFileAtomically("settings.json", "{}", 2));
        ASSERT_EQ(logs().problems().size(), 1u);
        EXPECT_NE(logs().problems()[0].find(c.line), std::string::npos) << logs().problems()[0];
        // The folder of the first row does not exist. With an error code the iterator starts at
        // its end, where the plain form would throw.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(c.writable, ec))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

TEST_F(StorageTest, TwoWritersAtOnceNeverBreakTheFile) {
    // Two processes of the game (or a game and its Java side) flushing at the same time.
    const std::string a(5000, 'a'), b(7000, 'b');
    std::atomic<int> failures{0};
    // Shared by both threads, with the failure count captured by reference; hence the atomic, and
    // the joins before it is read.
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 200; ++i)
            if (!FileUtils::getInstance().writeFileAtomically("shared.txt", text.data(), text.size())) ++failures;
    };
    std::thread one(writer, a), two(writer, b);
    one.join();
    two.join();
    EXPECT_EQ(failures, 0);
    std::string now = readFile(FileUtils::getInstance().getWritablePath() + "shared.txt");
    // Which rename comes last is open, but the differing letters and lengths make a mixed or
    // shortened file match neither text.
    EXPECT_TRUE(now == a || now == b);
    size_t leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(FileUtils::getInstance().getWritablePath()))
        if (e.path().filename().string().find(".tmp") != std::string::npos) ++leftovers;
    EXPECT_EQ(leftovers, 0u);
}

TEST_F(StorageTest, ADamagedFileIsKeptAsideAsItWasAndItsGoodEntriesAreKept) {
    expectProblem("kept aside as \"settings.json.corrupt-");
    const std::string good =
        R"("SpineIndex": {"type": "int", "value": 3}, "1000": {"type": "string", "value": "Girl_1.atlas"})";
    // Well-formed, but larger than a settings file may be.
    const std::string huge = "{" + good + R"(, "big": {"type": "string", "value": ")" +
                             std::string(SettingsStore::kMaxFileSize, 'z') + "\"}}";
    struct Case {
        const char* what;
        std::string text;
        // Entries are saved one by one only if the text parses as an object. The row cut after 30
        // characters keeps nothing, although a good entry had begun, while the last row loses its
        // two bad entries and keeps two.
        size_t kept;      // values read from it
        // In the last row the key's line break is expected as \x0a, so that a name taken from the
        // file cannot split the log line.
        const char* line; // in the one problem line
    };
    const Case cases[] = {
        {"not json", "not json at all", 0, "the file is not a settings object; kept aside as"},
        {"an array", "[1, 2, 3]", 0, "the file is not a settings object"},
        {"cut short", "{" + good.substr(0, 30), 0, "the file is not a settings object"},
        {"binary", std::string("\x00\x01\x02", 3), 0, "the file is not a settings object"},
        {"empty", "", 0, "the file is not a settings object"},
        {"too large", huge, 0, "bytes, more than the 1048576 a settings file may hold"},
        {"one bad entry", R"({"a": 5})", 0, R"(dropped 1 bad entry ("a": malformed), kept the other 0;)"},
        {"bad among good", "{" + good + R"(, "odd\nkey": {"type": "int", "value": "x"}, "b": {"type": "float"}})", 2,
         R"(dropped 2 bad entries ("b": malformed; "odd\x0akey": a value of the wrong type), kept the other 2; )"
         R"(the file as it was is kept aside as "settings.json.corrupt-)"},
    };
    auto& s = SettingsStore::getInstance();
    const std::string dir = FileUtils::getInstance().getWritablePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies kept aside by the earlier rows would otherwise still be in the folder.
        enginetest::removeTree(dir);
        writeFile(dir + "settings.json", c.text);
        logs().clear();
        s.reload();
        EXPECT_EQ(s.size(), c.kept);
        ASSERT_EQ(logs().problems().size(), 1u);
        EXPECT_NE(logs().problems()[0].find(c.line), std::string::npos) << logs().problems()[0];
        ASSERT_EQ(s.keptAsideName().rfind("settings.json.corrupt-", 0), 0u);
        EXPECT_NE(logs().problems()[0].find("\"" + s.keptAsideName() + "\""), std::string::npos);
        // Compared inside EXPECT_TRUE so that a mismatch in the oversized row does not print more
        // than a megabyte of text.
        EXPECT_TRUE(readFile(dir + s.keptAsideName()) == c.text);
        if (c.kept) {
            EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 3);
            EXPECT_EQ(s.getStringForKey("1000"), "Girl_1.atlas");
        }
        // The good values are in the file again before the game flushes anything: a
        // crash now loses none of them.
        logs().clear();
        s.reload();
        EXPECT_EQ(s.size(), c.kept);
        // The message after << is evaluated only when the check fails, so [0] is not read from an
        // empty list.
        EXPECT_TRUE(logs().problems().empty()) << logs().problems()[0];
        // The name tells of the latest reload alone; a start that finds a good file resets it.
        EXPECT_EQ(s.keptAsideName(), "");
        s.setIntegerForKey("fresh", 3);
        ASSERT_TRUE(s.flush());
        s.reload();
        EXPECT_EQ(s.getIntegerForKey("fresh"), 3);
        EXPECT_EQ(s.size(), c.kept + 1);
    }
}

TEST_F(StorageTest, EveryDamagedStartKeepsItsOwnCopyAndTheNewestFewStay) {
    expectProblem("kept aside as \"settings.json.corrupt-");
    auto& s = SettingsStore::getInstance();
    const std::string dir = FileUtils::getInstance().getWritablePath();
    std::time_t now = 1798070400; // 2026-12-24 00:00:00 UTC
    // Captured by reference, so the later changes to "now" move the store's clock without setting
    // it again.
    s.setClock([&] { return now; });
    // What an earlier version kept aside, and a folder that happens to have the first name.
    writeFile(dir + "settings.json.corrupt", "from before");
    // The folder occupies the plain name for this second, so the first copy has to take -2. It
    // must be neither replaced nor counted among the copies to be thinned out.
    std::filesystem::create_directories(dir + "settings.json.corrupt-20261224-000000/inside");
    std::vector<std::string> names;
    for (int start = 0; start < 8; ++start) {
        // Starts 0 to 2 share one second and take -2 to -4. From start 3 a new second begins: its
        // plain name is free, and the next four starts take -2 to -5.
        if (start == 3) now += 1;
        writeFile(dir + "settings.json", "damaged " + std::to_string(start));
        s.reload();
        names.push_back(s.keptAsideName());
        s.setIntegerForKey("a", start);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "settings.json.corrupt-20261224-000000-2", "settings.json.corrupt-20261224-000000-3",
                         "settings.json.corrupt-20261224-000000-4", "settings.json.corrupt-20261224-000001",
                         "settings.json.corrupt-20261224-000001-2", "settings.json.corrupt-20261224-000001-3",
                         "settings.json.corrupt-20261224-000001-4", "settings.json.corrupt-20261224-000001-5"}));
    // The newest five, each with what that start found; the rest is not touched.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Eight copies were made and five stay, so indexes 0 to 2 are gone and 3 to 7 remain.
        EXPECT_EQ(std::filesystem::exists(dir + names[i]), i >= 3);
        if (i >= 3) { EXPECT_EQ(readFile(dir + names[i]), "damaged " + std::to_string(i)); }
    }
    EXPECT_EQ(readFile(dir + "settings.json.corrupt"), "from before");
    EXPECT_TRUE(std::filesystem::exists(dir + "settings.json.corrupt-20261224-000000/inside"));
    // A clock set back still keeps the new copy, which then counts as the oldest.
    now -= 3600;
    writeFile(dir + "settings.json", "damaged late");
    s.reload();
    EXPECT_EQ(readFile(dir + s.keptAsideName()), "damaged late");
    // The copy just made is spared in spite of its early stamp. The room comes from names[3], the
    // oldest of the others, so there are five again.
    EXPECT_FALSE(std::filesystem::exists(dir + names[3]));
    // One line for each damaged start: eight in the loop and the late one.
    EXPECT_EQ(logs().problems().size(), 9u);
}

TEST_F(StorageTest, ADamagedFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    expectProblem("it cannot be kept aside");
    expectProblem("kept aside as \"settings.json.corrupt-");
    auto& s = SettingsStore::getInstance();
    const std::string dir = FileUtils::getInstance().getWritablePath();
    s.setClock([] { return std::time_t(1798070400); });
    // Every name a copy of this second could take is in use.
    std::filesystem::create_directories(dir + "settings.json.corrupt-20261224-000000/x");
    // Numbering runs from -2 to -99; with the plain name that makes 99 names for one second, each
    // held here by a folder that is not empty.
    for (int i = 2; i <= 99; ++i)
        std::filesystem::create_directories(dir + "settings.json.corrupt-20261224-000000-" + std::to_string(i) + "/x");
    const std::string damaged = R"({"SpineIndex": {"type": "int", "value": 4}, "bad": 1})";
    writeFile(dir + "settings.json", damaged);
    s.reload();
    ASSERT_EQ(logs().problems().size(), 1u);
    EXPECT_NE(
        logs().problems()[0].find("it cannot be kept aside (every name for a copy of this second is taken), so it "
                                  "stays in place and no setting is written until the next start"),
        std::string::npos)
        << logs().problems()[0];
    // What could be read is there for this run; nothing replaces the file.
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 4);
    s.setIntegerForKey("SpineIndex", 5);
    // The setter still works in memory, but the flush is refused, since writing would destroy the
    // sole copy of the damaged file. It adds no line: the one from the start has already said so.
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(readFile(dir + "settings.json"), damaged);
    EXPECT_EQ(logs().problems().size(), 1u);
    // Once there is room, the next start keeps it aside.
    enginetest::removeTree(dir + "settings.json.corrupt-20261224-000000");
    logs().clear();
    s.reload();
    EXPECT_EQ(s.keptAsideName(), "settings.json.corrupt-20261224-000000");
    EXPECT_EQ(readFile(dir + s.keptAsideName()), damaged);
    // 4 from the file, not the 5 that was set in memory and could not be flushed.
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 4);
    EXPECT_EQ(logs().problems().size(), 1u);
}

TEST_F(StorageTest, AFullDiskAtADamagedStartLosesNoStoredValue) {
    expectProblem("kept aside as \"settings.json.corrupt-");
    expectProblem("cannot write");
    auto& s = SettingsStore::getInstance();
    const std::string dir = FileUtils::getInstance().getWritablePath();
    const std::string damaged = R"({"SpineIndex": {"type": "int", "value": 4}, "MyMultiLanguageID": )"
                                R"({"type": "int", "value": 19}, "bad": 1})";
    writeFile(dir + "settings.json", damaged);
    {
        // Allows no bytes at all. Rewriting the good values fails, but the copy aside can still be
        // made, because giving an existing file another name needs no new data.
        ScopedFullDisk full;
        s.reload();
        EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 4);
        // The good values could not be written: the damaged file is still the one the
        // next start reads, and a copy is aside.
        EXPECT_EQ(readFile(dir + "settings.json"), damaged);
        EXPECT_EQ(readFile(dir + s.keptAsideName()), damaged);
    }
    // Every later start reads them again, until a flush finds room.
    logs().clear();
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 4);
    EXPECT_EQ(s.getIntegerForKey("MyMultiLanguageID"), 19);
    // A second start in a row, to see that the first one, now with room, left a file that still
    // holds both values.
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("MyMultiLanguageID"), 19);
    EXPECT_EQ(s.size(), 2u);
}

TEST_F(StorageTest, AFlushThatKeepsFailingSaysSoOnceUntilOneSucceeds) {
    expectProblem("cannot write");
    auto& s = SettingsStore::getInstance();
    s.setIntegerForKey("SpineIndex", 1);
    {
        ScopedFullDisk full;
        // Five failures, one line: a game that flushes often would otherwise fill its log with the
        // same message.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.flush());
    }
    ASSERT_EQ(logs().problems().size(), 1u);
    EXPECT_NE(logs().problems()[0].find("later flushes that fail are not reported until one succeeds"),
              std::string::npos)
        << logs().problems()[0];
    // The success also rearms the report, which is why the single failure after it brings the
    // count to 2.
    ASSERT_TRUE(s.flush());
    {
        ScopedFullDisk full;
        EXPECT_FALSE(s.flush());
    }
    EXPECT_EQ(logs().problems().size(), 2u);
}

TEST_F(StorageTest, ALinkedSettingsFileIsSavedThroughItsLink) {
    expectProblem("which does not exist: it is made there");
    expectProblem("kept aside as \"settings.json.corrupt-");
    auto& s = SettingsStore::getInstance();
    const std::string dir = FileUtils::getInstance().getWritablePath();
    const std::string elsewhere = tempDir() + "synced/";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(elsewhere);
    writeFile(elsewhere + "settings.json", R"({"SpineIndex": {"type": "int", "value": 2}})");
    std::filesystem::create_symlink(elsewhere + "settings.json", dir + "settings.json");
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 2);
    s.setIntegerForKey("SpineIndex", 3);
    ASSERT_TRUE(s.flush());
    // A rename onto the link's own name would put an ordinary file in its place and leave the
    // target with old values. The new text has to be swapped in where the link points.
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "settings.json"));
    EXPECT_NE(readFile(elsewhere + "settings.json").find("\"value\": 3"), std::string::npos);
    // No temporary file is left beside the target either.
    EXPECT_EQ(filesIn(elsewhere), std::set<std::string>{"settings.json"});
    EXPECT_TRUE(logs().problems().empty());

    // A damaged target is kept aside and written again; the link stays.
    writeFile(elsewhere + "settings.json", R"({"SpineIndex": {"type": "int", "value": 5}, "bad": 1})");
    s.reload();
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "settings.json"));
    // The copy is made in the writable folder, next to the link, and not in the target's folder.
    EXPECT_EQ(readFile(dir + s.keptAsideName()), R"({"SpineIndex": {"type": "int", "value": 5}, "bad": 1})");
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 5);
    EXPECT_EQ(s.size(), 1u);

    // A link to nothing yet: one line, and the first flush makes its target.
    std::filesystem::remove(elsewhere + "settings.json");
    logs().clear();
    s.reload();
    EXPECT_EQ(logs().problems().size(), 1u);
    s.setIntegerForKey("SpineIndex", 6);
    ASSERT_TRUE(s.flush());
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "settings.json"));
    EXPECT_NE(readFile(elsewhere + "settings.json").find("\"value\": 6"), std::string::npos);
}

TEST_F(StorageTest, NumbersTheAskedTypeCannotHoldReadAsAbsent) {
    auto& s = SettingsStore::getInstance();
    struct Case {
        const char* what;
        // The rows store under the same key, so each also replaces the previous row's type.
        std::function<void()> store;
        int asInt;
        float asFloat;
    };
    const Case cases[] = {
        {"a float past INT_MAX", [&] { s.setFloatForKey("k", 1e30f); }, -7, 1e30f},
        {"a float below INT_MIN", [&] { s.setFloatForKey("k", -3e9f); }, -7, -3e9f},
        {"a float that fits", [&] { s.setFloatForKey("k", -2.75f); }, -2, -2.75f},
        {"digits past INT_MAX", [&] { s.setStringForKey("k", "99999999999"); }, -7, 99999999999.f},
        {"no number", [&] { s.setStringForKey("k", "abc"); }, -7, -7.f},
        // As a C reader would: the whole number its text starts with.
        {"a number past float", [&] { s.setStringForKey("k", "1e60"); }, 1, -7.f},
        {"digits", [&] { s.setStringForKey("k", "42"); }, 42, 42.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.store();
        // The default -7 is stored by no row, so getting it back means the value was treated as
        // absent. A fraction is cut towards zero, -2.75 to -2, while 1e30 is not clamped to
        // INT_MAX.
        EXPECT_EQ(s.getIntegerForKey("k", -7), c.asInt);
        EXPECT_FLOAT_EQ(s.getFloatForKey("k", -7.f), c.asFloat);
    }
}

TEST_F(StorageTest, AFlushTooLargeToReadBackLeavesTheOldFile) {
    expectProblem("settings not written: ");
    auto& s = SettingsStore::getInstance();
    s.setIntegerForKey("SpineIndex", 2);
    ASSERT_TRUE(s.flush());
    // The value alone is as long as the whole file may be, so with its key and quotes the text is
    // over the limit.
    s.setStringForKey("1000", std::string(SettingsStore::kMaxFileSize, 'a'));
    EXPECT_FALSE(s.flush());
    ASSERT_EQ(logs().problems().size(), 1u);
    EXPECT_NE(logs().problems()[0].find("settings not written: "), std::string::npos);
    // Had the large file been written, this start would have put it aside as damaged and lost
    // SpineIndex with it. Refusing before the write keeps the last good file, which loads without
    // a further line.
    s.reload();
    EXPECT_EQ(s.getIntegerForKey("SpineIndex"), 2);
    EXPECT_FALSE(s.hasKey("1000"));
    EXPECT_EQ(logs().problems().size(), 1u);
}

} // namespace
