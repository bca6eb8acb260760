// Built only in the sanitizer tree: a signed overflow must stop the program there, so that
// undefined behaviour inside a test that otherwise passes fails it.
#include <climits>
#include <cstdio>

int main() {
    volatile int big = INT_MAX;
    int more = big + 1;
    std::printf("carried on past the overflow (%d)\n", more);
    return 0;
}
