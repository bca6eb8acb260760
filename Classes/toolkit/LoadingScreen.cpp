/*
 * Puts up and takes down a loading screen made of up to three tagged children of a parent node.
 * AddLoadingScreen creates them, choosing the title by LanguageID through loadingTitleFor, and
 * RemoveLoadingScreen finds them again by tag alone, so no pointers are kept between the two
 * calls.
 */
#include "toolkit/LoadingScreen.h"

#include "app/Globals.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {
// Far above anything a scene puts on its layer; the spinner and title over the background.
constexpr int kBackgroundZ = 455564566;
constexpr int kFrontZ = 564646566;

struct Title {
    int languageId;
    const char* file;
};
const Title kTitles[] = {
    {54, "Title_Chinese(Simplified).png"},
    {13, "Title_Engilsi.png"},
    {19, "Title_French.png"},
    {10, "Title_German.png"},
    {15, "Title_Spanish.png"},
    {34, "Title_Dutch.png"},
    {41, "Title_Russian.png"},
    {29, "Title_Korean.png"},
    {26, "Title_Japanese.png"},
    {2, "Title_Arabic.png"},
    {21, "Title_Hindi.png"},
};
} // namespace

const char* loadingTitleFor(int languageId) {
    for (const Title& t : kTitles)
        if (t.languageId == languageId) return t.file;
    return nullptr;
}

void AddLoadingScreen(Node* parent) {
    if (!parent) return;
    Size win = Director::getInstance()->getWinSize();
    // Each picture is handled on its own: one that cannot be created is skipped and the others are
    // still tried.
    if (Sprite* background = createBackground(parent, "Loading_Bgipad.png", nullptr)) {
        background->setLocalZOrder(kBackgroundZ);
        background->setTag(kLoadingBackgroundTag);
        if (isIphone5) background->setScaleX(POSX * 1.3f);
    }
    // The spinner and the title stand at window coordinates, not design ones.
    if (Sprite* spinner = createSprite(parent, "Loading_Loading.png", win.width / 2, 200, kFrontZ)) {
        spinner->setTag(kLoadingSpinnerTag);
        // 20 degrees every 0.1 s is 200 degrees a second, a full turn in 1.8 s.
        spinner->runAction(RepeatForever::create(RotateBy::create(0.1, 20)));
    }
    if (const char* file = loadingTitleFor(LanguageID))
        if (Sprite* title = createSprite(parent, file, win.width / 2, 550, kFrontZ)) title->setTag(kLoadingTitleTag);
}

void RemoveLoadingScreen(Node* parent) {
    if (!parent) return;
    // One child per tag goes in a call, so two AddLoadingScreen calls need two removals.
    for (int tag : {kLoadingBackgroundTag, kLoadingSpinnerTag, kLoadingTitleTag})
        if (Node* child = parent->getChildByTag(tag)) parent->removeChild(child, true);
}
