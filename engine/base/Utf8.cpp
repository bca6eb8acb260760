/*
 * Converts between UTF-8 bytes and code points in both directions. decodeUtf8 takes a length and a
 * smallest legal value from the lead byte, gathers continuation bytes, then judges the result;
 * appendUtf8 picks one to four bytes by range. Neither reports an error: what cannot be
 * represented turns into U+FFFD.
 */
#include "engine/base/Utf8.h"

namespace engine {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // Each pass consumes at least one byte and emits one code point, so the byte count is enough.
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        size_t extra = 0;
        char32_t min = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        }
        if (extra) {
            size_t seen = 0;
            while (seen < extra && i + 1 + seen < n && (static_cast<unsigned char>(s[i + 1 + seen]) & 0xC0) == 0x80) {
                // For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC.
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + 1 + seen]) & 0x3F);
                ++seen;
            }
            // Only the continuation bytes actually read are skipped, so E2 82 41 gives one U+FFFD
            // and then the letter A.
            len = 1 + seen;
            if (seen != extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace engine
