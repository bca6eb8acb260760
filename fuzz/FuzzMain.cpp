// The libFuzzer side of a target (built once per target with BRISELLA_FUZZ_NAME and
// BRISELLA_FUZZ_ENTRY set): a writable directory of its own for the whole run, and every
// input read under a quiet log capture that must see at most one E or A line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzTargets.h"
#include "Mutators.h"
#include "engine/base/Log.h"
#include "engine/host/EngineOwner.h"

namespace {
// How many inputs the reader took, printed at the end of a run: what share of the inputs
// got past the reader to the code after it.
size_t inputs = 0, accepted = 0;
// (With -fork the parent runs none: its workers print their own.)
void printCounts() {
    if (inputs)
        std::fprintf(stderr, "fuzz %s: the reader took %zu of %zu inputs\n", BRISELLA_FUZZ_NAME, accepted, inputs);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(printCounts);
    std::string dir = std::filesystem::temp_directory_path().string() + "/brisella-fuzz-XXXXXX";
    if (!mkdtemp(dir.data())) brisella_fuzz::fail(BRISELLA_FUZZ_NAME, "no temporary folder");
    // The engine's objects for the whole run; the process ends without taking them down.
    new engine::EngineOwner({{}, dir + "/"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::LogCapture log;
    ++inputs;
    if (brisella_fuzz::BRISELLA_FUZZ_ENTRY(data, size)) ++accepted;
    size_t faults = 0;
    for (const std::string& line : log.lines())
        if (line.rfind("E/", 0) == 0 || line.rfind("A/", 0) == 0) ++faults;
    if (faults > 1) brisella_fuzz::fail(BRISELLA_FUZZ_NAME, "more than one error line for one input");
    return 0;
}

#ifdef BRISELLA_FUZZ_MUTATOR
// Targets whose library is not built for coverage mutate their inputs by the format
// (BRISELLA_FUZZ_PLAIN=1 in the environment: plain byte mutations, to compare).
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    static const bool plain = std::getenv("BRISELLA_FUZZ_PLAIN") != nullptr;
    if (plain) return LLVMFuzzerMutate(data, size, maxSize);
    return brisella_fuzz::BRISELLA_FUZZ_MUTATOR(data, size, maxSize, seed, LLVMFuzzerMutate);
}
#endif
