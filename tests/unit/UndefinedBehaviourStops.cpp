// Built only in the sanitizer tree: a signed overflow, or a float too large for the int it
// is converted to, must stop the program there, so that undefined behaviour inside a test
// that otherwise passes fails it. The argument "float" picks the second.
#include <climits>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "float") == 0) {
        volatile float huge = 1e30f;
        int truncated = static_cast<int>(huge);
        std::printf("carried on past the conversion (%d)\n", truncated);
        return 0;
    }
    volatile int big = INT_MAX;
    int more = big + 1;
    std::printf("carried on past the overflow (%d)\n", more);
    return 0;
}
