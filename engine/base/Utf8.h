// UTF-8, read strictly and written, for the label's text and the Java bridge's strings.
//
// decodeUtf8: a byte that cannot start a sequence (80..C1, F5..FF), an overlong form, a
// surrogate (U+D800..U+DFFF) or a code point above U+10FFFF becomes one U+FFFD, and so does
// a sequence cut short, however many of its bytes are there; decoding goes on after it.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::u32string decodeUtf8(std::string_view s);
// A code point that UTF-8 cannot hold (a surrogate, above U+10FFFF) is written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

} // namespace engine
