/*
 * Finds files by name in a list of folders, reads them whole, saves them by atomic replacement,
 * and converts property lists between XML and Value trees. Reads resolve their name through
 * fullPathForFilename, which decides what a name may open; saves go through writablePathFor, which
 * takes plain names only. A save fills a locked temporary file beside its target and renames it;
 * that lock is how removeStaleTemporaryFiles tells a leftover from a write in progress. A
 * FileUtils object must exist before getInstance is called, and the property-list readers call it
 * too.
 */
#include "engine/base/FileUtils.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// An empty path stays empty instead of becoming "/", so joining it to a name does not lead to the
// root folder.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// Compares whole path components, so "a/../b" is caught while a name such as "a..b" passes.
bool hasDotDot(const std::string& name) {
    for (const auto& part : fs::path(name)) {
        if (part == "..") return true;
    }
    return false;
}

// stat follows symbolic links, so a link to a regular file counts as one; a folder or a device
// does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A variable that is set but empty counts as unset. With only HOME=/home/u the result is
// "/home/u/.local/share/brisella/".
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(std::string(xdg)) + "brisella/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(std::string(home)) + ".local/share/brisella/";
    return "/tmp/brisella/";
}

// Lexical containment of an absolute, normalised path in a folder.
bool isInside(const std::string& path, const std::string& folder) {
    // Without this, an empty folder would give an empty prefix below, and every path would count
    // as inside it.
    if (folder.empty()) return false;
    // The closing slash keeps "/data" from containing "/database/x". Normalising works on the text
    // alone, so symbolic links are not followed here.
    std::string f = withSlash(fs::path(folder).lexically_normal().string());
    std::string p = fs::path(path).lexically_normal().string();
    return p.compare(0, f.size(), f) == 0;
}

} // namespace

namespace {
FileUtils* g_files = nullptr;
} // namespace

FileUtils& FileUtils::getInstance() {
    if (!g_files) abortWithoutEngineObject("file search");
    return *g_files;
}

FileUtils::FileUtils() {
    reset();
    // The newest object answers getInstance. When it goes, the pointer becomes null; an older
    // object that still lives is not put back.
    g_files = this;
}

FileUtils::~FileUtils() {
    if (g_files == this) g_files = nullptr;
}

void FileUtils::reset() {
    _searchPaths.clear();
    _writablePath = defaultWritablePath();
    _writablePathSearched = true;
}

// The order given is the search order. The slash is added here because fullPathForFilename joins
// folder and name by plain concatenation.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const auto& p : paths) _searchPaths.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    if (front) _searchPaths.insert(_searchPaths.begin(), p);
    else _searchPaths.push_back(p);
}

// The first folder in search order that matches wins, not the longest: with "/a/" before "/a/b/",
// the path "/a/b/c.png" gives "b/c.png". A path under none of them comes back unchanged.
std::string FileUtils::nameInSearchPaths(const std::string& path) const {
    for (const std::string& dir : _searchPaths) {
        std::string prefix = dir;
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        if (path.rfind(prefix, 0) == 0) return path.substr(prefix.size());
    }
    return path;
}

// Returns "" for a name that is refused and for one that is not found, so callers cannot tell the
// two apart. A relative name is tried in the search paths in order, then in the writable folder,
// so a file in a search path hides a saved one of the same name.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty() || hasDotDot(filename)) return "";
    if (filename.front() == '/') {
        // An absolute path into the writable folder is accepted even when _writablePathSearched is
        // false; that flag governs relative names only.
        bool allowed = isInside(filename, _writablePath);
        for (const auto& sp : _searchPaths) allowed = allowed || isInside(filename, sp);
        return allowed && isRegularFile(filename) ? filename : "";
    }
    for (const auto& sp : _searchPaths) {
        std::string full = sp + filename;
        if (isRegularFile(full)) return full;
    }
    if (!_writablePathSearched) return "";
    std::string w = _writablePath + filename;
    return isRegularFile(w) ? w : "";
}

// The text changes when the file is resized or rewritten, or when another folder now supplies the
// name. readPlist builds it into its report key for that reason.
std::string FileUtils::fileIdentity(const std::string& filename) const {
    const std::string full = fullPathForFilename(filename);
    struct stat st {};
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return "";
    return full + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

std::string FileUtils::getWritablePath() const { return _writablePath; }

void FileUtils::setWritablePath(const std::string& path) { _writablePath = withSlash(path); }

// With slashes refused, the result names a direct entry of the writable folder. "." and ".." hold
// no slash but name folders, so they are refused separately.
std::string FileUtils::writablePathFor(const std::string& name) const {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return "";
    return _writablePath + name;
}

// A file that cannot be found or opened gives nullopt, while an empty file gives an empty vector;
// WebAudioPlayer::load words its report by that difference.
std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename) const {
    auto data = getDataFromFile(filename);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// Only the last component is followed as a link, for at most 40 hops, so a circle of links ends
// too. A link to a file that does not exist yet gives that file's path, which lets a save create
// it. A path that is no link is returned as it came.
std::string FileUtils::resolvedPath(const std::string& path) {
    fs::path at(path);
    int hops = 0;
    for (; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::error_code ec;
        fs::path to = fs::read_symlink(at, ec);
        if (ec) break;
        // A relative link counts from the folder that holds it: "/w/save" pointing to "../d/save"
        // becomes "/w/../d/save", normalised at the end to "/d/save".
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return hops ? at.lexically_normal().string() : path;
}

// Until the rename succeeds the target keeps its old contents, so a false result means nothing was
// replaced. A folder that cannot be synced afterwards only brings a warning, and the result is
// still true.
bool FileUtils::writeFileAtomically(const std::string& name, const void* data, size_t size, std::string* error) const {
    // A caller that reports faults itself gets the line instead of the log.
    auto report = [error](const std::string& line) {
        if (error) *error = line;
        else logError("%s", line.c_str());
    };
    auto quoted = [](const std::string& file) { return "\"" + file + "\""; };
    std::string link = writablePathFor(name);
    if (link.empty()) {
        report("not writing " + quoted(name) + ": only plain file names in the writable directory");
        return false;
    }
    std::error_code ec;
    // create_directories also returns false when the folder already exists; only ec tells that
    // from a failure.
    if (!fs::create_directories(_writablePath, ec) && ec) {
        report("cannot write " + quoted(link) + ": its folder cannot be made (" + ec.message() + ")");
        return false;
    }
    // A name that is a symbolic link is saved through it: the link stays, its target changes.
    const std::string target = resolvedPath(link);
    // Taken from the target and not from _writablePath, since a link may lead elsewhere, and this
    // is the folder whose entry the rename changes.
    const std::string folder = fs::path(target).parent_path().string();
    // A name of its own for every write, so that two writers never replace each other's
    // half-written file. The write holds a lock on it until the rename is done: a file
    // aside that nobody holds is what a crash left (see removeStaleTemporaryFiles). A
    // clean-up may take a new file for a leftover in the moment between its making and
    // its lock; the write then finds it unlinked and takes another name.
    std::string aside;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The file is made beside its target because rename cannot move a file between file
        // systems.
        std::string pattern = target + kTemporarySuffix + "XXXXXX";
        // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated
        // buffer of its own.
        std::vector<char> asideName(pattern.begin(), pattern.end());
        asideName.push_back('\0');
        fd = ::mkostemp(asideName.data(), O_CLOEXEC);
        aside = asideName.data();
        if (fd < 0) {
            report("cannot write " + quoted(aside) + ": " + std::strerror(errno));
            return false;
        }
        struct stat st {};
        // This waits while a clean-up holds the lock. The link count must be read after that, or a
        // removal in between would go unseen.
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0) {
            report("cannot write " + quoted(aside) + ": " + std::strerror(errno));
            ::close(fd);
            ::unlink(aside.c_str());
            return false;
        }
        if (st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        report("cannot write " + quoted(target) + ": every file made aside was removed at once by another process");
        return false;
    }
    // The message is built first, because unlink and close may change errno. The unlink comes
    // while the lock is still held.
    auto fail = [&](const char* what, const std::string& file) {
        report(std::string(what) + " " + quoted(file) + ": " + std::strerror(errno));
        ::unlink(aside.c_str());
        ::close(fd);
        return false;
    };
    ::fchmod(fd, 0644);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. EINTR
    // means a signal came before anything was written, and the same range is tried again.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", aside);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename does; otherwise a power cut could leave
    // the target's name on a file with missing data.
    if (::fsync(fd) != 0) return fail("cannot write", aside);
    if (::rename(aside.c_str(), target.c_str()) != 0) return fail("cannot replace", target);
    ::close(fd); // the lock goes with it, after the rename
    // Make the rename itself durable; the new contents are in place either way.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EINVAL is let pass, as it means that this file system does not support syncing a folder.
    if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL))
        logWithTag(LogPriority::Warn, "engine",
                   "\"%s\" written, but the folder is not synced (%s): a power cut may undo it", target.c_str(),
                   std::strerror(errno));
    if (dfd >= 0) ::close(dfd);
    return true;
}

// Returns how many files were removed. Each is unlinked while its lock is held, so a writer
// waiting for that lock then finds a link count of 0 and starts over with a new name.
size_t FileUtils::removeStaleTemporaryFiles(const std::string& name) const {
    std::string link = writablePathFor(name);
    if (link.empty()) return 0;
    // Writes through a symbolic link leave theirs beside the link's target.
    const fs::path target(resolvedPath(link));
    const std::string prefix = target.filename().string() + kTemporarySuffix;
    std::error_code ec;
    size_t removed = 0;
    // With ec given, a folder that cannot be opened yields an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = entry.path().string();
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from hanging on a
        // named pipe that happens to have a matching name.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st {};
        // A write in progress (in this process or another) holds its file: that one stays.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Gone already: a write that finished renamed it.
            if (::unlink(path.c_str()) == 0) ++removed;
            else if (errno != ENOENT)
                logWithTag(LogPriority::Warn, "engine", "cannot remove the leftover \"%s\": %s", path.c_str(),
                           std::strerror(errno));
        }
        ::close(fd);
    }
    return removed;
}

// ---- Property lists ------------------------------------------------------------------------
namespace {

// Bounds the recursion of parseNode, so that a deeply nested file gives an error instead of
// exhausting the stack. The root has depth 0.
constexpr int kMaxDepth = 256;

// The one base64 alphabet of property-list <data>, read and written.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character adds 6 bits, and a byte leaves once 8 are there. "TWE=" carries 19, 22 and 4: the
// second character completes 0x4D, the third 0x61, and the 2 bits left over are dropped. On a bad
// character, out keeps what was decoded so far.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    // The length 64 leaves out the array's closing null, which would otherwise be found as a 65th
    // value.
    const std::string_view chars(kBase64, 64);
    uint32_t buf = 0;
    int bits = 0;
    for (char ch : text) {
        if (ch == '=' || std::isspace(static_cast<unsigned char>(ch))) continue;
        size_t v = chars.find(ch);
        if (v == std::string_view::npos) return false;
        // Older bits run off the top; at most the lowest 12 are still needed, and the mask below
        // cuts out one byte.
        buf = (buf << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buf >> bits) & 0xFF));
        }
    }
    return true;
}

// Three bytes become four characters, with missing bytes counted as 0 and shown as "=". The single
// byte 0x4D gives n = 0x4D0000, hence the values 19 and 16 and the text "TQ==".
std::string encodeBase64(const std::vector<uint8_t>& b) {
    std::string s;
    for (size_t i = 0; i < b.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(b[i]) << 16;
        if (i + 1 < b.size()) n |= static_cast<uint32_t>(b[i + 1]) << 8;
        if (i + 2 < b.size()) n |= b[i + 2];
        s += kBase64[(n >> 18) & 63];
        s += kBase64[(n >> 12) & 63];
        s += i + 1 < b.size() ? kBase64[(n >> 6) & 63] : '=';
        s += i + 2 < b.size() ? kBase64[n & 63] : '=';
    }
    return s;
}

// Calls itself for the contents of dictionaries and arrays. The first fault ends the whole parse
// with error set; out is assigned only after the node has parsed completely.
bool parseNode(const pugi::xml_node& node, Value& out, std::string& error, int depth) {
    if (depth > kMaxDepth) {
        error = "nested too deeply";
        return false;
    }
    std::string name = node.name();
    if (name == "dict") {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::string(child.name()) != "key") {
                error = std::string("<") + child.name() + "> where a <key> was expected";
                return false;
            }
            std::string key = child.text().get();
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            if (!valueNode) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            Value v;
            if (!parseNode(valueNode, v, error, depth + 1)) return false;
            // A key that occurs twice in a dictionary keeps its last value.
            map[key] = std::move(v);
            // Moves on to the value just read, so the loop's own step lands behind it and the next
            // element is taken as a key.
            child = valueNode;
        }
        out = Value(std::move(map));
    } else if (name == "array") {
        ValueVector vec;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Value v;
            if (!parseNode(child, v, error, depth + 1)) return false;
            vec.push_back(std::move(v));
        }
        out = Value(std::move(vec));
    } else if (name == "string") {
        out = Value(std::string(node.text().get()));
    } else if (name == "integer") {
        const char* t = node.text().get();
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE
        // would look like a bad number.
        errno = 0;
        long long v = std::strtoll(t, &end, 10);
        while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
        // The whole text must be one number, with spaces allowed after it: "12 " passes, while
        // "12x" and an empty element fail.
        if (end == t || errno == ERANGE || *end != '\0') {
            error = std::string("bad integer \"") + t + "\"";
            return false;
        }
        out = Value(static_cast<int64_t>(v));
    } else if (name == "real") {
        const char* t = node.text().get();
        char* end = nullptr;
        double v = std::strtod(t, &end);
        while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
        if (end == t || *end != '\0') {
            error = std::string("bad real \"") + t + "\"";
            return false;
        }
        out = Value(v);
    } else if (name == "true") {
        out = Value(true);
    } else if (name == "false") {
        out = Value(false);
    } else if (name == "data") {
        std::vector<uint8_t> bytes;
        if (!decodeBase64(node.text().get(), bytes)) {
            error = "bad base64 data";
            return false;
        }
        out = Value::data(std::move(bytes));
    } else if (name == "date") {
        // The date stays text as written; its form is not checked.
        out = Value::date(node.text().get());
    } else {
        error = "unknown element <" + name + ">";
        return false;
    }
    return true;
}

// The counterpart of parseNode: it appends the element for v to parent, and for a dictionary each
// key directly before its value, the order parseNode expects.
void writeNode(const Value& v, pugi::xml_node parent) {
    switch (v.getType()) {
    case Value::Type::Map: {
        auto dict = parent.append_child("dict");
        for (const auto& [k, child] : v.asValueMap()) {
            dict.append_child("key").text().set(k.c_str());
            writeNode(child, dict);
        }
        break;
    }
    case Value::Type::Vector: {
        auto arr = parent.append_child("array");
        for (const auto& child : v.asValueVector()) writeNode(child, arr);
        break;
    }
    case Value::Type::Boolean: parent.append_child(v.asBool() ? "true" : "false"); break;
    case Value::Type::Integer: parent.append_child("integer").text().set(std::to_string(v.asInt64()).c_str()); break;
    case Value::Type::Real: {
        char buf[64];
        // 17 significant digits are enough for any finite double to read back as the same value;
        // 0.1 is written as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
        parent.append_child("real").text().set(buf);
        break;
    }
    case Value::Type::Date: parent.append_child("date").text().set(v.asString().c_str()); break;
    case Value::Type::Data: {
        parent.append_child("data").text().set(encodeBase64(v.asData()).c_str());
        break;
    }
    // None has no element of its own, so it is written as a string and reads back as one.
    case Value::Type::String:
    case Value::Type::None: parent.append_child("string").text().set(v.asString().c_str()); break;
    }
}

} // namespace

bool parsePropertyList(const std::string& xml, Value& out, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!result) {
        error = std::string(result.description()) + " at byte " + std::to_string(result.offset);
        return false;
    }
    pugi::xml_node plist = doc.child("plist");
    if (!plist) {
        error = "no <plist> element";
        return false;
    }
    // Comments may stand before the root value. The first element is taken as the root, and
    // elements after it are ignored.
    pugi::xml_node root = plist.first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    if (!root) {
        error = "empty <plist>";
        return false;
    }
    return parseNode(root, out, error, 0);
}

std::string writePropertyList(const Value& root) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeNode(root, plist);
    // pugixml hands over its output in pieces, which are appended here in order.
    struct Writer : pugi::xml_writer {
        std::string s;
        void write(const void* data, size_t size) override { s.append(static_cast<const char*>(data), size); }
    } w;
    doc.save(w, "  ");
    return w.s;
}

namespace {
bool readPlist(const std::string& filename, Value& out) {
    auto text = FileUtils::getInstance().getStringFromFile(filename);
    if (!text) {
        if (firstReport("property list " + filename))
            logError("property list \"%s\": file not found or unreadable", filename.c_str());
        return false;
    }
    std::string error;
    if (!parsePropertyList(*text, out, error)) {
        // The key holds the file's path, size and time, so an edited file that still fails has a
        // key of its own. A missing file has no identity, which is why the report above uses the
        // name.
        if (firstReport("property list " + FileUtils::getInstance().fileIdentity(filename) + ": " + error))
            logError("property list \"%s\": %s", filename.c_str(), error.c_str());
        return false;
    }
    return true;
}
} // namespace

// The file is read through the object getInstance returns, not through this one. An empty map may
// mean a failed read, a root of another type or an empty dictionary.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    Value v;
    if (!readPlist(filename, v)) return {};
    if (v.getType() != Value::Type::Map) {
        logError("property list \"%s\": the root is not a dictionary", filename.c_str());
        return {};
    }
    return v.asValueMap();
}

// As with the map, an empty result does not tell a failure from an empty array.
ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    Value v;
    if (!readPlist(filename, v)) return {};
    if (v.getType() != Value::Type::Vector) {
        logError("property list \"%s\": the root is not an array", filename.c_str());
        return {};
    }
    return v.asValueVector();
}

} // namespace engine
