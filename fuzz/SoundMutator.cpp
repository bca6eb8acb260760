// The sound mutator. A WAV file is "RIFF", a size, "WAVE" and chunks (4-byte id, 4-byte
// little-endian size, data padded to even): mutations change the format fields, the size
// the data chunk claims, the samples, and whole chunks, and write the sizes back right
// unless the mutation is about a size. An MP3 is frames behind 0xFFE sync words: their
// header bytes (bit rate, sample rate, layer) and an ID3 tag in front are changed.
#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Mutators.h"

namespace brisella_fuzz {

namespace {

using Bytes = std::vector<uint8_t>;

struct Chunk {
    std::string id;
    Bytes data;
    std::optional<uint32_t> claimed; // a size written instead of the real one
};

struct Wave {
    std::vector<Chunk> chunks;
    std::optional<uint32_t> riffSize;
    Bytes tail;
};

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void set16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void set32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t pick(std::minstd_rand& rng, std::initializer_list<uint32_t> values) {
    if (rng() % 8 == 0) return uint32_t(rng());
    return *(values.begin() + rng() % values.size());
}

bool parse(const uint8_t* data, size_t size, Wave& wave) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    size_t at = 12;
    while (at + 8 <= size) {
        uint32_t n = le32(data + at + 4);
        Chunk c{std::string(reinterpret_cast<const char*>(data + at), 4), {}, {}};
        size_t have = std::min<size_t>(n, size - at - 8);
        c.data.assign(data + at + 8, data + at + 8 + have);
        if (have < n) c.claimed = n; // cut short: keep it so
        wave.chunks.push_back(std::move(c));
        at += 8 + have + (n & 1);
        if (have < n) break;
    }
    if (at < size) wave.tail.assign(data + at, data + size);
    return true;
}

Bytes write(const Wave& wave) {
    Bytes body;
    for (const Chunk& c : wave.chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        put32(body, c.claimed ? *c.claimed : uint32_t(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() & 1) body.push_back(0);
    }
    body.insert(body.end(), wave.tail.begin(), wave.tail.end());
    Bytes out = {'R', 'I', 'F', 'F'};
    put32(out, wave.riffSize ? *wave.riffSize : uint32_t(body.size() + 4));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Chunk* find(Wave& wave, const char* id) {
    for (Chunk& c : wave.chunks)
        if (c.id == id) return &c;
    return nullptr;
}

Bytes randomBytes(std::minstd_rand& rng, size_t n) {
    Bytes b(n);
    for (auto& x : b) x = uint8_t(rng());
    return b;
}

// fmt: tag, channels, rate, byte rate, block align, bits (then, for some, an extension).
void mutateFormat(Wave& wave, std::minstd_rand& rng) {
    Chunk* fmt = find(wave, "fmt ");
    if (!fmt) {
        wave.chunks.insert(wave.chunks.begin(), {"fmt ", Bytes(16, 0), {}});
        fmt = &wave.chunks.front();
        set16(fmt->data.data(), 1);
    }
    if (fmt->data.size() < 16) fmt->data.resize(16);
    uint8_t* d = fmt->data.data();
    switch (rng() % 7) {
    case 0: set16(d, pick(rng, {1, 3, 6, 7, 2, 0x11, 0x31, 0x55, 0xfffe, 0})); break;
    case 1: set16(d + 2, pick(rng, {1, 2, 0, 3, 6, 8, 255, 65535})); break;
    case 2: set32(d + 4, pick(rng, {8000, 11025, 22050, 44100, 48000, 96000, 0, 1, 0x7fffffff, 0xffffffff})); break;
    case 3: set16(d + 14, pick(rng, {8, 16, 24, 32, 64, 0, 4, 12, 1})); break;
    case 4: // an extensible header: cbSize, valid bits, channel mask, sub-format GUID
        fmt->data.resize(40);
        d = fmt->data.data();
        set16(d, 0xfffe);
        set16(d + 16, pick(rng, {22, 0, 10, 40}));
        set16(d + 18, pick(rng, {16, 24, 8, 0, 32}));
        set32(d + 20, pick(rng, {3, 4, 0, 0x3f}));
        set16(d + 24, pick(rng, {1, 3, 6, 7}));
        std::memcpy(d + 26, "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
        break;
    case 5: fmt->data.resize(pick(rng, {14, 16, 18, 20, 40, 50, 2}) % 256); break;
    default: break;
    }
    // Usually the derived fields follow, so that the file still decodes.
    d = fmt->data.data();
    if (fmt->data.size() >= 16 && rng() % 4 != 0) {
        unsigned channels = d[2] | (d[3] << 8), bits = d[14] | (d[15] << 8);
        uint32_t rate = le32(d + 4);
        uint32_t align = channels * ((bits + 7) / 8);
        set16(d + 12, align);
        set32(d + 8, uint32_t(uint64_t(rate) * align));
    }
}

void mutateData(Wave& wave, std::minstd_rand& rng, RawMutate raw) {
    Chunk* data = find(wave, "data");
    if (!data) {
        wave.chunks.push_back({"data", randomBytes(rng, rng() % 2048), {}});
        return;
    }
    const uint32_t have = uint32_t(data->data.size());
    switch (rng() % 5) {
    case 0: // what the header claims against what is there: the cut-short file
        data->claimed = pick(rng, {have * 2, have + 1, have / 2, 0, 0xffffffffu, have + 4096, have * 100});
        break;
    case 1: data->data.resize(rng() % (have + 1)); break;
    case 2: data->data = randomBytes(rng, pick(rng, {0, 1, 2, 3, 4, 512, 4096, 40000}) % 65536); break;
    default: {
        size_t n = data->data.size();
        data->data.resize(n * 2 + 16);
        data->data.resize(raw(data->data.data(), n, data->data.size()));
        break;
    }
    }
}

void mutateChunks(Wave& wave, std::minstd_rand& rng, RawMutate raw) {
    static const char* kIds[] = {"LIST", "fact", "cue ", "smpl", "JUNK", "PAD ", "bext", "data", "fmt ", "iXML"};
    switch (wave.chunks.empty() ? 0 : rng() % 5) {
    case 0: {
        Chunk c{
            kIds[rng() % (sizeof kIds / sizeof *kIds)], randomBytes(rng, pick(rng, {0, 1, 4, 7, 12, 100}) % 512), {}};
        wave.chunks.insert(wave.chunks.begin() + long(rng() % (wave.chunks.size() + 1)), std::move(c));
        break;
    }
    case 1: wave.chunks.erase(wave.chunks.begin() + long(rng() % wave.chunks.size())); break;
    case 2: std::swap(wave.chunks[rng() % wave.chunks.size()], wave.chunks[rng() % wave.chunks.size()]); break;
    case 3: wave.riffSize = pick(rng, {0, 4, 0xffffffffu, 36}); break;
    default: {
        Chunk& c = wave.chunks[rng() % wave.chunks.size()];
        size_t n = c.data.size();
        c.data.resize(n * 2 + 16);
        c.data.resize(raw(c.data.data(), n, c.data.size()));
        break;
    }
    }
}

// A short PCM file to start from when the input is no sound at all.
Wave freshWave(std::minstd_rand& rng) {
    Wave wave;
    Bytes fmt(16, 0);
    unsigned channels = 1 + rng() % 2, bits = rng() % 2 ? 16 : 8;
    uint32_t rate = rng() % 2 ? 8000 : 44100;
    set16(fmt.data(), 1);
    set16(fmt.data() + 2, channels);
    set32(fmt.data() + 4, rate);
    set32(fmt.data() + 8, rate * channels * bits / 8);
    set16(fmt.data() + 12, channels * bits / 8);
    set16(fmt.data() + 14, bits);
    wave.chunks.push_back({"fmt ", fmt, {}});
    wave.chunks.push_back({"data", randomBytes(rng, (rng() % 800) * channels * bits / 8), {}});
    return wave;
}

// MP3: header bytes of a frame behind a sync word, or the ID3 tag's size.
size_t mutateMpeg(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& rng, RawMutate raw) {
    std::vector<size_t> syncs;
    for (size_t i = 0; i + 4 <= size; ++i)
        if (data[i] == 0xff && (data[i + 1] & 0xe0) == 0xe0) syncs.push_back(i);
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0 && rng() % 4 == 0) {
        for (int i = 6; i < 10; ++i) data[i] = uint8_t(rng() % 8 == 0 ? rng() : rng() & 0x7f); // sync-safe size
        return size;
    }
    if (syncs.empty() || rng() % 3 == 0) return raw(data, size, maxSize);
    size_t at = syncs[rng() % syncs.size()];
    switch (rng() % 3) {
    case 0: data[at + 1] = uint8_t(0xe0 | (rng() & 0x1f)); break; // version, layer, CRC bit
    case 1: data[at + 2] = uint8_t(rng()); break;                 // bit rate, sample rate, padding
    default: data[at + 3] = uint8_t(rng()); break;                // channel mode, emphasis
    }
    if (rng() % 8 == 0) return std::max<size_t>(at + 4, size - rng() % (size - at)); // cut after it
    return size;
}

} // namespace

size_t mutateSound(uint8_t* data, size_t size, size_t maxSize, unsigned seed, RawMutate raw) {
    std::minstd_rand rng(seed ? seed : 1);
    Wave wave;
    if (!parse(data, size, wave)) {
        if (size >= 3 && (std::memcmp(data, "ID3", 3) == 0 || (data[0] == 0xff && (data[1] & 0xe0) == 0xe0)))
            return mutateMpeg(data, size, maxSize, rng, raw);
        if (rng() % 4 != 0) return raw(data, size, maxSize);
        wave = freshWave(rng);
    } else {
        switch (rng() % 4) {
        case 0: mutateFormat(wave, rng); break;
        case 1:
        case 2: mutateData(wave, rng, raw); break;
        default: mutateChunks(wave, rng, raw); break;
        }
    }
    Bytes out = write(wave);
    if (out.size() > maxSize) return raw(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

} // namespace brisella_fuzz
