#include "FuzzTargets.h"

#include <cmath>

#include "engine/audio/SoundFile.h"
#include "engine/base/FileUtils.h"

namespace brisella_fuzz {

// The bytes as a sound file; one that does not decode gets the player's one-line report.
bool sound(const uint8_t* data, size_t size) {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.writeFileAtomically("fuzz.sound", data, size)) fail("sound", "the input cannot be written");
    std::string error;
    auto info = engine::probeSound(files.writablePathFor("fuzz.sound"), error);
    if (!info) {
        if (error.empty()) fail("sound", "rejected without a reason");
        engine::SoundFaultLog().report("fuzz.sound", error);
        return false;
    }
    if (info->frames < 0 || info->sampleRate <= 0 || info->channels <= 0 || !std::isfinite(info->seconds))
        fail("sound", "a length that is not one was given");
    if (!info->damage.empty()) engine::SoundFaultLog().reportDamaged("fuzz.sound", *info);
    return true;
}

} // namespace brisella_fuzz
