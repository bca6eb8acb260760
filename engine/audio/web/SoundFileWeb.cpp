// Sound files on the web: the browser decodes them (WebAudioPlayer), so nothing here reads
// their headers.
#include "engine/audio/SoundFile.h"

namespace engine {

std::optional<SoundInfo> probeSound(const std::string& fullPath, std::string& error) {
    (void)fullPath;
    error = "the browser decodes sounds itself";
    return std::nullopt;
}

} // namespace engine
