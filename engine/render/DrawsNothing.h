// What a quad leaves exactly as it was, so that sprites and colour layers do not queue it:
// one that covers no area (scaled to nothing), and one whose colour is fully transparent
// under a blend pair that adds nothing and keeps the destination. A pair that changes
// pixels even at alpha 0 (destination factor ZERO or SRC_ALPHA: erasing, or no blending)
// is drawn as given.
#pragma once

#include <GLES2/gl2.h>

#include "engine/base/Types.h"

namespace engine {

// The pair keeps the destination whole where the source alpha is 0: its factor is ONE or
// ONE_MINUS_SRC_ALPHA.
inline bool keepsDestinationAtZeroAlpha(const BlendFunc& b) {
    return b.dst == GL_ONE || b.dst == GL_ONE_MINUS_SRC_ALPHA;
}

// A w x h rectangle of the node's space under world has no area.
inline bool coversNoArea(float w, float h, const AffineTransform& world) {
    return w == 0.f || h == 0.f || world.a * world.d - world.b * world.c == 0.f;
}

// The vertex colour c (as queued) with the pair b leaves every pixel as it was: the
// fragment is c times the texel, so with alpha 0 the source term is nothing when its factor
// takes the source alpha or the colour is black too, and the destination is kept whole.
inline bool leavesPixelsAlone(const Color4B& c, const BlendFunc& b) {
    if (c.a != 0) return false;
    bool noSource = b.src == GL_ZERO || b.src == GL_SRC_ALPHA || (c.r == 0 && c.g == 0 && c.b == 0);
    return noSource && keepsDestinationAtZeroAlpha(b);
}

} // namespace engine
