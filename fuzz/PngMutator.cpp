// The PNG mutator: a file is a signature and chunks (length, type, data, CRC); the image
// rows are deflated in the IDAT chunks. Mutations act on header fields, on the inflated
// rows, and on whole chunks; the file is written back with every CRC right (but for one
// mutation in twenty) so that libpng gets past its checks.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Mutators.h"

namespace brisella_fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Chunk {
    std::string type;
    Bytes data;
};

struct Png {
    std::vector<Chunk> chunks;
    Bytes tail; // bytes after the last whole chunk
};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void set32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

bool parse(const uint8_t* data, size_t size, Png& png) {
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t at = 8;
    while (at + 12 <= size) {
        uint32_t length = be32(data + at);
        if (length > size - at - 12) break;
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(data + at + 4), 4);
        c.data.assign(data + at + 8, data + at + 8 + length);
        png.chunks.push_back(std::move(c));
        at += 12 + length;
    }
    png.tail.assign(data + at, data + size);
    return !png.chunks.empty();
}

Bytes write(const Png& png, bool breakOneCrc, std::minstd_rand& rng) {
    Bytes out(kSignature, kSignature + 8);
    size_t broken = breakOneCrc && !png.chunks.empty() ? rng() % png.chunks.size() : SIZE_MAX;
    for (size_t i = 0; i < png.chunks.size(); ++i) {
        const Chunk& c = png.chunks[i];
        put32(out, uint32_t(c.data.size()));
        size_t typeAt = out.size();
        out.insert(out.end(), c.type.begin(), c.type.end());
        out.insert(out.end(), c.data.begin(), c.data.end());
        uint32_t crc = uint32_t(crc32(0, out.data() + typeAt, uInt(4 + c.data.size())));
        put32(out, i == broken ? crc ^ (1u << (rng() % 32)) : crc);
    }
    out.insert(out.end(), png.tail.begin(), png.tail.end());
    return out;
}

Chunk* find(Png& png, const char* type) {
    for (Chunk& c : png.chunks)
        if (c.type == type) return &c;
    return nullptr;
}

// The rows of the image: every IDAT's data joined and inflated (what inflates of it).
Bytes inflateRows(const Png& png, size_t limit) {
    Bytes packed;
    for (const Chunk& c : png.chunks)
        if (c.type == "IDAT") packed.insert(packed.end(), c.data.begin(), c.data.end());
    Bytes rows;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return rows;
    z.next_in = packed.data();
    z.avail_in = uInt(packed.size());
    uint8_t buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK && rows.size() < limit) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        rows.insert(rows.end(), buf, buf + (sizeof buf - z.avail_out));
        if (z.avail_out == sizeof buf && rc == Z_OK) break; // no progress
    }
    inflateEnd(&z);
    return rows;
}

void replaceRows(Png& png, const Bytes& rows, int level, size_t pieces) {
    uLongf bound = compressBound(uLong(rows.size()));
    Bytes packed(bound);
    if (compress2(packed.data(), &bound, rows.data(), uLong(rows.size()), level) != Z_OK) return;
    packed.resize(bound);
    // The new IDATs go where the first one was.
    auto first = std::find_if(png.chunks.begin(), png.chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });
    size_t at = first == png.chunks.end() ? png.chunks.size() - (find(png, "IEND") ? 1 : 0)
                                          : size_t(first - png.chunks.begin());
    std::erase_if(png.chunks, [](const Chunk& c) { return c.type == "IDAT"; });
    at = std::min(at, png.chunks.size());
    pieces = std::max<size_t>(1, pieces);
    const size_t step = std::max<size_t>(1, (packed.size() + pieces - 1) / pieces);
    std::vector<Chunk> idats;
    for (size_t off = 0; off < packed.size(); off += step)
        idats.push_back(
            {"IDAT", Bytes(packed.begin() + long(off), packed.begin() + long(std::min(packed.size(), off + step)))});
    png.chunks.insert(png.chunks.begin() + long(at), idats.begin(), idats.end());
}

unsigned bitsPerPixel(unsigned depth, unsigned colour) {
    unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    return channels * std::max(depth, 1u);
}

// The rows' sizes (each with its filter byte) for the header's size, depth and colour
// type: one image, or the seven passes of an interlaced one.
std::vector<size_t> rowSizes(uint32_t width, uint32_t height, unsigned bpp, bool interlaced) {
    static const unsigned kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<size_t> rows;
    auto add = [&](uint64_t w, uint64_t h) {
        if (w == 0) return;
        for (uint64_t y = 0; y < h && rows.size() < (1u << 20); ++y) rows.push_back(size_t((w * bpp + 7) / 8 + 1));
    };
    if (!interlaced) {
        add(width, height);
    } else {
        for (const auto& p : kPasses)
            add(width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0,
                height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0);
    }
    return rows;
}

// Mostly the fast levels: the slow ones cost much and reach the same decoder.
int level(std::minstd_rand& rng) {
    static const int kLevels[] = {0, 1, 1, 6, 6, 9};
    return kLevels[rng() % 6];
}

uint32_t pick(std::minstd_rand& rng, std::initializer_list<uint32_t> values) {
    if (rng() % 8 == 0) return uint32_t(rng());
    return *(values.begin() + rng() % values.size());
}

Bytes randomBytes(std::minstd_rand& rng, size_t n) {
    Bytes b(n);
    for (auto& x : b) x = uint8_t(rng());
    return b;
}

// Rows that fit the header exactly, each with a filter byte (now and then one out of range).
// Noise does not pack, so it stops where its file would outgrow maxSize; even rows pack
// about a thousand to one and may go on further.
Bytes freshRows(const Png& png, size_t maxSize, std::minstd_rand& rng) {
    const Chunk* ihdr = nullptr;
    for (const Chunk& c : png.chunks)
        if (c.type == "IHDR" && c.data.size() >= 13) ihdr = &c;
    if (!ihdr) return randomBytes(rng, rng() % 256);
    uint32_t w = std::min<uint32_t>(be32(ihdr->data.data()), 1u << 16),
             h = std::min<uint32_t>(be32(ihdr->data.data() + 4), 1u << 16);
    Bytes rows;
    const int style = int(rng() % 3); // zeros, noise, or a gradient
    const size_t limit = style == 1 ? maxSize : std::min<size_t>(maxSize * 256, 1u << 20);
    for (size_t row : rowSizes(w, h, bitsPerPixel(ihdr->data[8], ihdr->data[9]), ihdr->data[12] == 1)) {
        if (rows.size() + row > limit) break; // the rest is left missing
        rows.push_back(uint8_t(rng() % 5));
        for (size_t i = 1; i < row; ++i)
            rows.push_back(style == 0 ? 0 : style == 1 ? uint8_t(rng()) : uint8_t((rows.size() * 7) & 0xff));
    }
    if (!rows.empty() && rng() % 16 == 0) rows[rng() % rows.size()] = uint8_t(5 + rng() % 251); // a bad filter, perhaps
    if (!rows.empty() && rng() % 16 == 0) rows.resize(rng() % rows.size());                     // short by a little
    return rows;
}

void mutateHeader(Png& png, size_t maxSize, std::minstd_rand& rng) {
    Chunk* ihdr = find(png, "IHDR");
    if (!ihdr) {
        png.chunks.insert(png.chunks.begin(), {"IHDR", Bytes(13, 0)});
        ihdr = &png.chunks.front();
    }
    if (ihdr->data.size() < 13) ihdr->data.resize(13);
    uint8_t* d = ihdr->data.data();
    switch (rng() % 6) {
    case 0:
        set32(d, pick(rng, {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 255, 256, 1023, 8191, 8192, 8193, 65535}));
        break;
    case 1: set32(d + 4, pick(rng, {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 255, 256, 1023, 8191, 8192, 8193})); break;
    case 2: d[8] = uint8_t(pick(rng, {1, 2, 4, 8, 16, 0, 3, 32})); break;
    case 3: d[9] = uint8_t(pick(rng, {0, 2, 3, 4, 6, 1, 5, 7})); break;
    case 4: d[12] = uint8_t(pick(rng, {0, 1, 2})); break;
    default: d[10 + rng() % 2] = uint8_t(pick(rng, {0, 1})); break;
    }
    // Most of the time the rows follow the new header, so the picture decodes.
    if (rng() % 4 != 0) replaceRows(png, freshRows(png, maxSize, rng), level(rng), 1 + rng() % 3);
}

Chunk extraChunk(std::minstd_rand& rng) {
    static const char* kTypes[] = {"PLTE", "tRNS", "gAMA", "sBIT", "bKGD", "cHRM", "sRGB", "iCCP", "tEXt", "zTXt",
                                   "iTXt", "pHYs", "tIME", "hIST", "sPLT", "IEND", "IDAT", "fuZz", "FUZZ"};
    Chunk c{kTypes[rng() % (sizeof kTypes / sizeof *kTypes)], {}};
    size_t n;
    if (c.type == "PLTE") n = 3 * (rng() % 258) + (rng() % 8 == 0 ? rng() % 3 : 0);
    else if (c.type == "gAMA") n = 4;
    else if (c.type == "cHRM") n = 32;
    else if (c.type == "sRGB") n = 1;
    else if (c.type == "tIME") n = 7;
    else if (c.type == "pHYs") n = 9;
    else n = rng() % 300;
    if (rng() % 6 == 0) n = rng() % 64;
    c.data = randomBytes(rng, n);
    if (c.type == "iCCP" || c.type == "zTXt") { // a name, a method byte, then deflated data
        Bytes text = randomBytes(rng, rng() % 200);
        uLongf bound = compressBound(uLong(text.size()));
        Bytes packed(bound);
        compress2(packed.data(), &bound, text.data(), uLong(text.size()), 6);
        packed.resize(bound);
        c.data = {'f', 'u', 'z', 'z', 0, 0};
        c.data.insert(c.data.end(), packed.begin(), packed.end());
    }
    return c;
}

// A small valid picture to start from when the input is no PNG at all.
Png freshPng(size_t maxSize, std::minstd_rand& rng) {
    Png png;
    Bytes ihdr;
    put32(ihdr, 1 + rng() % 33);
    put32(ihdr, 1 + rng() % 33);
    static const uint8_t kModes[][2] = {{8, 6}, {8, 2}, {8, 0}, {8, 4}, {16, 6},
                                        {1, 0}, {4, 3}, {8, 3}, {2, 0}, {16, 2}};
    const auto& mode = kModes[rng() % (sizeof kModes / sizeof *kModes)];
    ihdr.insert(ihdr.end(), {mode[0], mode[1], 0, 0, uint8_t(rng() % 4 == 0)});
    png.chunks.push_back({"IHDR", ihdr});
    if (mode[1] == 3) png.chunks.push_back({"PLTE", randomBytes(rng, 3 * (1 + rng() % 16))});
    png.chunks.push_back({"IEND", {}});
    replaceRows(png, freshRows(png, maxSize, rng), 6, 1);
    return png;
}

} // namespace

size_t mutatePng(uint8_t* data, size_t size, size_t maxSize, unsigned seed, RawMutate raw) {
    std::minstd_rand rng(seed ? seed : 1);
    Png png;
    if (!parse(data, size, png)) {
        if (rng() % 4 != 0) return raw(data, size, maxSize);
        png = freshPng(maxSize, rng);
    } else {
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2: mutateHeader(png, maxSize, rng); break;
        case 3:
        case 4: { // the rows themselves, byte by byte, then deflated again
            Bytes rows = inflateRows(png, maxSize * 64);
            size_t n = rows.size();
            rows.resize(std::max<size_t>(n * 2, 64));
            n = raw(rows.data(), n, rows.size());
            rows.resize(n);
            replaceRows(png, rows, level(rng), 1 + rng() % 4);
            break;
        }
        case 5: { // one chunk's contents
            Chunk& c = png.chunks[rng() % png.chunks.size()];
            size_t n = c.data.size();
            c.data.resize(n * 2 + 16);
            c.data.resize(raw(c.data.data(), n, c.data.size()));
            break;
        }
        case 6: png.chunks.insert(png.chunks.begin() + long(rng() % (png.chunks.size() + 1)), extraChunk(rng)); break;
        case 7:
            if (png.chunks.size() > 1) png.chunks.erase(png.chunks.begin() + long(rng() % png.chunks.size()));
            break;
        case 8: { // two chunks change places, or one comes twice
            size_t a = rng() % png.chunks.size(), b = rng() % png.chunks.size();
            if (rng() % 2) std::swap(png.chunks[a], png.chunks[b]);
            else png.chunks.insert(png.chunks.begin() + long(b), png.chunks[a]);
            break;
        }
        default: replaceRows(png, freshRows(png, maxSize, rng), level(rng), 1 + rng() % 3); break;
        }
    }
    Bytes out = write(png, rng() % 20 == 0, rng);
    if (rng() % 16 == 0 && out.size() > 8) out.resize(8 + rng() % (out.size() - 8)); // cut short
    if (out.size() > maxSize) return raw(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace brisella_fuzz
