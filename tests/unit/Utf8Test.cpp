// The one UTF-8 reader of the engine (labels and the Java bridge): strict on malformed input.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Utf8.h"

namespace {

TEST(Utf8, DecodesWellFormedTextAndReplacesEachMalformedSequenceOnce) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // The count of U+FFFD depends on the lead byte: C0 and F5 can start nothing, so they and the
    // byte after them are replaced separately, while E0, ED and F4 take their continuation bytes
    // with them into one replacement. Text after an escape must not begin with a hex digit, which
    // would join the escape; z is safe.
    const Case cases[] = {
        {"ascii", "ab", U"ab"},
        {"two, three and four bytes", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", U"\u00e9\u4e2d\U0001F600"},
        {"the last code point", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
        {"an overlong NUL (C0 80)", "a\xc0\x80z", U"a\uFFFD\uFFFDz"},
        {"an overlong three-byte form", "\xe0\x80\xaf", U"\uFFFD"},
        {"a surrogate", "\xed\xa0\x80", U"\uFFFD"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD"},
        {"a lead byte that starts nothing", "\xf5\x80", U"\uFFFD\uFFFD"},
        {"a lone continuation byte", "a\x80", U"a\uFFFD"},
        {"a sequence cut short, then text", "\xe2\x82z", U"\uFFFDz"},
        {"a sequence cut short at the end", "z\xf0\x9f\x98", U"z\uFFFD"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(engine::decodeUtf8(c.bytes), c.expected) << c.name;
}

TEST(Utf8, WritesWhatItReadsAndNoSurrogates) {
    std::string out;
    // One code point for each encoded length, from one byte to four.
    for (char32_t cp : {U'a', U'\u00e9', U'\u4e2d', U'\U0001F600'}) engine::appendUtf8(out, cp);
    EXPECT_EQ(out, "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
    EXPECT_EQ(engine::decodeUtf8(out), U"a\u00e9\u4e2d\U0001F600");
    std::string bad;
    // D800 is the first surrogate and 110000 is one past the last code point; each must come out
    // as EF BF BD, the encoding of U+FFFD.
    engine::appendUtf8(bad, 0xD800);
    engine::appendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xef\xbf\xbd\xef\xbf\xbd");
}

} // namespace
