#include "FuzzTargets.h"

#include "engine/render/Image.h"

namespace brisella_fuzz {

bool png(const uint8_t* data, size_t size) {
    auto image = engine::Image::loadFromPngData(data, size, "fuzz.png");
    if (!image) return false;
    const int w = image->getWidth(), h = image->getHeight();
    if (w <= 0 || h <= 0 || w > engine::Image::kMaxSide || h > engine::Image::kMaxSide)
        fail("png", "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " was accepted");
    if (image->getDataLength() != size_t(w) * size_t(h) * 4) fail("png", "pixel buffer of the wrong size");
    // Every pixel is there to be read.
    unsigned sum = 0;
    for (size_t i = 0; i < image->getDataLength(); ++i) sum += image->getData()[i];
    return sum != 1; // keeps the read
}

} // namespace brisella_fuzz
