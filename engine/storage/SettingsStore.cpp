#include "engine/storage/SettingsStore.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() { load(); }

void SettingsStore::reload() {
    _values.clear();
    _flushCount = 0;
    load();
}

// The file holds {"key": {"type": "bool|int|float|string", "value": ...}, ...}, so a
// value reads back with the type it was written with.
void SettingsStore::load() {
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.writablePathFor(kFileName);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return; // first start: nothing stored yet
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool readError = std::ferror(f) != 0;
    std::fclose(f);

    std::string fault;
    std::map<std::string, Stored> values;
    if (readError) {
        fault = "the file cannot be read";
    } else {
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            fault = "the file is not a settings object";
        } else {
            for (auto& [key, entry] : doc.items()) {
                if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") ||
                    !entry["type"].is_string()) {
                    fault = "entry \"" + key + "\" is malformed";
                    break;
                }
                const std::string type = entry["type"].get<std::string>();
                const auto& v = entry["value"];
                if (type == "bool" && v.is_boolean())
                    values[key] = v.get<bool>();
                else if (type == "int" && v.is_number_integer() && v >= INT_MIN && v <= INT_MAX)
                    values[key] = v.get<int>();
                else if (type == "float" && v.is_number() && std::isfinite(v.get<float>())) // a flush writes inf as null
                    values[key] = v.get<float>();
                else if (type == "string" && v.is_string())
                    values[key] = v.get<std::string>();
                else {
                    fault = "entry \"" + key + "\" has a value of the wrong type";
                    break;
                }
            }
        }
    }
    if (fault.empty()) {
        _values = std::move(values);
        return;
    }
    // Keep the damaged file for whoever wants to look at it, and start afresh.
    std::string aside = files.writablePathFor(kCorruptFileName);
    std::rename(path.c_str(), aside.c_str());
    logError("settings \"%s\": %s; kept aside as \"%s\", starting with no stored values", path.c_str(),
             fault.c_str(), kCorruptFileName);
}

namespace {
template <class T>
const T* getAs(const std::map<std::string, std::variant<bool, int, float, std::string>>& values,
               const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return nullptr;
    return std::get_if<T>(&it->second);
}
} // namespace

// A value read with another type than it was written with converts like a C cast would.
bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    return std::visit(
        [](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return v == "true";
            else return v != 0;
        },
        it->second);
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    return std::visit(
        [](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return std::atoi(v.c_str());
            else return static_cast<int>(v);
        },
        it->second);
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    return std::visit(
        [](const auto& v) -> float {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return static_cast<float>(std::atof(v.c_str()));
            else return static_cast<float>(v);
        },
        it->second);
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    if (const auto* s = getAs<std::string>(_values, key)) return *s;
    return _values.count(key) ? std::string() : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { _values[key] = value; }
void SettingsStore::setIntegerForKey(const std::string& key, int value) { _values[key] = value; }
// A value that is not a finite number could not be written back and would make the
// whole file unreadable at the next start: it is refused and the old value stays.
void SettingsStore::setFloatForKey(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        logError("settings: \"%s\" not stored: %f is not a finite number", key.c_str(), static_cast<double>(value));
        return;
    }
    _values[key] = value;
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { _values[key] = value; }

bool SettingsStore::flush() {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& entry : _values) {
        const std::string& key = entry.first; // named, not bound: clang 14 cannot capture bindings
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                const char* type = std::is_same_v<T, bool>    ? "bool"
                                   : std::is_same_v<T, int>   ? "int"
                                   : std::is_same_v<T, float> ? "float"
                                                              : "string";
                doc[key] = {{"type", type}, {"value", x}};
            },
            entry.second);
    }
    std::string text = doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';
    ++_flushCount;
    return FileUtils::getInstance().writeFileAtomically(kFileName, text.data(), text.size());
}

} // namespace engine
