// Persistent bool, int, float and string values by key, kept in one file in the
// writable directory ("settings.json"). A key never written reads as false, 0, 0.0 or "".
// Writes change memory only; flush() writes the file atomically (write aside, sync,
// rename), so a crash in the middle of a flush leaves the old or the new contents.
// A corrupt or unreadable file at start-up is kept aside as "settings.json.corrupt",
// logged once, and the store starts empty.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kCorruptFileName = "settings.json.corrupt";

    static SettingsStore& getInstance();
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
    // Writes every value to the file; false (with a log line) when it cannot.
    bool flush();

    size_t size() const { return _values.size(); }
    // Every stored value by key, in key order (for hosts that report on a run).
    using StoredValue = std::variant<bool, int, float, std::string>;
    const std::map<std::string, StoredValue>& allValues() const { return _values; }
    // Number of flushes since start-up (for tests of the write-then-flush rule).
    size_t flushCount() const { return _flushCount; }

private:
    SettingsStore();
    void load();
    using Stored = StoredValue;
    std::map<std::string, Stored> _values;
    size_t _flushCount = 0;
};

} // namespace engine
