// Pictures in memory: 8-bit RGBA rows, top row first, loaded from and saved to PNG.
//
// Loading never trusts a file: a missing, truncated or malformed file, or one whose header
// claims a size beyond kMaxSide or beyond what its bytes can hold, gives null and one log
// line naming the file. Nothing is allocated from a header's claim before it is checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Image {
public:
    // The largest width or height accepted from a file.
    static constexpr int kMaxSide = 8192;

    // A picture of the given size, every pixel transparent black.
    Image(int width, int height);

    // ---- Loading: null with one log line on any fault ----
    // Through FileUtils (search paths, then the writable directory).
    static std::unique_ptr<Image> loadFromFile(const std::string& filename);
    // A PNG already in memory; name is used only in the log line.
    static std::unique_ptr<Image> loadFromPngData(const uint8_t* data, size_t size, const std::string& name);

    // ---- Saving: false with one log line on failure ----
    // PNG bytes, RGBA or RGB (alpha dropped).
    std::vector<uint8_t> encodePng(bool withAlpha) const;
    // To a path of this machine (used by tools and tests).
    bool saveToPath(const std::string& path, bool withAlpha) const;
    // To a plain file name in the writable directory, written atomically.
    bool saveToFile(const std::string& name, bool withAlpha) const;

    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // width * height * 4 bytes, rows top first.
    uint8_t* getData() { return _pixels.data(); }
    const uint8_t* getData() const { return _pixels.data(); }
    size_t getDataLength() const { return _pixels.size(); }

    // Pixel access with (0, 0) the top-left corner; out-of-range reads give transparent black.
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    };
    Pixel pixelAt(int x, int y) const;
    void setPixel(int x, int y, Pixel p);
    void fill(Pixel p);

    // Multiplies colour by alpha in place (what textures are drawn with).
    void premultiplyAlpha();
    bool isPremultiplied() const { return _premultiplied; }
    void setPremultiplied(bool on) { _premultiplied = on; }
    // Mirrors the rows (GL reads back bottom row first).
    void flipVertically();

private:
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    std::vector<uint8_t> _pixels;
};

} // namespace engine
