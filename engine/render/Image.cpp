/*
 * Reads, edits and writes RGBA pictures, with libpng's simplified API doing the PNG work. A file's
 * bytes pass a header check first, and only then does libpng see them and a pixel buffer get
 * allocated. Both ways of saving go through one encoder that reports failure as an empty result.
 * Pixel access and the in-place operations work on the same tightly packed buffer, four bytes to a
 * pixel with no padding between rows.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// PNG stores its integers with the highest byte first, so they are put together by hand, whatever
// the machine's own byte order.
uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Checks the signature and the IHDR chunk before libpng allocates anything: the size must
// be sane and the compressed data must be able to hold it (deflate packs at most about
// 1032 bytes into one).
bool checkHeader(const uint8_t* data, size_t size, std::string& why) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        why = "not a PNG file";
        return false;
    }
    // 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. The fixed offsets read below rely on this test.
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0 || readBigEndian32(data + 8) != 13) {
        why = "truncated or malformed PNG header";
        return false;
    }
    uint32_t w = readBigEndian32(data + 16), h = readBigEndian32(data + 20);
    unsigned depth = data[24], colourType = data[25];
    if (w == 0 || h == 0 || w > uint32_t(Image::kMaxSide) || h > uint32_t(Image::kMaxSide)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "unsupported size %u x %u", w, h);
        why = buf;
        return false;
    }
    // Colour types 2, 4 and 6 are RGB, grey with alpha, and RGBA. Grey and palette pictures have
    // one value per pixel.
    unsigned channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Bits are rounded up to whole bytes, and one byte is added for the filter type that starts
    // each PNG row. Ten RGBA pixels at depth 8 take (320 + 7) / 8 + 1 = 41 bytes.
    uint64_t rowBytes = (uint64_t(w) * channels * std::max(depth, 1u) + 7) / 8 + 1;
    uint64_t rawBytes = rowBytes * h;
    // The factor lies a little above deflate's limit and 4096 bytes are allowed on top, so real
    // files with very even pictures still pass. An 8192 x 8192 RGBA header at depth 8 claims
    // 268443648 bytes and is refused below about 244000 bytes of file.
    if (rawBytes > uint64_t(size) * 1100 + 4096) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "truncated (%u x %u in %zu bytes)", w, h, size);
        why = buf;
        return false;
    }
    return true;
}

} // namespace

// Negative sides count as 0 and give an empty picture. The buffer is sized from the two members,
// so they must stay declared before _pixels.
Image::Image(int width, int height)
    : _width(std::max(width, 0)), _height(std::max(height, 0)), _pixels(size_t(_width) * _height * 4, 0) {}

std::unique_ptr<Image> Image::loadFromFile(const std::string& filename) {
    auto data = FileUtils::getInstance().getDataFromFile(filename);
    if (!data) {
        logError("Image: cannot load \"%s\": file not found", filename.c_str());
        return nullptr;
    }
    return loadFromPngData(data->data(), data->size(), filename);
}

std::unique_ptr<Image> Image::loadFromPngData(const uint8_t* data, size_t size, const std::string& name) {
    std::string why;
    // Null data never reaches the header check, which is why the reason can still be empty here.
    if (!data || !checkHeader(data, size, why)) {
        if (why.empty()) why = "no data";
        logError("Image: cannot load \"%s\": %s", name.c_str(), why.c_str());
        return nullptr;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, size)) {
        logError("Image: cannot load \"%s\": %s", name.c_str(), img.message);
        png_image_free(&img);
        return nullptr;
    }
    // Set after the header is read, this asks libpng to convert whatever the file holds to 8-bit
    // RGBA, four bytes a pixel, as the buffer expects.
    img.format = PNG_FORMAT_RGBA;
    auto out = std::make_unique<Image>(int(img.width), int(img.height));
    if (!png_image_finish_read(&img, nullptr, out->_pixels.data(), 0, nullptr)) {
        logError("Image: cannot load \"%s\": %s", name.c_str(), img.message);
        png_image_free(&img);
        return nullptr;
    }
    png_image_free(&img);
    return out;
}

// Calls libpng twice: once without a buffer to learn the size, then again to write. An empty
// vector means failure, and a picture without area is refused before libpng is asked.
std::vector<uint8_t> Image::encodePng(bool withAlpha) const {
    std::vector<uint8_t> rgb;
    const uint8_t* src = _pixels.data();
    if (!withAlpha) {
        rgb.resize(size_t(_width) * _height * 3);
        for (size_t i = 0, n = size_t(_width) * _height; i < n; ++i) std::memcpy(&rgb[i * 3], &src[i * 4], 3);
        src = rgb.data();
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(_width);
    img.height = png_uint_32(_height);
    img.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t bytes = 0;
    if (_width <= 0 || _height <= 0 || !png_image_write_to_memory(&img, nullptr, &bytes, 0, src, 0, nullptr)) {
        png_image_free(&img);
        return {};
    }
    std::vector<uint8_t> out(bytes);
    if (!png_image_write_to_memory(&img, out.data(), &bytes, 0, src, 0, nullptr)) out.clear();
    else out.resize(bytes);
    png_image_free(&img);
    return out;
}

bool Image::saveToPath(const std::string& path, bool withAlpha) const {
    std::vector<uint8_t> png = encodePng(withAlpha);
    // The file is opened only once there are bytes to write, so a failed encode leaves an existing
    // file as it was.
    FILE* f = png.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only at the close, so a failing close counts as a failed
    // save.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) logError("Image: cannot save \"%s\"", path.c_str());
    return ok;
}

bool Image::saveToFile(const std::string& name, bool withAlpha) const {
    std::vector<uint8_t> png = encodePng(withAlpha);
    // A refused or failed write has its line from the file layer already.
    if (png.empty()) {
        logError("Image: cannot save \"%s\": the picture cannot be encoded", name.c_str());
        return false;
    }
    return FileUtils::getInstance().writeFileAtomically(name, png.data(), png.size());
}

Image::Pixel Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    // In a picture 10 pixels wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &_pixels[(size_t(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Pixel px) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_pixels[(size_t(y) * _width + x) * 4];
    p[0] = px.r, p[1] = px.g, p[2] = px.b, p[3] = px.a;
}

void Image::fill(Pixel px) {
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        _pixels[i] = px.r, _pixels[i + 1] = px.g, _pixels[i + 2] = px.b, _pixels[i + 3] = px.a;
    }
}

// The flag makes a second call do nothing; multiplying twice would darken every half-transparent
// pixel.
void Image::premultiplyAlpha() {
    if (_premultiplied) return;
    for (size_t i = 0; i < _pixels.size(); i += 4) {
        unsigned a = _pixels[i + 3];
        // Adding 127 rounds to the nearest value instead of down: colour 3 at alpha 128 is 384 /
        // 255, about 1.5, and becomes 511 / 255 = 2. At alpha 255 the colour stays exactly as it
        // was.
        for (int c = 0; c < 3; ++c) _pixels[i + c] = uint8_t((_pixels[i + c] * a + 127) / 255);
    }
    _premultiplied = true;
}

void Image::flipVertically() {
    size_t row = size_t(_width) * 4;
    std::vector<uint8_t> tmp(row);
    // Rows are swapped in pairs from the outside in. With 5 rows, 0 changes with 4 and 1 with 3,
    // and the middle one stays.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = &_pixels[size_t(y) * row];
        uint8_t* b = &_pixels[size_t(_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

} // namespace engine
