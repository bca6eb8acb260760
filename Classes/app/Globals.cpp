/*
 * Defines the shared globals with their values before launch and puts them back on request. The
 * two lists of values have to stay in step: a new global needs an initial value here and the same
 * value in the reset.
 */
#include "Globals.h"

#include <algorithm>
#include <iterator>

#include "engine/base/Value.h"

int LanguageID = 10;
int music = 1;
int effects = 1;
bool isIphone5 = false;
int I5_Width = 0;
int I5_Height = 0;
engine::Dictionary* towerPositions = nullptr;
float ScalePixels = 100.0f;
bool isMultiLanguagePopupOpen = false;
engine::Node* MultiLanguage = nullptr;
bool isMainScreen = false;
int RandomCharacter[6] = {0, 0, 0, 0, 0, 0};
ParticleSetup* ParticleObj = nullptr;
engine::Node* particle[50] = {};
std::vector<int> viewData;
engine::SkeletonData* mydata[200] = {};

void resetGlobalsForTests() {
    LanguageID = 10;
    music = 1;
    effects = 1;
    isIphone5 = false;
    I5_Width = 0;
    I5_Height = 0;
    if (towerPositions) towerPositions->release();
    towerPositions = nullptr;
    ScalePixels = 100.0f;
    isMultiLanguagePopupOpen = false;
    MultiLanguage = nullptr;
    isMainScreen = false;
    std::fill(std::begin(RandomCharacter), std::end(RandomCharacter), 0);
    ParticleObj = nullptr;
    std::fill(std::begin(particle), std::end(particle), nullptr);
    viewData.clear();
    // clearSkeletonCacheForTests deletes through these slots, so it has to run before they are
    // emptied here.
    std::fill(std::begin(mydata), std::end(mydata), nullptr);
}
