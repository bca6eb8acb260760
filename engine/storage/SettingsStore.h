// Persistent bool, int, float and string values by key, kept in one file in the
// writable directory ("settings.json"). A key never written reads as false, 0, 0.0 or "".
// Writes change memory only; flush() writes the file atomically (write aside, sync,
// rename), so a crash in the middle of a flush leaves the old or the new contents.
//
// Damaged files lose nothing. At start-up, a file that cannot be read, is larger than
// kMaxFileSize or holds bad entries is kept aside as it was, under a name that no later
// start reuses ("settings.json.corrupt-YYYYMMDD-HHMMSS", UTC, "-2", "-3", ... added when
// that is taken); the newest kKeptAsideLimit of them stay. Its good entries are kept and
// written back at once; the bad ones are named in the one log line. The damaged file leaves
// its place only once the good entries are safely written (or when there are none), so a
// full disk loses nothing. A file that cannot be kept aside stays where it is, and nothing
// is written over it until the next start. A stored number that the type asked for cannot
// hold reads as absent. Through a symbolic link, the link's target is read and saved.
// Files aside of flushes that a crash cut short are removed at start-up.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";
    // Kept-aside copies are named kCorruptFileName + "-" + date and time (+ "-" counter).
    static constexpr const char* kCorruptFileName = "settings.json.corrupt";
    static constexpr size_t kMaxFileSize = 1024 * 1024; // far above what the game writes
    static constexpr size_t kKeptAsideLimit = 5;

    // The engine owner's one store (EngineOwner, engine/host); none outside its life.
    static SettingsStore& getInstance();
    // An empty store, which reads nothing until load(); becomes the instance getInstance()
    // gives until it goes.
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Reads the file of the current writable directory (the owner calls it once the paths
    // are set).
    void load();
    // Forgets what is in memory and reads the file of the current writable directory again.
    void reload();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const { return _values.count(key) != 0; }
    void deleteValueForKey(const std::string& key) { _values.erase(key); }
    // Writes every value to the file; false (with a log line) when it cannot, and when the
    // damaged file found at start-up could not be kept aside (that line said so).
    bool flush();

    // The name of the copy this start kept aside ("" when the file was sound).
    const std::string& keptAsideName() const { return _keptAside; }
    // The wall clock that dates kept-aside copies (tests fix it); null: the system's.
    void setClock(std::function<std::time_t()> clock) { _clock = std::move(clock); }

    size_t size() const { return _values.size(); }
    // Every stored value by key, in key order (for hosts that report on a run).
    using StoredValue = std::variant<bool, int, float, std::string>;
    const std::map<std::string, StoredValue>& allValues() const { return _values; }
    // Number of flushes since start-up (for tests of the write-then-flush rule).
    size_t flushCount() const { return _flushCount; }

private:
    // Links the file to a fresh kept-aside name (stillInPlace), else renames it there;
    // false with the reason when neither can be done.
    bool keepAside(const std::string& path, std::string& reason, bool& stillInPlace);
    void pruneKeptAside();
    bool write();
    using Stored = StoredValue;
    std::map<std::string, Stored> _values;
    size_t _flushCount = 0;
    std::string _keptAside;
    bool _fileHeld = false;     // a damaged file that could not be kept aside is still in place
    bool _writeFailing = false; // the last write failed and said so
    std::function<std::time_t()> _clock;
};

} // namespace engine
