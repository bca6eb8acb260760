// The one line a sound file that cannot play, or plays in part, gets: shared by the
// native and the browser builds.
#include "engine/audio/SoundFile.h"

#include "engine/base/Log.h"

namespace engine {

void SoundFaultLog::report(const std::string& file, const std::string& reason) {
    if (!_reported.insert(file).second) return;
    logWithTag(LogPriority::Warn, "audio", "cannot play \"%s\": %s", file.c_str(), reason.c_str());
}

void SoundFaultLog::reportDamaged(const std::string& file, const SoundInfo& info) {
    if (!_reported.insert(file).second) return;
    logWithTag(LogPriority::Warn, "audio", "\"%s\" is damaged (%s); it plays the %.2f s that decode", file.c_str(),
               info.damage.c_str(), info.seconds);
}

} // namespace engine
