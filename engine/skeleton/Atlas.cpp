// Text atlas reader. Lines are either "key: value" properties (of the last region, or of
// the page before its first region), a page's file name (first line after a blank line),
// or a region name.
#include "engine/skeleton/Atlas.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "engine/base/FileUtils.h"

namespace engine {

namespace {

// Bounding each number also keeps sums such as x + width at 131072 or less, far from int overflow.
constexpr int kMaxPixels = 1 << 16;

std::string trim(const std::string& s) {
    // Text that is all white space gives an empty string, since b then runs up to e. The casts
    // matter because isspace is undefined for negative char values.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "key: value" with a key of letters only; false for anything else (region names).
bool splitProperty(const std::string& line, std::string& key, std::string& value) {
    std::string t = trim(line);
    // The first colon splits the line: "size: 64,32" gives "size" and "64,32", while "arm2: x" is
    // refused for its digit. key and value are written only on success.
    size_t colon = t.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string k = trim(t.substr(0, colon));
    if (k.empty()) return false;
    for (char c : k)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    key = k;
    value = trim(t.substr(colon + 1));
    return true;
}

// Comma-separated whole numbers, exactly `count` of them, each within +-kMaxPixels.
std::optional<std::vector<int>> parseInts(const std::string& value, size_t count) {
    std::vector<int> out;
    size_t pos = 0;
    // The test is <= so that a trailing comma still yields a last, empty part, which is refused.
    // For "12," pos becomes 3, equal to the size; with < the loop would stop there and accept a
    // single 12.
    while (pos <= value.size()) {
        size_t comma = value.find(',', pos);
        std::string part = trim(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        int v = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // The number must fill the whole part, so "12px" fails although from_chars reads the 12.
        if (part.empty() || ec != std::errc() || p != part.data() + part.size()) return std::nullopt;
        if (v < -kMaxPixels || v > kMaxPixels) return std::nullopt;
        out.push_back(v);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (out.size() != count) return std::nullopt;
    return out;
}

// Reads the text line by line into lists that belong to the caller. The last page and the last
// region are the open ones, and the two flags describe that region alone.
struct Parser {
    std::string folder;
    std::string error;
    std::vector<AtlasPage>* pages;
    std::vector<AtlasRegion>* regions;
    bool regionHasXY = false, regionHasSize = false;
    int lineNo = 0;

    // Returns false so that a caller can report and give up in one statement.
    bool fail(const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    }

    // Checks the open region once all its properties are in, as they may come in any order. It
    // runs at the next region name, at a blank line and at the end of the text, so an error names
    // the line where the region ended.
    bool finishRegion() {
        // The last page has no region of its own yet, so there is nothing to check.
        if (regions->empty() || regions->back().page != static_cast<int>(pages->size()) - 1) return true;
        AtlasRegion& r = regions->back();
        if (!regionHasXY || !regionHasSize) return fail("region '" + r.name + "' has no xy or size");
        if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0)
            return fail("region '" + r.name + "' has a negative position or size");
        const AtlasPage& page = (*pages)[r.page];
        // A page without a positive size cannot be checked. Touching the edge is allowed: x 100
        // and width 28 fit a page 128 wide.
        if (page.width > 0 && page.height > 0 && (r.x + r.width > page.width || r.y + r.height > page.height))
            return fail("region '" + r.name + "' lies outside its page");
        // Two zeros count as no original size given, and the picture's own size stands in. This
        // has to wait until here because size may come after other properties.
        if (r.origWidth == 0 && r.origHeight == 0) {
            r.origWidth = r.pictureWidth();
            r.origHeight = r.pictureHeight();
        }
        return true;
    }

    bool pageProperty(AtlasPage& page, const std::string& key, const std::string& value) {
        if (key == "size") {
            auto v = parseInts(value, 2);
            if (!v || (*v)[0] <= 0 || (*v)[1] <= 0) return fail("bad page size '" + value + "'");
            page.width = (*v)[0];
            page.height = (*v)[1];
        } else if (key == "format") {
            page.format = value;
        } else if (key == "filter") {
            page.filter = value;
        } else if (key == "repeat") {
            page.repeat = value;
        }
        return true; // other page settings are not used
    }

    bool regionProperty(AtlasRegion& r, const std::string& key, const std::string& value) {
        // Sets both numbers or neither, and builds the error text from the current key, so it
        // serves every two-number property.
        auto pair = [&](int& a, int& b) {
            auto v = parseInts(value, 2);
            if (!v) return fail("bad " + key + " '" + value + "' in region '" + r.name + "'");
            a = (*v)[0];
            b = (*v)[1];
            return true;
        };
        if (key == "rotate") {
            if (value == "true" || value == "90") r.rotate = true;
            else if (value == "false" || value == "0") r.rotate = false;
            else return fail("bad rotate '" + value + "' in region '" + r.name + "'");
        } else if (key == "xy") {
            // Noted before the value is parsed, which does no harm: a bad value ends the whole
            // read.
            regionHasXY = true;
            return pair(r.x, r.y);
        } else if (key == "size") {
            regionHasSize = true;
            return pair(r.width, r.height);
        } else if (key == "bounds") {
            // One line that stands for both xy and size, in the order x, y, width, height.
            auto v = parseInts(value, 4);
            if (!v) return fail("bad bounds '" + value + "' in region '" + r.name + "'");
            r.x = (*v)[0], r.y = (*v)[1], r.width = (*v)[2], r.height = (*v)[3];
            regionHasXY = regionHasSize = true;
        } else if (key == "orig") {
            return pair(r.origWidth, r.origHeight);
        } else if (key == "offset") {
            return pair(r.offsetX, r.offsetY);
        } else if (key == "index") {
            auto v = parseInts(value, 1);
            if (!v) return fail("bad index '" + value + "' in region '" + r.name + "'");
            r.index = (*v)[0];
        }
        // Unknown keys are accepted and ignored, so atlases with additional region properties
        // still load.
        return true;
    }

    // A blank line closes the page and the next non-blank line names a new one. Within a page, a
    // line that is not a property starts a region. On failure the lists keep what was read so far,
    // and the caller has to discard them.
    bool parse(const std::string& text) {
        bool inPage = false;
        // Editors on some systems start text files with a byte-order mark.
        size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            // A last line without a newline sets pos to the end, so it is still handled before the
            // loop stops.
            pos = nl == std::string::npos ? text.size() : nl + 1;
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string t = trim(line);
            if (t.empty()) {
                // Further blank lines in a row do nothing, because the page is closed by then.
                if (inPage && !finishRegion()) return false;
                inPage = false;
                continue;
            }
            if (t.find('\0') != std::string::npos) return fail("unexpected NUL character");
            if (!inPage) {
                std::string key, value;
                // Typically a stray blank line in the middle of a page: without this check the
                // property would be taken for a picture name.
                if (splitProperty(t, key, value)) return fail("a page must start with its picture's file name");
                AtlasPage page;
                page.name = t;
                page.path = folder + t;
                pages->push_back(page);
                inPage = true;
                continue;
            }
            std::string key, value;
            // Regions store their page's index, so this tells whether the newest page has one yet.
            // From its first region on, every property goes to the region, even one named like a
            // page setting, such as size.
            bool pageHasRegion = !regions->empty() && regions->back().page == static_cast<int>(pages->size()) - 1;
            if (splitProperty(t, key, value)) {
                if (pageHasRegion) {
                    if (!regionProperty(regions->back(), key, value)) return false;
                } else if (!pageProperty(pages->back(), key, value)) {
                    return false;
                }
                continue;
            }
            // Must come before the push: finishRegion looks at the last region and at the flags,
            // which are reset for the new one below.
            if (!finishRegion()) return false;
            AtlasRegion r;
            r.name = t;
            r.page = static_cast<int>(pages->size()) - 1;
            regions->push_back(r);
            regionHasXY = regionHasSize = false;
        }
        // The last region has no blank line after it when the text ends straight away, so it is
        // checked here.
        if (inPage && !finishRegion()) return false;
        if (pages->empty()) {
            error = "no pages";
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Atlas> Atlas::createFromText(const std::string& text, const std::string& folder, std::string* error) {
    auto atlas = std::unique_ptr<Atlas>(new Atlas());
    Parser p;
    p.folder = folder;
    p.pages = &atlas->_pages;
    p.regions = &atlas->_regions;
    // A failed parse frees the partly filled atlas on return, so callers get a complete atlas or
    // null. error is written only on failure and may be null.
    if (!p.parse(text)) {
        if (error) *error = p.error;
        return nullptr;
    }
    return atlas;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& file, std::string* error) {
    auto text = FileUtils::getInstance().getStringFromFile(file);
    if (!text) {
        if (error) *error = file + ": cannot be read";
        return nullptr;
    }
    size_t slash = file.find_last_of('/');
    // The slash is kept so that names can simply be appended: "ui/hero.atlas" gives "ui/", and the
    // page "hero.png" becomes "ui/hero.png". Without a slash the folder is empty.
    std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    std::string why;
    auto atlas = createFromText(*text, folder, &why);
    if (!atlas) {
        if (error) *error = file + ": " + why;
        return nullptr;
    }
    atlas->_file = file;
    return atlas;
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    // Names may repeat, and the first one in file order wins. The result points into the atlas's
    // own list, so it must not be used after the atlas is gone.
    for (const AtlasRegion& r : _regions)
        if (r.name == name) return &r;
    return nullptr;
}

} // namespace engine
