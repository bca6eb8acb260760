#include "engine/audio/SoundFile.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace engine {

namespace {

std::string withoutFullStop(std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
    return s;
}

// The first bytes of the file, to tell what it was meant to be.
std::string head(const std::string& path, size_t n) {
    std::string bytes(n, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    bytes.resize(std::fread(bytes.data(), 1, n, f));
    std::fclose(f);
    return bytes;
}

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// For a RIFF WAVE file: the bytes its data chunk claims and the bytes that are there
// (libsndfile quietly reads what is there). False when it is not such a file.
bool waveDataSizes(const std::string& path, uint64_t fileSize, uint64_t& claimed, uint64_t& present) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[12];
    bool found = false;
    if (std::fread(buf, 1, 12, f) == 12 && std::memcmp(buf, "RIFF", 4) == 0 && std::memcmp(buf + 8, "WAVE", 4) == 0) {
        uint64_t offset = 12;
        // Chunks: 4-byte id, 4-byte little-endian size, data padded to an even size.
        while (offset + 8 <= fileSize && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(buf, 1, 8, f) == 8) {
            uint64_t size = le32(buf + 4);
            if (std::memcmp(buf, "data", 4) == 0) {
                claimed = size;
                present = fileSize - (offset + 8);
                found = true;
                break;
            }
            offset += 8 + size + (size & 1);
        }
    }
    std::fclose(f);
    return found;
}

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

} // namespace

std::optional<SoundInfo> probeSound(const std::string& fullPath, std::string& error) {
    struct stat st {};
    if (::stat(fullPath.c_str(), &st) != 0) {
        error = std::string("it cannot be read (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
        return std::nullopt;
    }
    if (st.st_size == 0) {
        error = "the file is empty";
        return std::nullopt;
    }
    SF_INFO info{};
    SNDFILE* sf = sf_open(fullPath.c_str(), SFM_READ, &info);
    if (!sf) {
        error = withoutFullStop(sf_strerror(nullptr));
        // libsndfile says this of a file named .mp3 that holds no MPEG audio; the file is
        // there, so say what is wrong with it.
        if (error.find("does not exist or is not a regular file") != std::string::npos) {
            std::string start = head(fullPath, 3);
            bool looksMpeg =
                start.rfind("ID3", 0) == 0 || (start.size() >= 2 && static_cast<unsigned char>(start[0]) == 0xff &&
                                               (static_cast<unsigned char>(start[1]) & 0xe0) == 0xe0);
            error = looksMpeg ? "no MPEG audio frame in it decodes" : "its format is not recognised";
        }
        return std::nullopt;
    }
    std::optional<SoundInfo> result;
    if (info.samplerate <= 0 || info.channels <= 0 || info.channels > 1024 || info.frames < 0 ||
        info.frames == SF_COUNT_MAX) {
        error = "no known length";
    } else {
        // A header can promise data that is not there: decode it all to be sure.
        std::vector<float> block(static_cast<size_t>(info.channels) * 4096);
        int64_t decoded = 0;
        for (sf_count_t got; (got = sf_readf_float(sf, block.data(), 4096)) > 0;) decoded += got;
        SoundInfo sound{decoded, info.samplerate, info.channels, static_cast<double>(decoded) / info.samplerate, {}};
        const double claimedSeconds = static_cast<double>(info.frames) / info.samplerate;
        uint64_t claimed = 0, present = 0;
        const bool cutWave = waveDataSizes(fullPath, static_cast<uint64_t>(st.st_size), claimed, present) &&
                             claimed > present && claimed != 0xffffffffu; // the size of a stream written live
        if (info.frames > 0 && decoded == 0) {
            error = "its data does not decode";
        } else if (cutWave && present == 0) {
            error = "the file ends after its header, with no sound data";
        } else {
            // An MP3 frame's worth of difference is the decoder's padding, not damage.
            if (decoded + 1152 < info.frames)
                sound.damage =
                    "it decodes " + seconds(sound.seconds) + " of the " + seconds(claimedSeconds) + " its header gives";
            else if (cutWave)
                sound.damage = "the file ends early: its header gives " +
                               seconds(sound.seconds * static_cast<double>(claimed) / static_cast<double>(present)) +
                               ", the file holds " + seconds(sound.seconds);
            result = sound;
        }
    }
    sf_close(sf);
    return result;
}

} // namespace engine
