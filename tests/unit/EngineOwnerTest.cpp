// The engine owner: what it makes, in which order, and what asking without one does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/host/EngineOwner.h"
#include "engine/host/HeadlessHost.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"

using namespace engine;

namespace {

// Writes down, as it ends, what it could still reach.
class LastScene : public Scene {
public:
    // The journal pointer is set before init(), and autorelease() leaves the scene to whoever
    // retains it, here the director that runs it.
    static LastScene* create(std::vector<std::string>* seen) {
        auto* s = new LastScene();
        s->_seen = seen;
        s->init();
        s->autorelease();
        return s;
    }
    // Asks for the three objects before Scene::onExit(). Each getInstance() ends the program when
    // no owner holds its object, so an entry in the list proves that object was still there.
    void onExit() override {
        _seen->push_back("writable " + FileUtils::getInstance().getWritablePath());
        _seen->push_back("stored " + std::to_string(SettingsStore::getInstance().getIntegerForKey("Lid")));
        _seen->push_back(std::string("audio ") + AudioPlayer::getInstance()->backend().backendName());
        Scene::onExit();
    }

private:
    // Borrowed, not owned: the vector must outlive the scene, because onExit() writes to it.
    std::vector<std::string>* _seen = nullptr;
};

TEST(EngineOwner, TheSettingsStoreReadsTheFileOfTheWritableDirectoryItIsGiven) {
    const std::string dir = enginetest::makeTempDir();
    const std::string other = enginetest::makeTempDir();
    // Written before the owner exists, so the value 3 can only come from the store reading this
    // folder by itself.
    enginetest::writeFile(dir + "settings.json", R"({"Lid": {"type": "int", "value": 3}})");
    {
        // The first argument is the list of search paths, the second the writable directory.
        EngineOwner owner({{dir + "pack/"}, dir});
        EXPECT_EQ(FileUtils::getInstance().getWritablePath(), dir);
        EXPECT_EQ(FileUtils::getInstance().getSearchPaths(), std::vector<std::string>{dir + "pack/"});
        EXPECT_EQ(SettingsStore::getInstance().getIntegerForKey("Lid"), 3) << "read without a reload";
        SettingsStore::getInstance().setIntegerForKey("Lid", 4); // never flushed
    }
    {
        // A later owner starts from its own folder, with nothing kept from the one before.
        EngineOwner owner({{}, other});
        // The other folder has no settings file, so a key found here would be the 4 left in memory
        // by the first owner.
        EXPECT_FALSE(SettingsStore::getInstance().hasKey("Lid"));
        EXPECT_TRUE(FileUtils::getInstance().getSearchPaths().empty());
        EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    }
    // Unlike getInstance(), peekInstance() can be called without an owner and gives null.
    EXPECT_EQ(Director::peekInstance(), nullptr);
    enginetest::removeTree(dir);
    enginetest::removeTree(other);
}

TEST(EngineOwner, TheRunningSceneEndsWhileFilesSettingsAndSoundAreStillThere) {
    const std::string dir = enginetest::makeTempDir();
    enginetest::writeFile(dir + "settings.json", R"({"Lid": {"type": "int", "value": 7}})");
    // Declared outside the block so that it outlives the owner and can take the entries of the
    // second scene's exit.
    std::vector<std::string> seen;
    {
        LogCapture quiet;
        // Locals end in reverse order, so the host goes before the owner.
        EngineOwner owner({{}, dir});
        HeadlessHost host;
        Director::getInstance()->runWithScene(LastScene::create(&seen));
        host.step(2);
        // First of two exits: the director is replaced while the owner lives on, and the scene
        // writes its three entries.
        owner.restartDirector();
        ASSERT_EQ(seen.size(), 3u) << "a restarted director ends the scene it ran";
        EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
        EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u) << "a fresh clock";
        // This scene is left running, so its exit has to come from the owner's end at the closing
        // brace.
        Director::getInstance()->runWithScene(LastScene::create(&seen));
        Director::getInstance()->mainLoop(HeadlessHost::kFrameSeconds);
    }
    // Lets go of objects still waiting in the pool before the entries are compared.
    AutoreleasePool::getInstance().clear();
    const std::vector<std::string> once = {"writable " + dir, "stored 7", "audio recording"};
    std::vector<std::string> twice = once;
    // Two exits of three entries give six. Copying from once, a separate vector, keeps the
    // iterators valid while twice grows.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(seen, twice);
    enginetest::removeTree(dir);
}

TEST(EngineOwnerDeathTest, AskingForAnEngineObjectWithNoOwnerEndsTheProgramWithOneLine) {
    // This style runs the test again in a new process for the child instead of only forking, which
    // matters when threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* line;
        std::function<void()> ask;
    } cases[] = {
        {"the director was asked for while no engine owner holds one", [] { Director::getInstance(); }},
        {"the file search was asked for while no engine owner holds one", [] { FileUtils::getInstance(); }},
        {"the settings store was asked for while no engine owner holds one", [] { SettingsStore::getInstance(); }},
        {"the audio player was asked for while no engine owner holds one", [] { AudioPlayer::getInstance(); }},
    };
    // EXPECT_DEATH runs the call in a child process and matches the line as a regular expression
    // against its error output. The lines hold only letters and spaces, so they match literally.
    // The parent survives to try the next case.
    for (const auto& c : cases) EXPECT_DEATH(c.ask(), c.line);
    EXPECT_EQ(Director::peekInstance(), nullptr);
}

} // namespace
