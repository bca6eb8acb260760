// The structure-aware mutators: mutants of the good seeds go through the fuzz entries
// (whose checks abort on a broken promise), and many of them still reach the decoder
// and come out as pictures or sounds, where plain byte changes to a PNG mostly stop at
// the first checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "EngineTest.h"
#include "FuzzTargets.h"
#include "Mutators.h"
#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {

std::minstd_rand byteRng(7);

// Flips, inserts or erases a few bytes: a stand-in for libFuzzer's own mutator.
size_t flipBytes(uint8_t* data, size_t size, size_t maxSize) {
    for (int i = 0, n = 1 + int(byteRng() % 4); i < n; ++i) {
        switch (byteRng() % 3) {
        case 0:
            if (size) data[byteRng() % size] ^= uint8_t(1u << (byteRng() % 8));
            break;
        case 1:
            if (size < maxSize) {
                size_t at = size ? byteRng() % size : 0;
                std::memmove(data + at + 1, data + at, size - at);
                data[at] = uint8_t(byteRng());
                ++size;
            }
            break;
        default:
            if (size > 1) {
                size_t at = byteRng() % size;
                std::memmove(data + at, data + at + 1, size - at - 1);
                --size;
            }
        }
    }
    return size;
}

struct Tally {
    int accepted = 0;
    std::set<std::string> shapes; // the kinds of file that were read
    int damaged = 0;              // sounds that play in part
    int total = 0;
};

// Mutants from each good seed, every one read by the target's entry.
Tally mutateAndRead(const char* target, bool (*entry)(const uint8_t*, size_t), brisella_fuzz::RawMutate raw,
                    size_t (*mutator)(uint8_t*, size_t, size_t, unsigned, brisella_fuzz::RawMutate), int rounds) {
    Tally run;
    std::vector<uint8_t> buf(64 * 1024);
    for (const auto& e : fs::directory_iterator(fs::path(enginetest::sourceDir()) / "fuzz" / "corpus" / target)) {
        if (e.path().filename().string().rfind("good-", 0) != 0) continue;
        // Like a fuzzer keeping what gets further: the next mutant comes from the last
        // input that was read.
        std::string last = enginetest::readFile(e.path().string());
        for (int i = 0; i < rounds; ++i) {
            size_t size = last.size();
            std::memcpy(buf.data(), last.data(), size);
            size = mutator ? mutator(buf.data(), size, buf.size(), unsigned(i * 7919 + 1), raw)
                           : raw(buf.data(), size, buf.size());
            engine::LogCapture log;
            bool read = entry(buf.data(), size);
            run.damaged += int(log.count("\" is damaged ("));
            if (read) {
                ++run.accepted;
                // PNG: the header's fields; WAV: format tag, channels and bits of a first fmt chunk
                const char* bytes = reinterpret_cast<const char*>(buf.data());
                if (std::string(target) == "png" && size >= 29) run.shapes.insert(std::string(bytes + 16, 13));
                if (std::string(target) == "sound" && size >= 36 && std::memcmp(bytes + 12, "fmt ", 4) == 0)
                    run.shapes.insert(std::string(bytes + 20, 4) + std::string(bytes + 34, 2));
                last.assign(reinterpret_cast<const char*>(buf.data()), size);
            }
            ++run.total;
        }
    }
    return run;
}

class MutatorTest : public enginetest::EngineTest {};

TEST_F(MutatorTest, PngMutantsMostlyDecodeWhereByteFlipsDoNot) {
    expectProblem("Image: cannot load");
    Tally structured = mutateAndRead("png", brisella_fuzz::png, flipBytes, brisella_fuzz::mutatePng, 200);
    Tally flipped = mutateAndRead("png", brisella_fuzz::png, flipBytes, nullptr, 200);
    RecordProperty("png_structured", structured.accepted);
    RecordProperty("png_flipped", flipped.accepted);
    RecordProperty("png_structured_shapes", int(structured.shapes.size()));
    RecordProperty("png_flipped_shapes", int(flipped.shapes.size()));
    EXPECT_GT(structured.accepted, structured.total / 3) << structured.accepted << " of " << structured.total;
    EXPECT_GT(structured.accepted, 2 * flipped.accepted) << flipped.accepted << " of " << flipped.total;
    // Pictures of many sizes and kinds, where flipped bytes give back little but the seeds.
    EXPECT_GT(structured.shapes.size(), 4 * flipped.shapes.size());
}

TEST_F(MutatorTest, SoundMutantsMostlyDecodeAndReachTheDamageChecks) {
    expectProblem("W/audio: cannot play");
    expectProblem("\" is damaged (");
    Tally structured = mutateAndRead("sound", brisella_fuzz::sound, flipBytes, brisella_fuzz::mutateSound, 200);
    Tally flipped = mutateAndRead("sound", brisella_fuzz::sound, flipBytes, nullptr, 200);
    RecordProperty("sound_structured", structured.accepted);
    RecordProperty("sound_structured_damaged", structured.damaged);
    RecordProperty("sound_flipped", flipped.accepted);
    RecordProperty("sound_flipped_damaged", flipped.damaged);
    RecordProperty("sound_structured_shapes", int(structured.shapes.size()));
    RecordProperty("sound_flipped_shapes", int(flipped.shapes.size()));
    EXPECT_GT(structured.accepted, structured.total / 3) << structured.accepted << " of " << structured.total;
    // Other sample formats, channel counts and widths than the seeds'.
    EXPECT_GT(structured.shapes.size(), 3 * flipped.shapes.size());
    // Files cut short, from the sizes the mutator sets.
    EXPECT_GT(structured.damaged, structured.total / 20) << structured.damaged << " of " << structured.total;
}

} // namespace
