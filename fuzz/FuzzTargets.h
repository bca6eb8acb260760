// One entry per file reader: feeds the bytes of one input to the reader the way the
// engine reads such a file, and checks what must hold afterwards (a broken promise
// aborts, so both the fuzzers and the corpus test see it as a crash).
//
// Callers set the engine up first: a writable directory of their own (the settings and
// sound entries write their input there). The entries return true when the reader
// accepted the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brisella_fuzz {

bool png(const uint8_t* data, size_t size);
bool propertyList(const uint8_t* data, size_t size);
bool particles(const uint8_t* data, size_t size);
bool atlas(const uint8_t* data, size_t size);
bool skeleton(const uint8_t* data, size_t size);
bool settings(const uint8_t* data, size_t size);
bool sound(const uint8_t* data, size_t size);

struct Target {
    const char* name; // also the corpus folder: fuzz/corpus/<name>/
    bool (*entry)(const uint8_t*, size_t);
};
// Every target, for the corpus test.
const std::vector<Target>& targets();

// Stops the run with a message when a property of the reader does not hold.
[[noreturn]] void fail(const char* target, const std::string& what);

} // namespace brisella_fuzz
