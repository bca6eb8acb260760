// The game's process-wide state, shared by the scenes. Touched on the engine thread only.
#pragma once

#include <vector>

namespace engine {
class Dictionary;
class Node;
class SkeletonData;
} // namespace engine

class ParticleSetup;

extern int LanguageID;                     // current language index; 13 is English
extern int music;                          // background music on (1) or off (0)
extern int effects;                        // voices and sound effects on (1) or off (0)
extern bool isIphone5;                     // tall-screen layout flag
extern int I5_Width;                       // horizontal layout offset in design units
extern int I5_Height;                      // vertical layout offset in design units
extern engine::Dictionary* towerPositions; // the strings table, retained while set
extern float ScalePixels;                  // view-scale percentage from the Java side
extern bool isMultiLanguagePopupOpen;      // the language popup is over the main screen
extern engine::Node* MultiLanguage;        // that popup's node (not owned)
extern bool isMainScreen;                  // the main screen is showing
extern int RandomCharacter[6];             // entries 1..3: the order of the girls
extern ParticleSetup* ParticleObj;         // the main screen's particle layer (not owned)
extern engine::Node* particle[50];         // the decoration level's particle nodes (not owned)
extern std::vector<int> viewData;          // interstitial pacing history
extern engine::SkeletonData* mydata[200];  // the skeleton data cache's slots

// Every global back to its value before launch. Releases the strings table that
// towerPositions holds (launch retains it); the other pointers are not owned and are
// only cleared. For tests.
void resetGlobalsForTests();
