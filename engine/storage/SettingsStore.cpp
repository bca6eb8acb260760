#include "engine/storage/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
SettingsStore* g_store = nullptr;
} // namespace

SettingsStore& SettingsStore::getInstance() {
    if (!g_store) abortWithoutEngineObject("settings store");
    return *g_store;
}

SettingsStore::SettingsStore() { g_store = this; }

SettingsStore::~SettingsStore() {
    if (g_store == this) g_store = nullptr;
}

void SettingsStore::reload() {
    _values.clear();
    _flushCount = 0;
    load();
}

namespace {

// A key as it can stand in one log line: quoted, control bytes escaped, long ones cut.
std::string quotedKey(const std::string& key) {
    std::string out = "\"";
    for (size_t i = 0; i < key.size() && i < 64; ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (key.size() > 64) out += "...";
    return out + "\"";
}

// The whole file when it can be read and is no larger than the limit; else the reason.
std::optional<std::string> readSettingsFile(const std::string& path, bool& missing, std::string& fault) {
    missing = false;
    // Not blocking: a pipe in the file's place must not stop the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        fault = std::string("the file cannot be opened (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0) {
        fault = std::string("the file cannot be read (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        fault = "it is not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > SettingsStore::kMaxFileSize) {
        fault = "the file is " + std::to_string(st.st_size) + " bytes, more than the " +
                std::to_string(SettingsStore::kMaxFileSize) + " a settings file may hold";
    } else {
        char buf[16384];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fault = std::string("the file cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > SettingsStore::kMaxFileSize) { // it grew while being read
                fault = "the file is more than the " + std::to_string(SettingsStore::kMaxFileSize) +
                        " bytes a settings file may hold";
                break;
            }
        }
    }
    ::close(fd);
    if (!fault.empty()) return std::nullopt;
    return text;
}

// Kept-aside names in the order they were made: date and time, then the counter.
struct AsideName {
    std::string stamp;
    int counter = 1;
    std::string file;
    bool operator<(const AsideName& o) const { return stamp != o.stamp ? stamp < o.stamp : counter < o.counter; }
};

std::optional<AsideName> parseAsideName(const std::string& file) {
    const std::string prefix = std::string(SettingsStore::kCorruptFileName) + "-";
    if (file.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string rest = file.substr(prefix.size());
    // YYYYMMDD-HHMMSS, then perhaps -N
    if (rest.size() < 15 || rest[8] != '-') return std::nullopt;
    for (size_t i = 0; i < 15; ++i)
        if (i != 8 && !std::isdigit(static_cast<unsigned char>(rest[i]))) return std::nullopt;
    AsideName name{rest.substr(0, 15), 1, file};
    if (rest.size() > 15) {
        if (rest[15] != '-' || rest.size() > 19) return std::nullopt;
        name.counter = 0;
        for (size_t i = 16; i < rest.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return std::nullopt;
            name.counter = name.counter * 10 + (rest[i] - '0');
        }
    }
    return name;
}

} // namespace

// The file holds {"key": {"type": "bool|int|float|string", "value": ...}, ...}, so a
// value reads back with the type it was written with.
void SettingsStore::load() {
    FileUtils& files = FileUtils::getInstance();
    _keptAside.clear();
    _fileHeld = false;
    _writeFailing = false;
    files.removeStaleTemporaryFiles(kFileName);
    // Through a symbolic link, the file it points at is the one read, kept aside and saved.
    const std::string link = files.writablePathFor(kFileName);
    std::string path = FileUtils::resolvedPath(link);
    bool missing = false;
    std::string fault;
    std::optional<std::string> text = readSettingsFile(path, missing, fault);
    if (missing) {
        if (path != link)
            logWithTag(LogPriority::Warn, "engine",
                       "settings \"%s\" is a link to \"%s\", which does not exist: it is made there", link.c_str(),
                       path.c_str());
        return; // first start: nothing stored yet
    }

    std::map<std::string, Stored> values;
    std::vector<std::pair<std::string, const char*>> dropped; // key, what is wrong
    if (text) {
        nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            fault = "the file is not a settings object";
        } else {
            for (auto& [key, entry] : doc.items()) {
                if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") ||
                    !entry["type"].is_string()) {
                    dropped.emplace_back(key, "malformed");
                    continue;
                }
                const std::string type = entry["type"].get<std::string>();
                const auto& v = entry["value"];
                if (type == "bool" && v.is_boolean()) values[key] = v.get<bool>();
                else if (type == "int" && v.is_number_integer() && v >= INT_MIN && v <= INT_MAX)
                    values[key] = v.get<int>();
                else if (type == "float" && v.is_number() &&
                         std::isfinite(v.get<float>())) // a flush writes inf as null
                    values[key] = v.get<float>();
                else if (type == "string" && v.is_string()) values[key] = v.get<std::string>();
                else dropped.emplace_back(key, "a value of the wrong type");
            }
        }
    }
    _values = std::move(values);
    if (fault.empty() && dropped.empty()) return;

    std::string what = fault;
    if (fault.empty()) {
        what = "dropped " + std::to_string(dropped.size()) + (dropped.size() == 1 ? " bad entry (" : " bad entries (");
        for (size_t i = 0; i < dropped.size() && i < 10; ++i)
            what += (i ? "; " : "") + quotedKey(dropped[i].first) + ": " + dropped[i].second;
        if (dropped.size() > 10) what += "; and " + std::to_string(dropped.size() - 10) + " more";
        what += "), kept the other " + std::to_string(_values.size());
    }
    std::string why;
    bool stillInPlace = false;
    if (!keepAside(path, why, stillInPlace)) {
        // Writing now would replace the only copy of whatever the file still holds.
        _fileHeld = true;
        logError("settings \"%s\": %s; it cannot be kept aside (%s), so it stays in place and no setting is "
                 "written until the next start",
                 path.c_str(), what.c_str(), why.c_str());
        return;
    }
    if (fault.empty())
        logError("settings \"%s\": %s; the file as it was is kept aside as \"%s\"", path.c_str(), what.c_str(),
                 _keptAside.c_str());
    else
        logError("settings \"%s\": %s; kept aside as \"%s\", starting with no stored values", path.c_str(),
                 what.c_str(), _keptAside.c_str());
    pruneKeptAside();
    // The good values go back into the file at once, so that a crash before the game's
    // next flush does not leave them only in the copy aside. Until they are safely there
    // the damaged file stays in place (a full disk must not leave no file at all).
    if (!_values.empty()) {
        if (write() || stillInPlace) return;
        // It was moved, not linked, aside: back it goes, and this run writes nothing over it.
        const std::string aside = files.writablePathFor(_keptAside);
        if (::rename(aside.c_str(), path.c_str()) == 0) _keptAside.clear();
        _fileHeld = true;
    } else if (stillInPlace && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
        logWithTag(LogPriority::Warn, "engine", "settings \"%s\": kept aside, but it cannot be removed (%s)",
                   path.c_str(), std::strerror(errno));
    }
}

// A hard link is tried first: it needs no room on the disk, never replaces a name, and
// leaves the damaged file in place until the good values are written over it.
bool SettingsStore::keepAside(const std::string& path, std::string& reason, bool& stillInPlace) {
    FileUtils& files = FileUtils::getInstance();
    std::time_t now = _clock ? _clock() : std::time(nullptr);
    std::tm tm{};
    char stamp[32] = "00000000-000000";
    if (gmtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = std::string(kCorruptFileName) + "-" + stamp;
    // Up to 99 copies within one second; a name that is taken (by a copy or anything
    // else) is never replaced.
    for (int counter = 1; counter <= 99; ++counter) {
        std::string name = counter == 1 ? base : base + "-" + std::to_string(counter);
        std::string aside = files.writablePathFor(name);
        int rc = ::link(path.c_str(), aside.c_str());
        stillInPlace = rc == 0;
        if (rc != 0 && (errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK)) {
            // A file system without links: the file itself moves aside, never over a name.
#ifdef RENAME_NOREPLACE
            rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
#else
            // The browser build's C library has no no-replace rename.
            errno = ENOSYS;
            rc = -1;
#endif
            if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // Nor that: the name is checked first, which is enough where one thread
                // owns the folder.
                if (::access(aside.c_str(), F_OK) == 0) errno = EEXIST;
                else rc = ::rename(path.c_str(), aside.c_str());
            }
        }
        if (rc == 0) {
            _keptAside = name;
            return true;
        }
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR) {
            reason = std::strerror(errno);
            return false;
        }
    }
    reason = "every name for a copy of this second is taken";
    return false;
}

// Only the newest copies stay; the one just made always does, whatever the clock said.
void SettingsStore::pruneKeptAside() {
    std::error_code ec;
    std::vector<AsideName> copies;
    for (const auto& entry : std::filesystem::directory_iterator(FileUtils::getInstance().getWritablePath(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        auto name = parseAsideName(entry.path().filename().string());
        if (name && name->file != _keptAside) copies.push_back(*name);
    }
    if (copies.size() < kKeptAsideLimit) return;
    std::sort(copies.begin(), copies.end());
    for (size_t i = 0; i + kKeptAsideLimit <= copies.size(); ++i) {
        std::string path = FileUtils::getInstance().writablePathFor(copies[i].file);
        if (::unlink(path.c_str()) != 0)
            logWithTag(LogPriority::Warn, "engine", "settings: cannot remove the old copy \"%s\": %s", path.c_str(),
                       std::strerror(errno));
    }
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

// A value read with another type than it was written with converts like a C cast would;
// one that the asked type cannot hold (1e30 as an int, "abc" as a number) reads as absent.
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
               [](const auto& v) -> std::optional<int> {
                   using T = std::decay_t<decltype(v)>;
                   if constexpr (std::is_same_v<T, std::string>) {
                       errno = 0;
                       char* end = nullptr;
                       long n = std::strtol(v.c_str(), &end, 10);
                       return end == v.c_str() || errno == ERANGE || n < INT_MIN || n > INT_MAX
                                  ? std::optional<int>()
                                  : std::optional<int>(int(n));
                   } else if constexpr (std::is_same_v<T, float>) {
                       // Only a float that an int can hold converts; any other reads as absent.
                       return std::isfinite(v) && v >= -2147483648.0f && v < 2147483648.0f ? std::optional<int>(int(v))
                                                                                           : std::optional<int>();
                   } else {
                       return std::optional<int>(int(v));
                   }
               },
               it->second)
        .value_or(defaultValue);
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    return std::visit(
               [](const auto& v) -> std::optional<float> {
                   using T = std::decay_t<decltype(v)>;
                   if constexpr (std::is_same_v<T, std::string>) {
                       char* end = nullptr;
                       const double d = std::strtod(v.c_str(), &end);
                       return end == v.c_str() || !std::isfinite(static_cast<float>(d))
                                  ? std::optional<float>()
                                  : std::optional<float>(float(d));
                   } else {
                       return std::optional<float>(static_cast<float>(v));
                   }
               },
               it->second)
        .value_or(defaultValue);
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
    ++_flushCount;
    if (_fileHeld) return false; // the damaged file that could not be kept aside is still there
    return write();
}

bool SettingsStore::write() {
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
    // The next start would take a file this large for a damaged one: the old file stays.
    if (text.size() > kMaxFileSize) {
        logError("settings not written: %zu bytes is more than the %zu a settings file may hold", text.size(),
                 kMaxFileSize);
        return false;
    }
    std::string error;
    if (FileUtils::getInstance().writeFileAtomically(kFileName, text.data(), text.size(), &error)) {
        _writeFailing = false;
        return true;
    }
    // A read-only folder or a full disk fails every flush the same way: one line says so.
    if (!_writeFailing) logError("%s; later flushes that fail are not reported until one succeeds", error.c_str());
    _writeFailing = true;
    return false;
}

} // namespace engine
