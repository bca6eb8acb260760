// Sound files on the web: the browser decodes them (WebAudioPlayer), so nothing here reads
// their headers; the report of a file that cannot be played is the native build's.
#include "engine/audio/SoundFile.h"

#include "engine/base/Log.h"

namespace engine {

std::optional<SoundInfo> probeSound(const std::string& fullPath, std::string& error) {
    (void)fullPath;
    error = "the browser decodes sounds itself";
    return std::nullopt;
}

void SoundFaultLog::report(const std::string& file, const std::string& reason) {
    if (!_reported.insert(file).second) return;
    logWithTag(LogPriority::Warn, "audio", "cannot play \"%s\": %s", file.c_str(), reason.c_str());
}

} // namespace engine
