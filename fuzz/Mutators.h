// Structure-aware mutators for the inputs whose reading library is not built for coverage
// (libpng, libsndfile): the fuzzer cannot see which bytes get an input further inside
// them, so random bytes die at the first checksum or header field. These change a file
// the way its format is built (chunks, header fields, compressed image rows) and write it
// back with its checksums and sizes right, so nearly every input reaches the decoder and
// our code after it; now and then a checksum or size is left wrong on purpose.
//
// Each takes the input in data (size bytes, room for maxSize), writes the mutant there
// and returns its size. raw is a plain byte mutator (libFuzzer's LLVMFuzzerMutate in the
// fuzzers; tests give a simple one), used on chunk contents and for inputs that do not
// parse.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brisella_fuzz {

using RawMutate = size_t (*)(uint8_t* data, size_t size, size_t maxSize);

size_t mutatePng(uint8_t* data, size_t size, size_t maxSize, unsigned seed, RawMutate raw);
size_t mutateSound(uint8_t* data, size_t size, size_t maxSize, unsigned seed, RawMutate raw);

} // namespace brisella_fuzz
