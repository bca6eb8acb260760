// Files: search paths, resolution of a file name through them, the writable directory,
// whole-file reads and atomic writes, and property lists.
//
// Safety: a file name is always resolved inside a search path or the writable directory.
// Names with ".." components, and absolute names outside those folders, resolve to nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class FileUtils {
public:
    // The engine owner's one instance (EngineOwner, engine/host); none outside its life.
    static FileUtils& getInstance();
    // The default paths; becomes the instance getInstance() gives until it goes.
    FileUtils();
    ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;
    // Back to the start-up state: no search paths, the default writable directory.
    void reset();

    // ---- Search paths (folders; a trailing '/' is added when missing) ----
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The full path of the first existing file of that name in the search paths, then
    // in the writable directory; "" when there is none or the name is not allowed.
    std::string fullPathForFilename(const std::string& filename) const;
    // The other way: a full path without the search path it lies under, as the game named
    // the file ("MS_play.png"); a path under none comes back as it is.
    std::string nameInSearchPaths(const std::string& path) const;
    // Whether a plain name missing from the search paths is looked for in the writable
    // directory too (so after a reset). Off, only the search paths are searched; a full
    // path inside the writable directory still resolves.
    void setWritablePathSearched(bool searched) { _writablePathSearched = searched; }
    bool isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }
    // The file a name resolves to, with its size and last change ("" when there is none):
    // the key under which a fault of that file, as it is now, is reported once.
    std::string fileIdentity(const std::string& filename) const;

    // ---- The writable directory (ends with '/') ----
    // By default $XDG_DATA_HOME/brisella/ (or ~/.local/share/brisella/); a host or a test
    // may set another one. It is created when first written to.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    // The path for a plain file name in the writable directory; "" for a name with a
    // folder part or "..".
    std::string writablePathFor(const std::string& name) const;

    // ---- Reading ----
    // The whole file; nothing when it cannot be found or read.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;
    std::optional<std::string> getStringFromFile(const std::string& filename) const;

    // ---- Writing (inside the writable directory only) ----
    // Writes aside (as "<name>.tmp-XXXXXX", locked while it is written), syncs, then
    // renames over the old file: a crash leaves the old or the new contents, never a
    // broken file. A name that is a symbolic link keeps its link: the file it points at is
    // what is written (made when missing), with the file aside beside it. False on
    // failure, with one line naming the file and the reason: in the log, or in *error
    // when error is given (for callers that report repeated faults once).
    static constexpr const char* kTemporarySuffix = ".tmp-";
    bool writeFileAtomically(const std::string& name, const void* data, size_t size,
                             std::string* error = nullptr) const;
    // The path a chain of symbolic links ends at (at most 40 of them), even when that
    // file does not exist; the path itself when it is not a link.
    static std::string resolvedPath(const std::string& path);
    // Removes the files aside of name that no write holds any more (a crash or a kill in
    // the middle of a write leaves them); a write in progress is left alone. Returns how
    // many were removed.
    size_t removeStaleTemporaryFiles(const std::string& name) const;

    // ---- Property lists ----
    // The root dictionary (or array) of an XML property list; empty with one log line
    // naming the file and the fault when it is missing or malformed.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

private:
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
    bool _writablePathSearched = true;
};

// Property-list text to a value tree; false with a reason when malformed.
bool parsePropertyList(const std::string& xml, Value& out, std::string& error);
// A value tree as XML property-list text.
std::string writePropertyList(const Value& root);

} // namespace engine
