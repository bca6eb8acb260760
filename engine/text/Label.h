// Text labels drawn with FreeType: from a TrueType file (resolved through FileUtils) or
// from a system font name mapped to a font that Debian installs.
//
// Text is shaped with HarfBuzz (joining, marks, kerning) and laid out right to left where
// FriBidi says so, the paragraph's direction coming from its first strong letter. A
// character the label's font lacks comes from the first face of the fallback chain that
// has it (fallbackFontPaths()); only a character no face has shows the missing-glyph box.
//
// Content size: the box (dimensions) when one is given, else the measured text; a box
// of width 0 fits the text's width, height 0 its height. Text wraps at spaces to a box
// of non-zero width. Anchor (0.5, 0.5). Font sizes are in points, one pixel each.
// Labels measure their text with no GL context too; they are only drawn with one.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Texture2D;
struct LabelFace;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    enum class Overflow {
        NONE,  // text may run out of the box
        SHRINK // the font size goes down until the text fits the box
    };

    // ---- Factories: autoreleased; null with a log line naming the font when it cannot be read ----
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    ~Label() override;

    // The font file used for a system font name ("Arial", "Arial Rounded MT Bold", ...):
    // Liberation fonts, DejaVu when those are missing; "" when neither is installed.
    static std::string systemFontPath(const std::string& fontName);
    // The fallback chain, in the order faces are tried: Noto faces for Arabic, Devanagari
    // and Chinese, Japanese and Korean, each found by its file name in the search paths
    // (the asset pack packs them) or else where Debian installs it, then DejaVu Sans.
    // Faces found in neither place are left out; a face is read when a character needs it.
    static std::vector<std::string> fallbackFontPaths();

    // ---- Text and look ----
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // The colour of the glyphs (multiplied by the node's colour and opacity).
    void setTextColor(const Color4B& color) { _textColor = color; }
    const Color4B& getTextColor() const { return _textColor; }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    // ---- Box and alignment ----
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlign, v); }
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }

    // ---- Font size: the size asked for; SHRINK may draw smaller (getRenderingFontSize) ----
    float getSystemFontSize() const { return _fontSize; }
    void setSystemFontSize(float size);
    float getTTFFontSize() const { return _fontSize; }
    void setTTFFontSize(float size) { setSystemFontSize(size); }
    float getRenderingFontSize() const { return _renderSize; }
    // The font file drawn with: the TrueType file, or the file a system font name maps to.
    const std::string& getFontPath() const { return _fontPath; }
    // The system font name the label was made with ("Arial"); "" for a TrueType label.
    const std::string& getSystemFontName() const { return _systemFontName; }
    int getStringNumLines() const { return int(_lines.size()); }
    // The measured text (before any box), in points.
    const Size& getTextSize() const { return _textSize; }
    // Glyphs that no face of the chain has, drawn as missing-glyph boxes.
    int getMissingGlyphCount() const;
    // For each glyph of a line, left to right on screen: the index of the character it
    // comes from, counted in code points from the start of the line's paragraph.
    std::vector<int> getGlyphCharacters(int line) const;
    // The font file each glyph of a line is drawn from, left to right.
    std::vector<std::string> getGlyphFonts(int line) const;

    void draw(Renderer* renderer, const AffineTransform& world) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

private:
    bool initWithFont(const std::string& text, const std::string& fontPath, float size, const Size& dimensions,
                      TextHAlignment h, TextVAlignment v);
    void relayout();
    struct LineShaper;
    void rasterize();
    // Lets go of the texture (and of its way back after a lost context).
    void dropTexture();

    std::string _text;
    std::string _fontPath;
    std::string _systemFontName;
    float _fontSize = 12.f;
    float _renderSize = 12.f;
    Size _dimensions;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    Overflow _overflow = Overflow::NONE;
    Color4B _textColor = Color4B::WHITE;
    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;

    // A shaped glyph in a line, in screen order; positions in pixels at the rendering size.
    struct Glyph {
        const LabelFace* face = nullptr;
        unsigned index = 0; // 0: the face's missing-glyph box
        int character = 0;
        float advance = 0.f, offsetX = 0.f, offsetY = 0.f;
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0.f;
    };
    std::vector<Line> _lines;
    Size _textSize;
    float _lineHeight = 0.f;
    float _ascender = 0.f;
    Texture2D* _texture = nullptr;
    bool _textureDirty = true;
};

} // namespace engine
