// The owner of the engine's process-wide objects: the files and their paths, the settings
// store, the audio player and the director (with the scheduler, the managers, the renderer
// and the texture cache it owns). One per host program or test, made before anything asks
// for them; getInstance() of each gives the owner's object while the owner lives, and asking
// for one with no owner ends the program with one assertion line.
//
// Made in order, each able to use the ones before it: the files get their paths before the
// settings store reads its file from the writable directory. They go in reverse order, so
// the running scene ends while sound, settings and files are still there.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioPlayer;
class Director;
class FileUtils;
class SettingsStore;

class EngineOwner {
public:
    struct Paths {
        // Folders searched for the game's files, in order (the asset pack).
        std::vector<std::string> searchPaths;
        // The writable directory ("" for the default, $XDG_DATA_HOME/brisella/).
        std::string writablePath;
    };

    explicit EngineOwner(const Paths& paths = {});
    ~EngineOwner();
    EngineOwner(const EngineOwner&) = delete;
    EngineOwner& operator=(const EngineOwner&) = delete;

    // Ends the director and everything it owns and makes a fresh one: a new clock, no
    // scene, no view (for a host started again on the same files and settings).
    void restartDirector();

private:
    std::unique_ptr<FileUtils> _files;
    std::unique_ptr<SettingsStore> _settings;
    std::unique_ptr<AudioPlayer> _audio;
    std::unique_ptr<Director> _director;
};

} // namespace engine
