/*
 * Lays out Unicode text and draws it into a texture that a scene node shows as one quad. Text is
 * split at line breaks, each paragraph into runs of one direction, face and script; runs are
 * measured, wrapped to the box, shaped again line by line and kept as glyphs in screen order.
 * Layout happens at once on a change of text, box, overflow or size, so the content size is right
 * straight away; pixels wait behind a dirty flag until a visible label is visited. Font faces are
 * cached and shared between labels, so a face's pixel size must be set before each use.
 */
#include "engine/text/Label.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

// One face of a font file, with its HarfBuzz font; kept for the life of the process.
struct LabelFace {
    std::string path;
    // FreeType reads from this buffer for as long as the face is open and makes no copy, so it
    // must not change or go before the face does.
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
    // Holds its own reference to the FreeType face, so the destructor gives up both.
    hb_font_t* hb = nullptr;
    int px = 0; // the pixel size both are set to now

    LabelFace() = default;
    LabelFace(const LabelFace&) = delete;
    LabelFace& operator=(const LabelFace&) = delete;
    ~LabelFace() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }

    // Labels of different sizes share a face, so whoever shapes, measures or loads glyphs calls
    // this first. HarfBuzz caches the scale of the FreeType face and must be told when it changes,
    // or advances would stay those of the old size.
    void setSize(int size) {
        if (size == px) return;
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        hb_ft_font_changed(hb);
        px = size;
    }
    // FreeType answers 0 for a character the font's character map lacks; glyph 0 is the font's
    // "missing" box.
    bool has(char32_t cp) const { return FT_Get_Char_Index(face, FT_ULong(cp)) != 0; }
};

namespace {

// Started at the first call and kept; a failed start is logged once and gives null from then on.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) logError("Label: FreeType cannot start");
        return l;
    }();
    return lib;
}

// Whether every table an sfnt font (TrueType or OpenType) lists lies inside its bytes:
// FreeType opens a font cut short without a word and then draws no glyph. Collections are
// left to FreeType.
bool tablesInside(const std::vector<uint8_t>& b) {
    // Big-endian reads, as sfnt stores its numbers: bytes 1 and 2 give 258. Neither helper checks
    // its position, so the size tests below must come before any read.
    auto be16 = [&](size_t at) { return size_t(b[at]) << 8 | b[at + 1]; };
    // 64 bits wide, so that adding a table's offset to its length below cannot wrap round and look
    // small.
    auto be32 = [&](size_t at) { return uint64_t(be16(at)) << 16 | be16(at + 2); };
    if (b.size() < 12) return false;
    if (std::equal(b.begin(), b.begin() + 4, "ttcf")) return true;
    const size_t tables = be16(4);
    // The 12-byte header is followed by one 16-byte record per table: 10 tables need at least 172
    // bytes. This also keeps the reads in the loop inside the data.
    if (tables == 0 || 12 + 16 * tables > b.size()) return false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        // A record holds the table's offset at byte 8 and its length at byte 12; a table may end
        // exactly at the end of the file.
        if (be32(record + 8) + be32(record + 12) > b.size()) return false;
    }
    return true;
}

// A face by file path (and face number, for font collections); a file that cannot be read
// is reported once and stays null.
LabelFace* fontFor(const std::string& path, int faceIndex = 0) {
    // Owns the faces. Entries are not removed, so the raw pointers kept in runs and glyphs stay
    // valid.
    static std::map<std::string, std::unique_ptr<LabelFace>> fonts;
    std::string key = path + "#" + std::to_string(faceIndex);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second.get();
    if (!library()) return nullptr;
    // The entry is made before the file is read. Each failure below leaves it null, and the next
    // call finds that null above, with no second read or log line.
    std::unique_ptr<LabelFace>& slot = fonts[key];
    // Read directly: system fonts live outside the game's search paths.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) data.clear();
    if (data.empty()) {
        logError("Label: cannot load font \"%s\": file not found", path.c_str());
        return nullptr;
    }
    auto f = std::make_unique<LabelFace>();
    f->path = path;
    f->bytes = std::move(data);
    // The bytes were moved into the face object first, because FreeType goes on pointing at the
    // buffer it is given here.
    if (FT_New_Memory_Face(library(), f->bytes.data(), FT_Long(f->bytes.size()), faceIndex, &f->face) != 0) {
        logError("Label: cannot load font \"%s\": not a font FreeType can read", path.c_str());
        return nullptr;
    }
    if (!tablesInside(f->bytes)) {
        FT_Done_Face(f->face);
        // Cleared so that the destructor does not release the face a second time.
        f->face = nullptr;
        logError("Label: cannot load font \"%s\": cut short or damaged (its tables run past its end)", path.c_str());
        return nullptr;
    }
    f->hb = hb_ft_font_create_referenced(f->face);
    // The size starts at 0, so this does set one: both libraries have a valid size before the
    // first shaping.
    f->setSize(12);
    slot = std::move(f);
    return slot.get();
}

// Follows symbolic links; a directory or a missing path gives false.
bool fileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// These folders must stay above kFallbacks, whose entries are built from them: globals in one
// source file are initialized from top to bottom.
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kNotoTrueType = "/usr/share/fonts/truetype/noto/";
const std::string kNotoOpenType = "/usr/share/fonts/opentype/noto/";

// The faces a label falls back on, in order. The pack holds trimmed copies under their
// own names; Debian's full fonts serve when the pack is not on the search paths.
struct Fallback {
    // Null when there is no packed copy to look for.
    const char* packed;
    std::string installed;
    int faceIndex; // in the installed file (the CJK collection holds JP, KR, SC, TC, HK)
};
// The order decides: the first face that has a character draws it.
const Fallback kFallbacks[] = {
    {"NotoSansArabic-Regular.ttf", kNotoTrueType + "NotoSansArabic-Regular.ttf", 0},
    {"NotoSansDevanagari-Regular.ttf", kNotoTrueType + "NotoSansDevanagari-Regular.ttf", 0},
    {"NotoSansCJKsc-Regular.otf", kNotoOpenType + "NotoSansCJK-Regular.ttc", 2},
    {nullptr, kDejaVu + "DejaVuSans.ttf", 0},
};

// A face of the chain, found by path now and read only when a character needs it (the CJK
// collection that Debian installs is large). A packed copy that cannot be read gives way to
// Debian's.
struct ChainFace {
    std::string packed, installed;
    int faceIndex = 0;
    LabelFace* face = nullptr;
    bool loaded = false;

    // The packed copy comes first when it was found, and its path is given even if get() had to
    // turn to the installed file.
    const std::string& path() const { return packed.empty() ? installed : packed; }
    // Tries at most once per chain, failures included. The face number applies to the installed
    // file alone; a packed copy is opened at face 0.
    LabelFace* get() {
        if (!loaded) {
            if (!packed.empty()) face = fontFor(packed);
            if (!face && !installed.empty()) face = fontFor(installed, faceIndex);
        }
        loaded = true;
        return face;
    }
};

// Only looks for files, so it is cheap enough to run on each relayout. Entries found in neither
// place are left out, which means each face in the chain has a path.
std::vector<ChainFace> fallbackChain() {
    std::vector<ChainFace> out;
    for (const Fallback& f : kFallbacks) {
        ChainFace c;
        if (f.packed) c.packed = FileUtils::getInstance().fullPathForFilename(f.packed);
        if (fileExists(f.installed)) c.installed = f.installed;
        c.faceIndex = f.faceIndex;
        if (!c.path().empty()) out.push_back(c);
    }
    return out;
}

bool isNeutralScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// A paragraph split into runs that share a bidi level, a face and a script: the units that
// HarfBuzz shapes.
struct Run {
    // Character positions in the paragraph's text, not bytes; end is one past the last.
    size_t start, end;
    // Bidi embedding level: even runs read left to right, odd ones right to left.
    int level;
    LabelFace* face;
    hb_script_t script;
};

// itemize() fills the text and the runs; advance and breakable stay empty until measure() has run,
// and lineRanges() needs both. An empty paragraph has no runs.
struct Paragraph {
    std::u32string text;
    std::vector<Run> runs;
    std::vector<float> advance;  // per character, at the layout size
    std::vector<bool> breakable; // a line may start at this character (a cluster start)
};

// Works in three passes: bidi levels, then scripts, then faces, merging neighbours that agree in
// all three. None of it depends on the font size, so one result serves each size that relayout()
// tries.
Paragraph itemize(std::u32string text, LabelFace* primary, std::vector<ChainFace>& chain) {
    Paragraph p;
    p.text = std::move(text);
    const size_t n = p.text.size();
    if (n == 0) return p;
    std::vector<FriBidiLevel> levels(n, 0);
    {
        std::vector<FriBidiCharType> types(n);
        std::vector<FriBidiBracketType> brackets(n);
        const auto* str = reinterpret_cast<const FriBidiChar*>(p.text.data());
        fribidi_get_bidi_types(str, FriBidiStrIndex(n), types.data());
        fribidi_get_bracket_types(str, FriBidiStrIndex(n), types.data(), brackets.data());
        // A neutral base lets the first strongly directed character set the paragraph's direction.
        FriBidiParType base = FRIBIDI_PAR_ON;
        // 0 means that FriBidi failed; the text is then laid out as plain left to right.
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), FriBidiStrIndex(n), &base,
                                                levels.data()) == 0)
            std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
    }
    hb_unicode_funcs_t* uni = hb_unicode_funcs_get_default();
    // Scripts: a neutral character (space, punctuation, mark) joins the script around it.
    std::vector<hb_script_t> scripts(n);
    // Carries the last real script forward: in "abc, " the comma and the space become Latin.
    // Neutral characters at the very start have nothing before them and are handled after the
    // loop.
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; ++i) {
        hb_script_t s = hb_unicode_script(uni, hb_codepoint_t(p.text[i]));
        if (!isNeutralScript(s)) last = s;
        scripts[i] = last;
    }
    size_t firstReal = 0;
    while (firstReal < n && isNeutralScript(scripts[firstReal])) ++firstReal;
    // Leading neutrals take the first real script: in "(1) abc" the first four characters become
    // Latin. Text with no real script at all, such as "123", is left as Common.
    for (size_t i = 0; i < firstReal && firstReal < n; ++i) scripts[i] = scripts[firstReal];
    // Faces: a neutral character stays in the face before it when that face has it.
    LabelFace* current = nullptr;
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = p.text[i];
        hb_script_t s = hb_unicode_script(uni, hb_codepoint_t(cp));
        LabelFace* face = nullptr;
        // Keeps spaces and punctuation from breaking a run in a fallback face, where the primary
        // face would otherwise claim them.
        if (current && isNeutralScript(s) && current->has(cp)) face = current;
        if (!face && primary->has(cp)) face = primary;
        // Asking a chain entry for its face may read the font file, so the loop stops at the first
        // face that has the character.
        for (size_t k = 0; !face && k < chain.size(); ++k)
            if (LabelFace* f = chain[k].get(); f && f->has(cp)) face = f;
        // No face has the character. It stays in the current run's face and comes out as glyph 0,
        // which getMissingGlyphCount() counts.
        if (!face) face = current ? current : primary;
        current = face;
        // Positions are visited in order, so the last run ends exactly at i and can simply grow by
        // one.
        if (!p.runs.empty() && p.runs.back().face == face && p.runs.back().level == int(levels[i]) &&
            p.runs.back().script == scripts[i]) {
            p.runs.back().end = i + 1;
        } else {
            p.runs.push_back(Run{i, i + 1, int(levels[i]), face, scripts[i]});
        }
    }
    return p;
}

// Shapes characters [from, to) of a run, with the whole paragraph as context.
hb_buffer_t* shape(const Paragraph& p, const Run& run, size_t from, size_t to, int px) {
    // The caller owns the buffer and must destroy it.
    hb_buffer_t* buf = hb_buffer_create();
    // The whole paragraph is passed with a range inside it, so letters at the edges of the range
    // join as their neighbours demand. It also makes cluster values positions in the paragraph,
    // which measure() and shapeLine() rely on.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(p.text.data()), int(p.text.size()), unsigned(from),
                        int(to - from));
    hb_buffer_set_direction(buf, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, run.script);
    // Direction and script are already set, so this fills in just the language.
    hb_buffer_guess_segment_properties(buf);
    run.face->setSize(px);
    hb_shape(run.face->hb, buf, nullptr, 0);
    return buf;
}

// Turns glyph advances into per-character ones for wrapping. Both arrays are reset first, since
// relayout() measures the same paragraph again at each size it tries.
void measure(Paragraph& p, int px) {
    p.advance.assign(p.text.size(), 0.f);
    p.breakable.assign(p.text.size(), false);
    for (const Run& run : p.runs) {
        hb_buffer_t* buf = shape(p, run, run.start, run.end, px);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned g = 0; g < count; ++g) {
            // Positions come in 1/64 pixel: 640 is 10 pixels. A cluster's whole advance goes to
            // its first character. If "fi" at 4 and 5 becomes one glyph, character 5 keeps advance
            // 0 and is not breakable, so a wrap cannot split the pair.
            p.advance[info[g].cluster] += float(pos[g].x_advance) / 64.f;
            p.breakable[info[g].cluster] = true;
        }
        hb_buffer_destroy(buf);
    }
}

// The text split at its line breaks, each paragraph itemized.
std::vector<Paragraph> paragraphsOf(const std::string& text, LabelFace* primary, std::vector<ChainFace>& chain) {
    std::vector<Paragraph> paragraphs;
    std::u32string all = decodeUtf8(text);
    size_t from = 0;
    // Always yields at least one paragraph: "" gives one empty one, and "a\n\nb" gives three, the
    // middle one empty, so blank lines keep their height.
    for (;;) {
        size_t nl = all.find(U'\n', from);
        paragraphs.push_back(itemize(all.substr(from, nl == std::u32string::npos ? nl : nl - from), primary, chain));
        if (nl == std::u32string::npos) break;
        from = nl + 1;
    }
    return paragraphs;
}

struct LineMetrics {
    float ascender = 0.f;
    float lineHeight = 0.f;
};

// Line metrics from every face the text uses, so that tall scripts keep their marks.
LineMetrics lineMetricsAt(const std::vector<Paragraph>& paragraphs, LabelFace* primary, int px) {
    float asc = 0.f, desc = 0.f, height = 0.f;
    // The primary face is always counted, so empty text still has a line height.
    std::vector<LabelFace*> used{primary};
    for (const Paragraph& p : paragraphs)
        for (const Run& r : p.runs)
            if (std::find(used.begin(), used.end(), r.face) == used.end()) used.push_back(r.face);
    for (LabelFace* f : used) {
        f->setSize(px);
        const FT_Size_Metrics& m = f->face->size->metrics;
        asc = std::max(asc, float(m.ascender) / 64.f);
        // FreeType gives the descender as a negative number below the baseline; the sign is turned
        // to make it a depth.
        desc = std::max(desc, -float(m.descender) / 64.f);
        if (f == primary) height = float(m.height) / 64.f;
    }
    // The primary face's own line height is a minimum. With height 18, ascent 15 and depth 4,
    // lines are 19 apart and do not overlap.
    return {asc, std::max(height, asc + desc)};
}

// The paragraph's runs cut to characters [from, to), in screen order.
std::vector<Run> runsInScreenOrder(const Paragraph& p, size_t from, size_t to) {
    std::vector<Run> runs;
    // Cut to the line before reordering, because the bidi rules reverse runs within one line, not
    // across a wrapped paragraph.
    for (const Run& r : p.runs) {
        size_t a = std::max(r.start, from), b = std::min(r.end, to);
        if (a < b) runs.push_back(Run{a, b, r.level, r.face, r.script});
    }
    // Reverse every stretch at or above each level, from the highest down to the lowest odd one.
    int maxLevel = 0, minOdd = 1000;
    for (const Run& r : runs) {
        maxLevel = std::max(maxLevel, r.level);
        if (r.level & 1) minOdd = std::min(minOdd, r.level);
    }
    // Runs A B C D at levels 0 1 2 1: level 2 turns C alone, level 1 turns B C D, giving A D C B.
    // Only whole runs move here; HarfBuzz already puts the glyphs inside a right-to-left run in
    // screen order.
    for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < lvl) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= lvl) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    }
    return runs;
}

// A measured paragraph's lines as ranges of its characters, wrapped to boxW (0: no
// wrapping). linesBefore: the label has lines above this paragraph.
std::vector<std::pair<size_t, size_t>> lineRanges(const Paragraph& p, float boxW, bool linesBefore) {
    std::vector<std::pair<size_t, size_t>> lines;
    const size_t n = p.text.size();
    size_t lineStart = 0, wordStart = 0; // wordStart 0: no space on the line yet
    float width = 0.f;
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = p.text[i];
        float adv = p.advance[i];
        // A space never causes a wrap, so it may hang past the edge. Requiring i > lineStart puts
        // at least one character on a line, however narrow the box. With "ab cd", 10 per character
        // and a box of 40, "d" would reach 50: the first line is [0, 2) and the next starts at 3.
        if (boxW > 0 && width + adv > boxW && cp != U' ' && i > lineStart && p.breakable[i]) {
            // Wrap at the last space of the line, or break the word when it has none.
            size_t end = wordStart > lineStart ? wordStart : i;
            // Remembered before the trailing spaces are trimmed, so those spaces belong to neither
            // line.
            size_t next = end;
            while (end > lineStart && p.text[end - 1] == U' ') --end;
            lines.emplace_back(lineStart, end);
            lineStart = next;
            wordStart = lineStart;
            width = 0.f;
            // Characters from the new line's start up to i were already passed; their width moves
            // to the new line. In the example above that is "c", 10.
            for (size_t k = lineStart; k < i; ++k) width += p.advance[k];
        }
        // Applies to a later paragraph too: in a box, "a\n b" puts "b" at the edge. The label's
        // first line keeps its leading spaces, as does text without a box width.
        if (i == lineStart && cp == U' ' && (linesBefore || !lines.empty()) && boxW > 0) {
            ++lineStart; // a wrapped line does not start with a space
            wordStart = lineStart;
            continue;
        }
        width += adv;
        if (cp == U' ') wordStart = i + 1;
    }
    // Added even when empty, so that a blank paragraph still takes up a line.
    lines.emplace_back(lineStart, n);
    return lines;
}

} // namespace

std::string Label::systemFontPath(const std::string& fontName) {
    // Names the game asks for, and the Debian fonts that stand in for them.
    struct Entry {
        const char* name;
        const char* liberation;
        const char* dejavu;
    };
    static const Entry kTable[] = {
        {"Arial", "LiberationSans-Regular.ttf", "DejaVuSans.ttf"},
        {"Arial Rounded MT Bold", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
        {"Arial Bold", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
        {"Arial-BoldMT", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
        {"Helvetica", "LiberationSans-Regular.ttf", "DejaVuSans.ttf"},
        {"Helvetica-Bold", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
        {"Times New Roman", "LiberationSerif-Regular.ttf", "DejaVuSerif.ttf"},
        {"Courier New", "LiberationMono-Regular.ttf", "DejaVuSansMono.ttf"},
    };
    // A name missing from the table is served as Arial.
    const Entry* e = &kTable[0];
    for (const Entry& x : kTable)
        if (fontName == x.name) e = &x;
    // Tries the closest match first: "Arial Bold" looks for LiberationSans-Bold, then
    // DejaVuSans-Bold, then plain DejaVuSans. Returns "" when none is installed.
    for (const std::string& p : {kLiberation + e->liberation, kDejaVu + e->dejavu, kDejaVu + "DejaVuSans.ttf"})
        if (fileExists(p)) return p;
    return "";
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (path.empty()) {
        if (firstReport("font " + fontFile))
            logError("Label: cannot load font \"%s\": file not found", fontFile.c_str());
        return nullptr;
    }
    auto* l = new Label();
    if (l->initWithFont(text, path, fontSize, dimensions, hAlign, vAlign)) return static_cast<Label*>(l->autorelease());
    delete l;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    std::string path = systemFontPath(fontName);
    if (path.empty()) {
        logError("Label: no font installed for \"%s\"", fontName.c_str());
        return nullptr;
    }
    auto* l = new Label();
    if (l->initWithFont(text, path, fontSize, dimensions, hAlign, vAlign)) {
        // Set after a successful init, so it marks labels made by font name rather than by file.
        l->_systemFontName = fontName;
        return static_cast<Label*>(l->autorelease());
    }
    delete l;
    return nullptr;
}

// Needed even if others still hold the texture, since its restore callback points at this label.
Label::~Label() { dropTexture(); }

void Label::dropTexture() {
    if (!_texture) return;
    // Cleared before the release: the texture may outlive this reference, and the callback would
    // then touch a label that is gone.
    _texture->setRestore(nullptr);
    _texture->release();
    _texture = nullptr;
}

bool Label::initWithFont(const std::string& text, const std::string& fontPath, float size, const Size& dimensions,
                         TextHAlignment h, TextVAlignment v) {
    // Loads the primary face into the cache, so an unreadable font fails here and relayout() can
    // count on it.
    if (!Node::init() || !fontFor(fontPath)) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _text = text;
    _fontPath = fontPath;
    _fontSize = std::max(1.f, size);
    _dimensions = dimensions;
    _hAlign = h;
    _vAlign = v;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    // Setting the same text again costs neither a layout nor a new drawing.
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setDimensions(float width, float height) {
    // 0 means no limit on that side; negative values become 0.
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    relayout();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlign = h;
    _vAlign = v;
    // Alignment moves finished lines inside the box and does not change the wrapping, so a redraw
    // is enough.
    _textureDirty = true;
}

void Label::setOverflow(Overflow overflow) {
    _overflow = overflow;
    relayout();
}

void Label::setSystemFontSize(float size) {
    // Starts again from the size asked for; any earlier shrinking is worked out anew.
    _fontSize = std::max(1.f, size);
    relayout();
}

// Shapes one line of a paragraph (a nested type, so that it may build the label's lines).
struct Label::LineShaper {
    static Line shapeLine(const Paragraph& p, size_t from, size_t to, int px);
};

// Characters [from, to) of a paragraph in screen order, shaped run by run.
Label::Line Label::LineShaper::shapeLine(const Paragraph& p, size_t from, size_t to, int px) {
    Line line;
    for (const Run& r : runsInScreenOrder(p, from, to)) {
        // Each line is shaped afresh, as a cut may change its glyphs. The line's width is
        // therefore summed from these glyphs, not from the advances of measure().
        hb_buffer_t* buf = shape(p, r, r.start, r.end, px);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned g = 0; g < count; ++g) {
            Glyph gl;
            gl.face = r.face;
            // After shaping, HarfBuzz's codepoint field holds the glyph's index in the face, not a
            // character.
            gl.index = info[g].codepoint;
            // Counted from the start of the paragraph, not of the whole text.
            gl.character = int(info[g].cluster);
            gl.advance = float(pos[g].x_advance) / 64.f;
            gl.offsetX = float(pos[g].x_offset) / 64.f;
            gl.offsetY = float(pos[g].y_offset) / 64.f;
            line.width += gl.advance;
            line.glyphs.push_back(gl);
        }
        hb_buffer_destroy(buf);
    }
    return line;
}

void Label::relayout() {
    LabelFace* primary = fontFor(_fontPath);
    if (!primary) return;
    std::vector<ChainFace> chain = fallbackChain();
    float boxW = _dimensions.width, boxH = _dimensions.height;
    std::vector<Paragraph> paragraphs = paragraphsOf(_text, primary, chain);

    // Replaces the lines, the metrics and the text size on each call, so what remains is the
    // layout of the last size tried.
    auto layoutAt = [&](int px) {
        const LineMetrics metrics = lineMetricsAt(paragraphs, primary, px);
        _ascender = metrics.ascender;
        _lineHeight = metrics.lineHeight;
        _lines.clear();
        for (Paragraph& p : paragraphs) {
            measure(p, px);
            // The flag is worked out once, before this paragraph adds lines of its own, so it
            // tells only of the paragraphs above.
            for (const auto& [from, to] : lineRanges(p, boxW, !_lines.empty()))
                _lines.push_back(LineShaper::shapeLine(p, from, to, px));
        }
        float maxW = 0.f;
        for (const Line& l : _lines) maxW = std::max(maxW, l.width);
        _textSize = Size(std::ceil(maxW), std::ceil(_lineHeight * float(_lines.size())));
    };

    int px = std::max(1, int(std::lround(_fontSize)));
    layoutAt(px);
    if (_overflow == Overflow::SHRINK && (boxW > 0 || boxH > 0)) {
        auto fits = [&] {
            // A side without a limit always fits.
            bool wOk = boxW <= 0 || _textSize.width <= boxW;
            bool hOk = boxH <= 0 || _textSize.height <= boxH;
            return wOk && hOk;
        };
        while (px > 1 && !fits()) layoutAt(--px);
    }
    // May be below _fontSize, which is left alone so that a shorter text can grow back.
    _renderSize = float(px);
    // A given box side wins over the text's own size; glyphs that reach beyond it are clipped in
    // rasterize().
    setContentSize(Size(boxW > 0 ? boxW : _textSize.width, boxH > 0 ? boxH : _textSize.height));
    _textureDirty = true;
}

int Label::getMissingGlyphCount() const {
    // Counts glyphs, not characters, across the lines of the current layout.
    int missing = 0;
    for (const Line& l : _lines)
        for (const Glyph& g : l.glyphs) missing += g.index == 0 ? 1 : 0;
    return missing;
}

// In screen order, so positions in a right-to-left run go down from left to right. A line number
// out of range gives an empty list.
std::vector<int> Label::getGlyphCharacters(int line) const {
    std::vector<int> out;
    if (line < 0 || line >= int(_lines.size())) return out;
    for (const Glyph& g : _lines[size_t(line)].glyphs) out.push_back(g.character);
    return out;
}

// Entry for entry in step with getGlyphCharacters(): the font file that draws each glyph.
std::vector<std::string> Label::getGlyphFonts(int line) const {
    std::vector<std::string> out;
    if (line < 0 || line >= int(_lines.size())) return out;
    for (const Glyph& g : _lines[size_t(line)].glyphs) out.push_back(g.face ? g.face->path : "");
    return out;
}

// Finds the files without opening them; the label's own font is not among them.
std::vector<std::string> Label::fallbackFontPaths() {
    std::vector<std::string> out;
    for (const ChainFace& f : fallbackChain()) out.push_back(f.path());
    return out;
}

void Label::rasterize() {
    // Cleared first, so a label that cannot be drawn is not tried again on each visit, only after
    // the next change.
    _textureDirty = false;
    int w = int(std::ceil(_contentSize.width)), h = int(std::ceil(_contentSize.height));
    if (!fontFor(_fontPath) || w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) {
        dropTexture();
        return;
    }
    int px = int(_renderSize);
    Image img(w, h);
    // The four channels get the same coverage value, which is white in premultiplied form; draw()
    // adds the colour, so a new colour needs no new texture.
    img.setPremultiplied(true);
    float totalH = _lineHeight * float(_lines.size());
    // Negative when the text is taller than the box: 60 in a box of 40, centred, starts at -10 and
    // loses its edges evenly.
    float top = _vAlign == TextVAlignment::TOP      ? 0.f
                : _vAlign == TextVAlignment::CENTER ? (float(h) - totalH) / 2.f
                                                    : float(h) - totalH;
    uint8_t* pixels = img.getData();
    for (size_t li = 0; li < _lines.size(); ++li) {
        const Line& line = _lines[li];
        float x = _hAlign == TextHAlignment::LEFT     ? 0.f
                  : _hAlign == TextHAlignment::CENTER ? (float(w) - line.width) / 2.f
                                                      : float(w) - line.width;
        // Rounded to a whole pixel so that the glyphs of a line share one baseline: 18.5 + 15
        // gives 34.
        float baseline = std::round(top + _lineHeight * float(li) + _ascender);
        for (const Glyph& gl : line.glyphs) {
            LabelFace* f = const_cast<LabelFace*>(gl.face);
            // The shared face may have been left at another size by another label or by layout.
            f->setSize(px);
            // A glyph that fails to load is left blank, but its advance still counts, so the rest
            // of the line stays in place.
            if (FT_Load_Glyph(f->face, gl.index, FT_LOAD_RENDER) == 0) {
                FT_GlyphSlot g = f->face->glyph;
                const FT_Bitmap& bm = g->bitmap;
                int ox = int(std::lround(x + gl.offsetX)) + g->bitmap_left;
                // HarfBuzz offsets and bitmap_top point up while image rows go down, hence the
                // minus signs: baseline 34 and bitmap_top 11 start at row 23.
                int oy = int(std::lround(baseline - gl.offsetY)) - g->bitmap_top;
                if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    for (unsigned r = 0; r < bm.rows; ++r) {
                        int yy = oy + int(r);
                        if (yy < 0 || yy >= h) continue;
                        for (unsigned c = 0; c < bm.width; ++c) {
                            int xx = ox + int(c);
                            if (xx < 0 || xx >= w) continue;
                            uint8_t cov = bm.buffer[r * unsigned(std::abs(bm.pitch)) + c];
                            uint8_t* p = &pixels[(size_t(yy) * size_t(w) + size_t(xx)) * 4];
                            // Keeps the stronger value where glyph boxes overlap, so a mark's
                            // empty corner does not wipe out the letter under it: 0 over 200 stays
                            // 200.
                            uint8_t v = std::max(p[3], cov);
                            p[0] = p[1] = p[2] = p[3] = v;
                        }
                    }
                }
            }
            x += gl.advance;
        }
    }
    // Same size: the texture is refilled in place and keeps its reference and restore callback.
    if (_texture && _texture->getPixelsWide() == w && _texture->getPixelsHigh() == h) {
        _texture->updateWithImage(img);
    } else {
        dropTexture();
        _texture = Texture2D::createWithImage(img);
        if (_texture) {
            // Paired with the release in dropTexture().
            _texture->retain();
            // After a lost context the text is drawn again the next time it shows.
            _texture->setRestore([this](Texture2D&) { _textureDirty = true; });
        }
    }
}

void Label::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // The glyphs are drawn only when something will show them.
    if (renderer && _visible && _textureDirty) rasterize();
    Node::visit(renderer, parentTransform);
}

void Label::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !_texture || _texture->getName() == 0) return;
    Color3B nc = getDisplayedColor();
    // Tints the text colour with the node's displayed colour, channel by channel: 128 and 200 give
    // 128 * 200 / 255 = 100.
    Color3B tc(uint8_t(nc.r * _textColor.r / 255), uint8_t(nc.g * _textColor.g / 255),
               uint8_t(nc.b * _textColor.b / 255));
    // Premultiplied to match the texture's pixels; node opacity and text alpha multiply in the
    // same way.
    Color4B c = premultipliedColor(tc, uint8_t(getDisplayedOpacity() * _textColor.a / 255));
    // The quad has the texture's size, the content size rounded up, so each texel covers exactly
    // one unit before the world transform.
    float w = float(_texture->getPixelsWide()), h = float(_texture->getPixelsHigh());
    renderer->addQuad(_texture, _blend, _globalZOrder, world, Size(w, h), c, 0, 0, 1, 1);
}

} // namespace engine
