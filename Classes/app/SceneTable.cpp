/*
 * Lists the scenes by name in one table, which the lookup, the list of names and GameApp's choice
 * of a first scene all read. A scene added there becomes known to all three.
 */
#include "app/SceneTable.h"

#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "levels/HiddenView.h"
#include "scenes/ExitPopup.h"
#include "scenes/LanguageSelection.h"
#include "scenes/MainScreen.h"
#include "scenes/SplashActivity.h"

const std::vector<SceneEntry>& sceneTable() {
    static const std::vector<SceneEntry> table = {
        {"splash", &SplashActivity::createScene},
        {"main", &MainScreen::createScene},
        {"hidden", &HiddenView::createScene},
        {"cleaning", &CleaningView::createScene},
        {"decoration", &DecorationView::createScene},
        {"language", &LanguageSelection::createScene},
        {"exit", &ExitPopup::createScene},
    };
    return table;
}

// Names are compared exactly, including case, and only the matching entry's factory runs, so a
// failed lookup builds no scene.
engine::Scene* createSceneNamed(const std::string& name) {
    for (const SceneEntry& e : sceneTable())
        if (name == e.name) return e.create();
    return nullptr;
}

std::string sceneNames() {
    std::string out;
    for (const SceneEntry& e : sceneTable()) {
        if (!out.empty()) out += ", ";
        out += e.name;
    }
    return out;
}
