#include "FuzzTargets.h"

#include <cstring>

#include "engine/render/Image.h"

namespace brisella_fuzz {

// The bytes as a picture; one that loads is written as PNG again and must read back the
// same, pixel for pixel.
bool png(const uint8_t* data, size_t size) {
    auto image = engine::Image::loadFromPngData(data, size, "fuzz.png");
    if (!image) return false;
    const int w = image->getWidth(), h = image->getHeight();
    if (w <= 0 || h <= 0 || w > engine::Image::kMaxSide || h > engine::Image::kMaxSide)
        fail("png", "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " was accepted");
    if (image->getDataLength() != size_t(w) * size_t(h) * 4) fail("png", "pixel buffer of the wrong size");
    // Large pictures are not worth the time of writing them again.
    if (size_t(w) * size_t(h) > 512 * 512) return true;
    std::vector<uint8_t> again = image->encodePng(true);
    if (again.empty()) fail("png", "a picture that was read cannot be written");
    auto back = engine::Image::loadFromPngData(again.data(), again.size(), "fuzz-again.png");
    if (!back || back->getWidth() != w || back->getHeight() != h ||
        std::memcmp(back->getData(), image->getData(), image->getDataLength()) != 0)
        fail("png", "a picture written again does not read back the same");
    return true;
}

} // namespace brisella_fuzz
