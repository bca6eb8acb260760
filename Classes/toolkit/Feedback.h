// The small reactions a child's touch gets: one-shot sounds, pulses, wobbles and eased
// moves on a node, and a particle burst. Each call starts its sound or actions and
// returns at once; the only thing left behind is the tags below on the actions.
//
// Tags: other scenes stop or look up these actions by them.
//   555   the pulse inside TapEffect (under its easing, so not a top-level action)
//   5555  the eased move of MoveToPositionEffect and ToolBackToPositionEffect
//   5556  the pulses of ScaleInOutEffect and ScaleInOutEffectOnce
// Pulses that use the design scale s = (POSX + POSY) / 2 end at s, whatever the node's
// scale was before.
#pragma once

#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
class ParticleSystemQuad;
} // namespace engine

constexpr int kTapEffectTag = 555;
constexpr int kMoveEffectTag = 5555;
constexpr int kScaleInOutTag = 5556;

// ---- Sounds: one effect each, not looped, at pitch 1, pan 0, gain 1. The voice switch
// acts through the effects volume, so none of them looks at it ----
// Any file so; the effect's id, 0 when nothing plays.
unsigned playEffect(const std::string& file);
void TapSound();        // "Other button.mp3"
void TapButtonSound();  // "Tap button.mp3"
void PopupOpenSound();  // "window pop up open.mp3"
void PopupCloseSound(); // "window pop up close.mp3"
void PutSound();        // "put sound.mp3"
void ToolEntrySound();  // "tool entry.mp3"
// One of "Sparkle 2.mp3" to "Sparkle 5.mp3", each with the same chance.
void PlaySparkle();

// ---- Node effects (seconds) ----
// Up to 1.1 s and back to s in 0.4 s, with a back-out easing over the whole.
void TapEffect(engine::Node* node);
// A 1 s pulse to 1.1 s and back, for ever.
void ScaleInOutEffect(engine::Node* node);
// The same pulse once, in 0.4 s.
void ScaleInOutEffectOnce(engine::Node* node);
// After delay, pulses around the node's own scale (+0.1) for ever; does nothing while the
// node runs one of the two pulses above.
void ScaleInOutEffect(engine::Node* node, float delay);
// Squash and stretch, 0.6 s a time, ending at the starting scale.
void JellyEffect_three(engine::Node* node, unsigned times);
// After delay, a 1 s back-out move to position.
void MoveToPositionEffect(engine::Node* node, const engine::Vec2& position, float delay);
// After delay the tool glides back to position in 1 s and jumps off-screen; at that
// moment the object it stands for is shown again.
void ToolBackToPositionEffect(engine::Node* tool, engine::Node* object, const engine::Vec2& position, float delay);

// A particle system from the file at position, added at z. stopAtOnce: no new particles,
// the ones alive run out. Null (with the loader's log line) when the file cannot be read.
engine::ParticleSystemQuad* AddParticle(engine::Node* parent, const std::string& plistFile,
                                        const engine::Vec2& position, bool stopAtOnce, bool autoRemove, int z);
