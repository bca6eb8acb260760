// Questions and small changes for a skeleton character: what plays, how long an
// animation lasts, showing and hiding slots, a random "tap" animation, and dumps to the log.
#pragma once

#include <string>

namespace engine {
class SkeletonNode;
}

// Whether track 0 plays the animation of that exact name.
bool CompareRunningAnimation(engine::SkeletonNode* node, const std::string& name);
// Seconds; 0 when the skeleton has no animation of that exact name.
float GetAnimationDuration(engine::SkeletonNode* node, const std::string& name);
void HideSlot(engine::SkeletonNode* node, const std::string& name);
void ShowSlot(engine::SkeletonNode* node, const std::string& name);
void HideSlotSubStr(engine::SkeletonNode* node, const std::string& part);
void ShowSlotSubStr(engine::SkeletonNode* node, const std::string& part);
// The name of a random animation whose name holds "tap" in any case, or "NOTFOUND";
// the pick's number in the list becomes the node's user data.
std::string GetRandomTapAnimation(engine::SkeletonNode* node);
void PrintAllAnimation(engine::SkeletonNode* node);
void PrintAllSlots(engine::SkeletonNode* node);
void PrintAllBones(engine::SkeletonNode* node);
void PrintAllBonesPosition(engine::SkeletonNode* node);
