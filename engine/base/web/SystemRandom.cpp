// emscripten's C library declares getrandom() but does not have it; the browser's random
// source is reached through getentropy() (crypto.getRandomValues), 256 bytes at a time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <sys/random.h>

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned flags) {
    (void)flags;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        size_t n = length - done < 256 ? length - done : 256;
        if (getentropy(out + done, n) != 0) return done ? ssize_t(done) : -1;
        done += n;
    }
    return ssize_t(done);
}
