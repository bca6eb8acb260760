// Plain value types shared by the whole engine: points, sizes, rectangles, colours and
// 2-D affine transforms. Coordinates are in points with y upwards unless a name says
// "InView" (pixels of the view, y downwards).
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// ---- Vec2: a point or a displacement -------------------------------------------------
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // No check for zero: dividing by 0.f gives infinities or NaN, so the caller makes sure that s
    // is not zero.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact float comparison without a tolerance: two points reached by different arithmetic can
    // differ in the last bit and compare unequal.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when only comparing distances; the other side must then be squared
    // too. (3, 4) gives 25, to be held against a radius of 5 as 5 * 5.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    Vec2 getNormalized() const {
        float l = length();
        // The test keeps a zero vector from being divided by its own length: it comes back as (0,
        // 0), so the result is not always of length 1. (3, 4) has length 5 and gives (0.6, 0.8).
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }
    // Angle of the vector in radians, counter-clockwise from +x.
    float getAngle() const { return std::atan2(y, x); }
    // The reverse of getAngle() for a vector of length 1: an angle of kPi / 2 gives about (0, 1),
    // straight up.
    static Vec2 forAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }

    // Only declared here, because Vec2 is still incomplete inside its own body; the values follow
    // the struct. There, inline lets every source file include the header without duplicate
    // definitions, and constexpr sets the values at compile time, so other static initialisers can
    // rely on them. The constants of the other types work the same way.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

// ---- Size -------------------------------------------------------------------------------
struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// ---- Rect: origin is the lower-left corner ----------------------------------------------
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    // The sums assume that width is not negative; with a negative one this edge would lie left of
    // getMinX().
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }

    // Edges count as inside a rectangle of width and height above zero; a rectangle of
    // zero width or height (a node at scale 0) contains no point, not even its corner.
    bool containsPoint(const Vec2& p) const {
        // Both ends are inclusive: a rectangle at (10, 10) of size 20 by 20 contains (30, 30). Two
        // rectangles side by side therefore both contain a point on their shared edge, and a
        // caller that wants a single hit must choose between them.
        return size.width > 0.f && size.height > 0.f && p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() &&
               p.y <= getMaxY();
    }
    // Rectangles that only touch along an edge intersect.
    bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the answer. Spans 0 to 10 and 10 to 20 leave
        // no gap, since 10 < 10 is false. Unlike containsPoint(), this has no size check, so a
        // rectangle of zero width lying inside another still intersects it.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const;
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

// ---- Colours ----------------------------------------------------------------------------
struct Color3B {
    // A default colour is white, not black or zero as with the geometric types.
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Color3B carries no alpha, so it has to be given here, on the 0 to 255 scale.
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, BLACK, TRANSPARENT_BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::TRANSPARENT_BLACK{0, 0, 0, 0};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by a float maps 0 to 255 onto 0 to 1 and avoids integer division, which would turn
    // everything below 255 into 0. Being explicit, it keeps a byte colour from turning into a
    // float one unnoticed.
    constexpr explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    // Only the colour bytes are divided; a_ is taken as it is, so it belongs on the 0 to 1 scale,
    // not 0 to 255.
    constexpr Color4F(const Color3B& c, float a_) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    Color4B toColor4B() const;
};

// ---- AffineTransform: [a c tx; b d ty; 0 0 1] applied to column vectors -----------------
struct AffineTransform {
    // The defaults form the identity, so a fresh transform leaves points where they are.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    // (a, b) is where the x axis goes, (c, d) where the y axis goes, and (tx, ty) is added last.
    // With {2, 0, 0, 3, 10, 20} the point (1, 1) becomes (12, 23).
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const;
    // this * other: other is applied first, then this.
    AffineTransform concat(const AffineTransform& o) const {
        // Order matters. A move by (10, 0) concatenated with a scale by 2 takes (1, 0) to 2 and
        // then 12; the scale concatenated with the move takes it to 11 and then 22. The values are
        // listed in member order: a, b, c, d, tx, ty.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverted() const;
    // The move happens before this transform, so it is measured in the transform's own axes: on a
    // scale by 2, translated(5, 0) gives a tx of 10.
    AffineTransform translated(float x, float y) const { return concat({1, 0, 0, 1, x, y}); }
    // Scales about the local origin; tx and ty stay as they are.
    AffineTransform scaled(float sx, float sy) const { return concat({sx, 0, 0, sy, 0, 0}); }
    // Rotated by an angle in radians, counter-clockwise.
    AffineTransform rotated(float radians) const;
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }

    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{1, 0, 0, 1, 0, 0};

// Degrees and radians.
constexpr float kPi = 3.14159265358979323846f;
constexpr float degreesToRadians(float deg) { return deg * kPi / 180.f; }
constexpr float radiansToDegrees(float rad) { return rad * 180.f / kPi; }

// A pair of GL blend factors (source, destination) as GL enum numbers.
struct BlendFunc {
    // The default pair expects colours already multiplied by their alpha: red 0.5 at alpha 0.5
    // over red 1 gives 0.5 + 1 * (1 - 0.5) = 1.
    uint32_t src = 1;      // GL_ONE
    uint32_t dst = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc ALPHA_PREMULTIPLIED, ALPHA_NON_PREMULTIPLIED, ADDITIVE, DISABLE;
};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x0303};
// For colours not yet multiplied by alpha: 0x0302 is GL_SRC_ALPHA, so blending does that
// multiplication. Using it on premultiplied colours would apply alpha twice and darken soft edges.
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302, 0x0303};
// The destination is kept whole and the source, weighted by its alpha, is added on top, so drawing
// can only brighten.
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302, 1};
// Source times one plus destination times zero: the new pixel replaces the old one whatever its
// alpha.
inline constexpr BlendFunc BlendFunc::DISABLE{1, 0};

} // namespace engine
