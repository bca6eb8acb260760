/*
 * Times a child's silence to decide when a prompt is due, pulses a node by scaling it, and keeps a
 * process-wide list of what was done. The owner calls start() once, then advance() each frame;
 * when that returns true and a prompt is really given, it calls prompted() to set the next wait.
 * touched() cuts in at any moment and resets the wait but not the time since progress.
 */
#include "room/HelpingHand.h"

#include <limits>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Action.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonNode.h"

using namespace engine;

namespace {
std::vector<HelpingHand::Record> gHistory;
uint64_t gHistoryCount = 0;

// What a node shows, for the record: its picture's file, or a skeleton's.
std::string pictureOf(const Node* node) {
    // A null node fails both casts and so ends as an empty string.
    if (auto* skeleton = dynamic_cast<const SkeletonNode*>(node)) return skeleton->getJsonFile();
    auto* sprite = dynamic_cast<const Sprite*>(node);
    if (!sprite || !sprite->getTexture()) return "";
    return FileUtils::getInstance().nameInSearchPaths(
        Director::getInstance()->getTextureCache()->getKeyForTexture(sprite->getTexture()));
}
} // namespace

const std::vector<HelpingHand::Record>& HelpingHand::history() { return gHistory; }
uint64_t HelpingHand::historyCount() { return gHistoryCount; }

void HelpingHand::record(const std::string& scene, const std::string& kind, const std::string& voice,
                         const Node* node) {
    Record r{Director::getInstance()->getTotalFrames(), scene, kind, voice, pictureOf(node)};
    logWithTag(LogPriority::Debug, "HelpingHand", "%s in %s: \"%s\"%s%s", kind.c_str(), scene.c_str(), voice.c_str(),
               r.node.empty() ? "" : ", pulsing ", r.node.c_str());
    // Dropping the oldest entry first holds the list at 100, while the total keeps counting: after
    // 130 records it holds 31 to 130.
    if (gHistory.size() == kHistoryKept) gHistory.erase(gHistory.begin());
    gHistory.push_back(std::move(r));
    ++gHistoryCount;
}

void HelpingHand::clearHistory() {
    gHistory.clear();
    gHistoryCount = 0;
}

void HelpingHand::start() {
    _on = true;
    _quiet = _sinceProgress = 0.f;
    _spell = _nextAt = kQuietSpell;
    _prompts = 0;
}

void HelpingHand::touched() {
    _quiet = 0.f;
    _spell = _nextAt = kQuietSpell;
    _prompts = 0;
    if (!_pulsing) return;
    // Only a pulse still running is undone: once it is over the node is back by itself,
    // and the level may have changed its scale since.
    if (_pulsing->getActionByTag(kPulseTag)) {
        // The action has to stop before the scale is restored, or its next step would overwrite
        // it.
        _pulsing->stopAllActionsByTag(kPulseTag);
        _pulsing->setScale(_pulseFromX, _pulseFromY);
    }
    _pulsing = nullptr;
}

bool HelpingHand::advance(float dt) {
    if (!_on) return false;
    _quiet += dt;
    _sinceProgress += dt;
    return _quiet >= _nextAt;
}

void HelpingHand::prompted() {
    ++_prompts;
    _spell *= 2.f;
    // The wait runs from when the prompt was given, not from when it fell due: a first prompt held
    // back until 15 s puts the next at 15 + 24 = 39 s. Infinity is never reached, so after the
    // third only touched() or start() brings prompts back.
    _nextAt = _prompts >= kMaxPrompts ? std::numeric_limits<float>::infinity() : _quiet + _spell;
}

void HelpingHand::pulse(Node* node) {
    if (!node) return;
    _pulsing = node;
    _pulseFromX = node->getScaleX();
    _pulseFromY = node->getScaleY();
    // Multiplying each axis keeps a narrowed or flipped node's proportions: 0.85 by 1 peaks at
    // 0.952 by 1.12. The whole pulse takes 3 × 2 × 0.45 = 2.7 s.
    auto* beat = Sequence::create(ScaleTo::create(kPulseHalf, _pulseFromX * kPulseGrowth, _pulseFromY * kPulseGrowth),
                                  ScaleTo::create(kPulseHalf, _pulseFromX, _pulseFromY));
    Action* pulse = Repeat::create(beat, kPulseTimes);
    pulse->setTag(kPulseTag);
    node->runAction(pulse);
}
