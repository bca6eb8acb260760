// A loading screen laid over a parent: a background, a spinning indicator and the game's
// title in the player's language, above everything else the parent holds.
#pragma once

namespace engine {
class Node;
}

constexpr int kLoadingBackgroundTag = 7777;
constexpr int kLoadingSpinnerTag = 7778;
constexpr int kLoadingTitleTag = 7779;

// The title picture for a language index; null for a language without one.
const char* loadingTitleFor(int languageId);

// Adds a set of the three nodes each time it is called (the same tags again).
void AddLoadingScreen(engine::Node* parent);
// Removes one node of each tag, if there is one.
void RemoveLoadingScreen(engine::Node* parent);
