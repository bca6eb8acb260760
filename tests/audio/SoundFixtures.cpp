/*
 * Builds small WAV files byte by byte and has the lame command turn them into MP3. The header and
 * samples are gathered in memory through put16 and put32, then written in one go. writeWavSeconds
 * only turns a length into a frame count for writeWav. encodeMp3 needs lame to be installed, so
 * callers ask haveLame first.
 */
#include "SoundFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace audiotest {

namespace {
// Low byte first, as WAV requires, whatever the byte order of the host.
void put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::vector<char>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xffff));
    put16(out, static_cast<uint16_t>(v >> 16));
}
} // namespace

void writeWav(const std::string& path, int sampleRate, int channels, int frames) {
    uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, static_cast<uint16_t>(channels));
    put32(out, static_cast<uint32_t>(sampleRate));
    put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(out, static_cast<uint16_t>(channels * 2));
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int i = 0; i < frames; ++i) {
        auto s = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c) put16(out, static_cast<uint16_t>(s));
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

void writeWavSeconds(const std::string& path, int sampleRate, double seconds) {
    // Rounded, because a product such as 0.51 * 44100 may fall just below 22491 and a plain cast
    // would lose a frame.
    writeWav(path, sampleRate, 1, static_cast<int>(std::lround(seconds * sampleRate)));
}

bool haveLame() { return std::system("command -v lame >/dev/null 2>&1") == 0; }

bool encodeMp3(const std::string& wavPath, const std::string& mp3Path) {
    std::string cmd = "lame --quiet '" + wavPath + "' '" + mp3Path + "'";
    return std::system(cmd.c_str()) == 0 && std::filesystem::exists(mp3Path);
}

} // namespace audiotest
