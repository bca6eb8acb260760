#include "engine/text/Label.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// ---- Fonts: one FreeType library and one face per file, for the life of the process ----
struct Font {
    std::vector<uint8_t> bytes;
    FT_Face face = nullptr;
};

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) logError("Label: FreeType cannot start");
        return l;
    }();
    return lib;
}

Font* fontFor(const std::string& path) {
    static std::map<std::string, std::unique_ptr<Font>> fonts;
    auto it = fonts.find(path);
    if (it != fonts.end()) return it->second.get();
    if (!library()) return nullptr;
    // Read directly: system fonts live outside the game's search paths.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) data.clear();
    if (data.empty()) {
        logError("Label: cannot load font \"%s\": file not found", path.c_str());
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->bytes = std::move(data);
    if (FT_New_Memory_Face(library(), f->bytes.data(), FT_Long(f->bytes.size()), 0, &f->face) != 0) {
        logError("Label: cannot load font \"%s\": not a font FreeType can read", path.c_str());
        return nullptr;
    }
    return (fonts[path] = std::move(f)).get();
}

bool fileExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Glyphs a font lacks are taken from DejaVu Sans when it has them.
Font* fallbackFont() {
    static Font* f = fileExists(kDejaVu + "DejaVuSans.ttf") ? fontFor(kDejaVu + "DejaVuSans.ttf") : nullptr;
    return f;
}

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra <= 0 ? c : char32_t(c & (0x3F >> extra));
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD); // a broken sequence shows as one replacement mark
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// The face that has the glyph (the label's own, else the fallback), sized.
FT_Face faceFor(FT_Face primary, char32_t cp, int px) {
    if (FT_Get_Char_Index(primary, FT_ULong(cp)) != 0) return primary;
    Font* fb = fallbackFont();
    if (fb && fb->face != primary && FT_Get_Char_Index(fb->face, FT_ULong(cp)) != 0) {
        FT_Set_Pixel_Sizes(fb->face, 0, FT_UInt(px));
        return fb->face;
    }
    return primary;
}

float advanceOf(FT_Face primary, char32_t cp, int px) {
    FT_Face f = faceFor(primary, cp, px);
    if (FT_Load_Char(f, FT_ULong(cp), FT_LOAD_DEFAULT) != 0) return 0.f;
    return float(f->glyph->advance.x) / 64.f;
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
    const Entry* e = &kTable[0];
    for (const Entry& x : kTable)
        if (fontName == x.name) e = &x;
    for (const std::string& p : {kLiberation + e->liberation, kDejaVu + e->dejavu, kDejaVu + "DejaVuSans.ttf"})
        if (fileExists(p)) return p;
    return "";
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fontFile);
    if (path.empty()) {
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
    if (l->initWithFont(text, path, fontSize, dimensions, hAlign, vAlign)) return static_cast<Label*>(l->autorelease());
    delete l;
    return nullptr;
}

Label::~Label() {
    if (_texture) _texture->release();
}

bool Label::initWithFont(const std::string& text, const std::string& fontPath, float size, const Size& dimensions,
                         TextHAlignment h, TextVAlignment v) {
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
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    relayout();
}

void Label::setAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlign = h;
    _vAlign = v;
    _textureDirty = true;
}

void Label::setOverflow(Overflow overflow) {
    _overflow = overflow;
    relayout();
}

void Label::setSystemFontSize(float size) {
    _fontSize = std::max(1.f, size);
    relayout();
}

void Label::relayout() {
    Font* font = fontFor(_fontPath);
    if (!font) return;
    FT_Face face = font->face;
    std::u32string text = decodeUtf8(_text);
    float boxW = _dimensions.width, boxH = _dimensions.height;

    auto layoutAt = [&](int px) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        _lineHeight = float(face->size->metrics.height) / 64.f;
        _ascender = float(face->size->metrics.ascender) / 64.f;
        _lines.clear();
        Line line;
        float wordStartWidth = 0.f;
        size_t wordStart = 0;
        for (char32_t cp : text) {
            if (cp == U'\n') {
                _lines.push_back(line);
                line = Line();
                wordStart = 0;
                continue;
            }
            float adv = advanceOf(face, cp, px);
            FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
            if (boxW > 0 && line.width + adv > boxW && cp != U' ' && !line.text.empty()) {
                // Wrap at the last space of the line, or break the word when it has none.
                if (wordStart > 0) {
                    Line rest;
                    rest.text = line.text.substr(wordStart);
                    rest.width = line.width - wordStartWidth;
                    line.text.resize(wordStart);
                    line.width = wordStartWidth;
                    while (!line.text.empty() && line.text.back() == U' ') {
                        line.text.pop_back();
                        line.width -= advanceOf(face, U' ', px);
                        FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
                    }
                    _lines.push_back(line);
                    line = rest;
                } else {
                    _lines.push_back(line);
                    line = Line();
                }
                wordStart = 0;
            }
            if (line.text.empty() && cp == U' ' && !_lines.empty() && boxW > 0) continue;
            line.text.push_back(cp);
            line.width += adv;
            if (cp == U' ') {
                wordStart = line.text.size();
                wordStartWidth = line.width;
            }
        }
        _lines.push_back(line);
        float maxW = 0.f;
        for (const Line& l : _lines) maxW = std::max(maxW, l.width);
        _textSize = Size(std::ceil(maxW), std::ceil(_lineHeight * float(_lines.size())));
    };

    int px = std::max(1, int(std::lround(_fontSize)));
    layoutAt(px);
    if (_overflow == Overflow::SHRINK && (boxW > 0 || boxH > 0)) {
        auto fits = [&] {
            bool wOk = boxW <= 0 || _textSize.width <= boxW;
            bool hOk = boxH <= 0 || _textSize.height <= boxH;
            // A wrapped word that was broken in the middle does not fit either.
            return wOk && hOk;
        };
        while (px > 1 && !fits()) layoutAt(--px);
    }
    _renderSize = float(px);
    setContentSize(Size(boxW > 0 ? boxW : _textSize.width, boxH > 0 ? boxH : _textSize.height));
    _textureDirty = true;
}

void Label::rasterize() {
    _textureDirty = false;
    Font* font = fontFor(_fontPath);
    int w = int(std::ceil(_contentSize.width)), h = int(std::ceil(_contentSize.height));
    if (!font || w <= 0 || h <= 0 || w > Image::kMaxSide || h > Image::kMaxSide) {
        if (_texture) _texture->release();
        _texture = nullptr;
        return;
    }
    FT_Face face = font->face;
    int px = int(_renderSize);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
    Image img(w, h);
    img.setPremultiplied(true);
    float totalH = _lineHeight * float(_lines.size());
    float top = _vAlign == TextVAlignment::TOP      ? 0.f
                : _vAlign == TextVAlignment::CENTER ? (float(h) - totalH) / 2.f
                                                    : float(h) - totalH;
    uint8_t* pixels = img.getData();
    for (size_t li = 0; li < _lines.size(); ++li) {
        const Line& line = _lines[li];
        float x = _hAlign == TextHAlignment::LEFT     ? 0.f
                  : _hAlign == TextHAlignment::CENTER ? (float(w) - line.width) / 2.f
                                                      : float(w) - line.width;
        int baseline = int(std::lround(top + _lineHeight * float(li) + _ascender));
        for (char32_t cp : line.text) {
            FT_Face f = faceFor(face, cp, px);
            if (FT_Load_Char(f, FT_ULong(cp), FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = f->glyph;
            const FT_Bitmap& bm = g->bitmap;
            int ox = int(std::lround(x)) + g->bitmap_left, oy = baseline - g->bitmap_top;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (unsigned r = 0; r < bm.rows; ++r) {
                    int yy = oy + int(r);
                    if (yy < 0 || yy >= h) continue;
                    for (unsigned c = 0; c < bm.width; ++c) {
                        int xx = ox + int(c);
                        if (xx < 0 || xx >= w) continue;
                        uint8_t cov = bm.buffer[r * unsigned(std::abs(bm.pitch)) + c];
                        uint8_t* p = &pixels[(size_t(yy) * size_t(w) + size_t(xx)) * 4];
                        uint8_t v = std::max(p[3], cov);
                        p[0] = p[1] = p[2] = p[3] = v;
                    }
                }
            }
            x += float(g->advance.x) / 64.f;
            if (f != face) FT_Set_Pixel_Sizes(face, 0, FT_UInt(px));
        }
    }
    if (_texture && _texture->getPixelsWide() == w && _texture->getPixelsHigh() == h) {
        _texture->updateWithImage(img);
    } else {
        if (_texture) _texture->release();
        _texture = Texture2D::createWithImage(img);
        if (_texture) _texture->retain();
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
    Color3B tc(uint8_t(nc.r * _textColor.r / 255), uint8_t(nc.g * _textColor.g / 255),
               uint8_t(nc.b * _textColor.b / 255));
    Color4B c = premultipliedColor(tc, uint8_t(getDisplayedOpacity() * _textColor.a / 255));
    float w = float(_texture->getPixelsWide()), h = float(_texture->getPixelsHigh());
    V2F_C4B_T2F_Quad q;
    q.bl = {Vec2(0, 0), c, 0, 1};
    q.br = {Vec2(w, 0), c, 1, 1};
    q.tl = {Vec2(0, h), c, 0, 0};
    q.tr = {Vec2(w, h), c, 1, 0};
    renderer->addQuads(_texture, _blend, _globalZOrder, world, &q, 1);
}

} // namespace engine
