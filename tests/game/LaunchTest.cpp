// Launch against fresh and used settings, the language choice, and the app going to the
// background and back.
#include "GameTest.h"

#include <filesystem>
#include <functional>

#include "app/GameApp.h"
#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "app/SceneTable.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Value.h"
#include "engine/render/GLView.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "levels/HiddenView.h"
#include "scenes/MainScreen.h"

using namespace engine;

namespace {

// Checks what a start of the app leaves behind: a test prepares stored settings, a device language
// or a window, calls launch(), then reads the settings store, the shared globals and the Director.
// The store is a singleton that the app reads too, so a value written through store() is what the
// launch finds; flush() and reload() come in where the file on disk matters. The tests of text
// lookup can do without a launch, since a lookup reads the stored choice and the strings table by
// itself. They put a small table into towerPositions by hand.
class LaunchTest : public GameTest {
protected:
    // The main screen would cache its girls' skeletons into the settings as soon as it
    // is made; these tests look at what launch itself stores, so they start on an empty scene.
    void SetUp() override {
        GameTest::SetUp();
        // The scene factory is static, so it does not belong to the app object below and has to be
        // set before launch(). Tests that want the main screen or a named scene replace it in
        // their own body.
        GameApp::setFirstScene([] { return Scene::create(); });
    }
    void TearDown() override {
        // Being static, the factory would outlive this test and hand its empty scene to the tests
        // that run after it in the same process.
        GameApp::setFirstScene(nullptr);
        GameTest::TearDown();
    }
    SettingsStore& store() { return SettingsStore::getInstance(); }
    // Tests assert the result before they look at anything else, because the running scene and the
    // globals say little after a start that failed. It may be called more than once in a test: the
    // same app object is then started again.
    bool launch() { return app.applicationDidFinishLaunching(); }
    // Constructed with the fixture, so before SetUp() has run, and destroyed after TearDown(). Its
    // constructor therefore cannot count on the factory set in SetUp().
    GameApp app;
};

// The test stores nothing beforehand, so the values read here are the ones the launch writes by
// itself.
TEST_F(LaunchTest, FirstLaunchSetsTheGlobalsAndTheStoredLayout) {
    ASSERT_TRUE(launch());
    EXPECT_TRUE(isIphone5);
    // Level layouts shift by this amount on the tall screen: a menu button at x 50 goes to 50 - 44
    // = 6.
    EXPECT_EQ(I5_Width, 44);
    EXPECT_EQ(I5_Height, 44);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
    // This counter is the end of a list of atlas names kept under the number keys from 1000 up. At
    // 1000 the list is empty; after three names it stands at 1003.
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_FALSE(store().getBoolForKey("IsAppOpenFirsTime_Spine"));
    // Reading false alone would not prove that the key was written, so its presence is checked as
    // well. The same goes for "isSmallAdLoaded" below.
    EXPECT_TRUE(store().hasKey("IsAppOpenFirsTime_Spine"));
    EXPECT_FLOAT_EQ(store().getFloatForKey("AdScaleRatio"), 1.0f);
    EXPECT_FLOAT_EQ(store().getFloatForKey("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(store().getBoolForKey("Ad_Gravity_Bottom"));
    EXPECT_TRUE(store().hasKey("isSmallAdLoaded"));
    EXPECT_FALSE(store().getBoolForKey("isSmallAdLoaded"));
    // An ASSERT, because the next line follows the pointer.
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_GT(towerPositions->count(), 0u);
    EXPECT_FALSE(Director::getInstance()->isDisplayStats());
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60);
    // Every write was flushed: what is on disk is what is in memory.
    SettingsStore::getInstance().reload();
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_TRUE(store().getBoolForKey("Ad_Gravity_Bottom"));
}

TEST_F(LaunchTest, LaunchRunsTheMainScreenWithoutATransition) {
    // Takes back the empty scene of SetUp(), so that the launch falls to the app's own first
    // scene.
    GameApp::setFirstScene(nullptr);
    ASSERT_TRUE(launch());
    Scene* first = Director::getInstance()->getRunningScene();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MainScreen*>(first->getChildren()[0]), nullptr) << "not a transition, not another scene";
    // The globals were in place before the screen was made: it squeezed itself for the tall screen.
    EXPECT_FLOAT_EQ(first->getChildren()[0]->getScaleX(), 0.8f);
}

TEST_F(LaunchTest, AHostMayOpenAnotherSceneByName) {
    // An unknown name is refused with false and does no lasting harm: the valid name after it is
    // accepted, and the launch opens that scene.
    EXPECT_FALSE(GameApp::setFirstSceneNamed("attic"));
    ASSERT_TRUE(GameApp::setFirstSceneNamed("hidden"));
    ASSERT_TRUE(launch());
    Scene* first = Director::getInstance()->getRunningScene();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<HiddenView*>(first->getChildren()[0]), nullptr);
}

// EXACT_FIT stretches the two axes separately, so the design size stays 1024x768 whatever the
// window's shape. A 1280x720 window scales x by 1.25 and y by 0.9375, with no bars and nothing
// cropped.
TEST_F(LaunchTest, EveryWindowBecomesTheDesignFrame) {
    for (Size frame : {Size(1024, 768), Size(2048, 1536), Size(1280, 720), Size(720, 1280), Size(1000, 1000)}) {
        SCOPED_TRACE(testing::Message() << frame.width << "x" << frame.height);
        HeadlessHost::Options o;
        o.frameSize = frame;
        // The frame size is an option of the host, so a new size needs a new host. The app object
        // stays the same and is launched again on it.
        restartHost(o);
        ASSERT_TRUE(launch());
        EXPECT_EQ(Director::getInstance()->getWinSize(), Size(1024, 768));
        EXPECT_EQ(Director::getInstance()->getOpenGLView()->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
    }
}

TEST_F(LaunchTest, WithoutAViewLaunchMakesOne) {
    // Takes away the view the host provides. The launch then has to make its own, which the test
    // knows by its name.
    Director::getInstance()->setOpenGLView(nullptr);
    ASSERT_TRUE(launch());
    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "AndroidSampleProject");
}

// The launch walks the listed names, writes false to "SpineDataFlag_" plus the name, then resets
// both counters. The walk includes the counter's own key: 1000 to 1003 are four steps for three
// names.
TEST_F(LaunchTest, AfterARunThatCachedThreeAtlasesTheirFlagsAreCleared) {
    store().setIntegerForKey("SpineResetData", 1003);
    store().setStringForKey("1000", "Girl_1.atlas");
    store().setStringForKey("1001", "C1.atlas");
    store().setStringForKey("1002", "C2.atlas");
    for (const char* a : {"Girl_1.atlas", "C1.atlas", "C2.atlas", "Girl_2.atlas"})
        store().setBoolForKey(std::string("SpineDataFlag_") + a, true);
    store().setIntegerForKey("SpineIndex", 4);
    // Puts the prepared values on disk, as an earlier run would have left them.
    store().flush();

    ASSERT_TRUE(launch());
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_Girl_1.atlas"));
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_C1.atlas"));
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_C2.atlas"));
    // Not listed, so left alone.
    EXPECT_TRUE(store().getBoolForKey("SpineDataFlag_Girl_2.atlas"));
    // "1003" holds nothing: the flag of the empty name is written too.
    EXPECT_TRUE(store().hasKey("SpineDataFlag_"));
    EXPECT_FALSE(store().getBoolForKey("SpineDataFlag_"));
    // Both are back at the values a first launch stores, so no atlas counts as listed any more.
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    EXPECT_EQ(store().getIntegerForKey("SpineIndex"), 1);
}

// Walking from key 1000 to 2147483647 would mean over two billion lookups, and an int that steps
// past that value overflows. The launch is expected to report the counter and reset it instead.
TEST_F(LaunchTest, ADamagedCounterIsNotWalkedToItsEnd) {
    expectProblem("\"SpineResetData\" is 2147483647");
    store().setIntegerForKey("SpineResetData", 2147483647);
    store().flush();
    ASSERT_TRUE(launch());
    EXPECT_EQ(store().getIntegerForKey("SpineResetData"), 1000);
    // One line for the whole start, not one for each key that was passed over.
    EXPECT_EQ(logs().count("SpineResetData"), 1u);
}

// The choice is read again at each lookup, which then writes LanguageID. A value put there
// directly lasts until the next lookup: 10 becomes 13 as soon as a text is asked for.
TEST_F(LaunchTest, LanguageComesFromTheDeviceUnlessThePlayerChose) {
    Application::setLanguageCodeProvider([] { return std::string("fr"); });
    ASSERT_TRUE(launch());
    EXPECT_EQ(LanguageID, 19);
    EXPECT_STREQ(KivMultiLanguageString("Take the"), "Prends le");
    // With no stored choice the lookup arrives at the device's index again, so nothing moves.
    EXPECT_EQ(LanguageID, 19);

    store().setBoolForKey("IsLocalAppLanguage", true);
    store().setIntegerForKey("MyMultiLanguageID", 13);
    LanguageID = 10; // a chooser button had set another one
    KivMultiLanguageString("to collect");
    EXPECT_EQ(LanguageID, 13);
}

// A choice is two keys together, the flag and the index. Without them this German device would
// give 10.
TEST_F(LaunchTest, AStoredChoiceWinsOverTheDevice) {
    Application::setLanguageCodeProvider([] { return std::string("de"); });
    store().setBoolForKey("IsLocalAppLanguage", true);
    store().setIntegerForKey("MyMultiLanguageID", 41);
    ASSERT_TRUE(launch());
    EXPECT_EQ(LanguageID, 41);
}

// The unfinished file is planted by hand beside a finished picture. The launch has to tell them
// apart by name: the one with the temporary ending goes, the other keeps its contents.
TEST_F(LaunchTest, ASharePictureWhoseSaveWasCutShortLeavesNothingPastTheNextStart) {
    const std::string dir = FileUtils::getInstance().getWritablePath();
    enginetest::writeFile(dir + "Image_Save.png.tmp-a1B2c3", std::string(150000, 'p'));
    enginetest::writeFile(dir + "Image_Save.png", "the last whole picture");
    ASSERT_TRUE(launch());
    EXPECT_FALSE(std::filesystem::exists(dir + "Image_Save.png.tmp-a1B2c3"));
    EXPECT_EQ(enginetest::readFile(dir + "Image_Save.png"), "the last whole picture");
}

// The flag is flushed before the index: a kill in between, or a file from elsewhere, leaves
// a flag whose index is missing or is none of the chooser's languages.
TEST_F(LaunchTest, AChoiceWithoutAnOfferedLanguageCountsAsNoChoice) {
    // German gives 10, which is neither one of the damaged indexes below nor 13, the index of an
    // English or unknown device. A 10 afterwards can therefore come from nowhere but the device.
    Application::setLanguageCodeProvider([] { return std::string("de"); });
    struct Case {
        const char* what;
        // Writes the damaged index. It runs after the old index was deleted and the flag set, so
        // the case without an index has nothing to do.
        std::function<void(SettingsStore&)> store;
        // Part of the expected log line, used both to announce the problem and to find it
        // afterwards.
        const char* line;
    };
    const Case cases[] = {
        {"no index", [](SettingsStore&) {}, "\"IsLocalAppLanguage\" is set without \"MyMultiLanguageID\""},
        {"below the table", [](SettingsStore& s) { s.setIntegerForKey("MyMultiLanguageID", -1); },
         "\"MyMultiLanguageID\" -1 is not a language the chooser offers"},
        {"past the table", [](SettingsStore& s) { s.setIntegerForKey("MyMultiLanguageID", 99999); },
         "\"MyMultiLanguageID\" 99999 is not a language the chooser offers"},
        {"a language the chooser has no button for",
         [](SettingsStore& s) { s.setIntegerForKey("MyMultiLanguageID", 0); },
         "\"MyMultiLanguageID\" 0 is not a language the chooser offers"},
        // Read as an int, a float no int can hold is absent (never converted out of range).
        {"a huge float", [](SettingsStore& s) { s.setFloatForKey("MyMultiLanguageID", 1e30f); },
         "\"MyMultiLanguageID\" is not a whole number a language can have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectProblem(c.line);
        // Without this, the index of the case before would still be there and the "no index" case
        // would test the wrong thing.
        store().deleteValueForKey("MyMultiLanguageID");
        store().setBoolForKey("IsLocalAppLanguage", true);
        c.store(store());
        // Written out and read back, so that the launch sees the value as the file returns it,
        // including the huge float.
        store().flush();
        store().reload();
        // Drops the lines of earlier cases, so that the count of one below belongs to this case.
        logs().clear();
        ASSERT_TRUE(launch());
        EXPECT_EQ(LanguageID, 10); // the device's
        // Every text lookup reads the choice again; the line stays one.
        KivMultiLanguageString("Take the");
        KivMultiLanguageString("to collect");
        EXPECT_EQ(LanguageID, 10);
        ASSERT_EQ(logs().problems().size(), 1u) << logs().problems()[0];
        EXPECT_NE(logs().problems()[0].find(c.line), std::string::npos) << logs().problems()[0];
    }
    // An offered one is taken as before.
    store().setIntegerForKey("MyMultiLanguageID", 19);
    ASSERT_TRUE(launch());
    EXPECT_EQ(LanguageID, 19);
}

TEST_F(LaunchTest, BackgroundSilencesAndForegroundRestoresOnlyWhatTheSwitchesAllow) {
    ASSERT_TRUE(launch());
    // The two switches differ, so a return to the foreground that restored both volumes alike
    // would fail: effects must go from 0 back to 1 while the music stays at 0.
    music = 0;
    effects = 1;
    AudioPlayer* player = AudioPlayer::getInstance();
    player->setBackgroundMusicVolume(0.0f); // the music switch is off
    player->playBackgroundMusic("MAIN SCREEN.mp3", true);
    app.applicationDidEnterBackground();
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_FLOAT_EQ(player->getEffectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(player->getBackgroundMusicVolume(), 0.0f);
    EXPECT_TRUE(player->isBackgroundMusicPlaying()); // the music goes on, silent
    app.applicationWillEnterForeground();
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_FLOAT_EQ(player->getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(player->getBackgroundMusicVolume(), 0.0f);
    // Effects are paused as well as silenced, and one trip to the background makes one call in
    // each direction.
    EXPECT_EQ(audio().callsTo("pauseAllEffects").size(), 1u);
    EXPECT_EQ(audio().callsTo("resumeAllEffects").size(), 1u);
}

// The indexes reach from 0 to 54, which fits the 55 texts a key has in the packed table. An empty
// or unknown code ends at 13, the index of English.
TEST_F(LaunchTest, TheDeviceLanguageTable) {
    struct Case {
        const char* code;
        int index;
    };
    const Case cases[] = {{"ad", 0},   {"af", 1},  {"de", 10}, {"em", 12}, {"en", 13}, {"fr", 19},
                          {"he", 20},  {"ko", 29}, {"px", 39}, {"ru", 41}, {"tr", 50}, {"zh", 54},
                          {"fil", 13}, {"", 13},   {"EN", 13}, {"xx", 13}};
    for (const auto& c : cases) EXPECT_EQ(languageIndexForCode(c.code), c.index) << c.code;
}

TEST_F(LaunchTest, LookupsOfMissingKeysAndShortArraysGiveTheKey) {
    towerPositions = Dictionary::create();
    // create() returns an autoreleased object. Without this reference the global would point at
    // freed memory once the pool is drained.
    towerPositions->retain();
    ValueVector shortList;
    // Thirteen entries have the indexes 0 to 12, so the array ends just before English at 13 and
    // there is no text to fall back on.
    for (int i = 0; i < 13; ++i) shortList.push_back(Value("x"));
    towerPositions->map()["short"] = Value(shortList);
    towerPositions->map()["number"] = Value(5);
    EXPECT_STREQ(KivMultiLanguageString("absent"), "absent");
    EXPECT_STREQ(KivMultiLanguageString("short"), "short");
    EXPECT_STREQ(KivMultiLanguageString("number"), "number");
    const char* first = KivMultiLanguageString("absent");
    // EXPECT_EQ on two const char* compares addresses, not letters: the second lookup has to
    // return the same memory as the first.
    EXPECT_EQ(first, KivMultiLanguageString("absent")); // one lasting copy
}

TEST_F(LaunchTest, ALookupGivesTheCurrentLanguageAndEnglishWhereItsTextIsMissing) {
    // One key whose array has a French text, an empty German one, a number for Spanish,
    // and ends before Chinese.
    towerPositions = Dictionary::create();
    towerPositions->retain();
    // The indexes run from 0 to 41, so Russian is the last entry and Chinese at 54 lies past the
    // end.
    ValueVector texts(42, Value(""));
    texts[13] = Value("Take the");
    texts[19] = Value("Prends le");
    texts[15] = Value(7);
    texts[41] = Value("Возьми");
    towerPositions->map()["Take the"] = Value(texts);
    // Index 13 exists here but is empty, so the fallback to English finds nothing either and the
    // key itself comes out.
    ValueVector noEnglish(20, Value(""));
    noEnglish[19] = Value("seulement");
    towerPositions->map()["only French"] = Value(noEnglish);

    struct Case {
        int storedIndex;
        const char* key;
        const char* text;
    };
    // Traced for stored index 10: texts[10] is empty, so texts[13] is given. For "only French"
    // entry 13 is empty too, and the result is the key.
    const Case cases[] = {
        {19, "Take the", "Prends le"},    {41, "Take the", "Возьми"},
        {13, "Take the", "Take the"},     {10, "Take the", "Take the"},       // empty: English
        {15, "Take the", "Take the"},     {54, "Take the", "Take the"},       // not a text; past the end
        {19, "only French", "seulement"}, {10, "only French", "only French"}, // no English either
    };
    // (A stored index the chooser never offers counts as no choice: the test of the damaged
    // choices above.)
    store().setBoolForKey("IsLocalAppLanguage", true);
    // No launch happens between the cases. Changing the stored index is enough, because the lookup
    // reads it afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedIndex) + " " + c.key);
        store().setIntegerForKey("MyMultiLanguageID", c.storedIndex);
        EXPECT_STREQ(KivMultiLanguageString(c.key), c.text);
        EXPECT_EQ(LanguageID, c.storedIndex); // the lookup still refreshes the index
    }
}

// Runs on the table that the launch loads, not on a hand-made one. The Italian device gets the
// English text.
TEST_F(LaunchTest, EachLanguageOfTheChooserGetsItsOwnTextsFromThePack) {
    const std::pair<const char*, const char*> cases[] = {{"fr", "Prends le"}, {"zh", "拿起"},     {"de", "Nimm den"},
                                                         {"ar", "خذ"},        {"en", "Take the"}, {"it", "Take the"}};
    ASSERT_TRUE(launch());
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        // The provider outlives this turn of the loop and needs its own copy. The local string is
        // also there because a C++17 lambda cannot capture a structured binding.
        std::string device = code;
        Application::setLanguageCodeProvider([device] { return device; }); // read on every lookup
        EXPECT_STREQ(KivMultiLanguageString("Take the"), text);
    }
}

TEST_F(LaunchTest, EveryKeyTheGameLooksUpIsInTheTable) {
    ASSERT_TRUE(launch());
    for (const char* key :
         {"Take the", "to collect", "and put them into the", "and clean the", "You did a wonderful job!!"}) {
        SCOPED_TRACE(key);
        // The table is asked directly, because a lookup cannot show a gap: for a missing key it
        // returns the key, which is also the English text.
        const Value* texts = towerPositions->objectForKey(key);
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(texts->asValueVector().size(), 55u);
        EXPECT_STREQ(KivMultiLanguageString(key), key); // an English device
    }
}

} // namespace
