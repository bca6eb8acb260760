#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace engine {
namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
}
LogPriority g_stderrPriority = LogPriority::Debug; // under logMutex()
char priorityLetter(LogPriority p) {
    switch (p) {
    case LogPriority::Debug: return 'D';
    case LogPriority::Info: return 'I';
    case LogPriority::Warn: return 'W';
    case LogPriority::Error: return 'E';
    case LogPriority::Assert: return 'A';
    }
    return '?';
}
} // namespace

std::string formatLogLine(LogPriority priority, const char* tag, const std::string& message) {
    std::string line;
    line += priorityLetter(priority);
    line += '/';
    line += tag ? tag : "";
    line += ": ";
    line += message;
    return line;
}

void logV(LogPriority priority, const char* tag, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
    std::string line = formatLogLine(priority, tag, message);

    std::lock_guard<std::mutex> lock(logMutex());
    bool quiet = false;
    for (LogCapture* c : captures()) {
        c->_lines.push_back(line);
        quiet = quiet || c->_quiet;
    }
    if (!quiet && priority >= g_stderrPriority) std::fprintf(stderr, "%s\n", line.c_str());
}

void setStderrPriority(LogPriority lowest) {
    std::lock_guard<std::mutex> lock(logMutex());
    g_stderrPriority = lowest;
}

LogPriority stderrPriority() {
    std::lock_guard<std::mutex> lock(logMutex());
    return g_stderrPriority;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(LogPriority::Debug, "engine", format, args);
    va_end(args);
}

void logWithTag(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(priority, tag, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logV(LogPriority::Error, "engine", format, args);
    va_end(args);
}

namespace {
std::set<std::string>& reportedFaults() {
    static std::set<std::string> keys;
    return keys;
}
} // namespace

bool firstReport(const std::string& key) {
    std::lock_guard<std::mutex> lock(logMutex());
    return reportedFaults().insert(key).second;
}

void forgetReportedFaults() {
    std::lock_guard<std::mutex> lock(logMutex());
    reportedFaults().clear();
}

void logAssert(const char* message) { logWithTag(LogPriority::Assert, "assert", "%s", message ? message : ""); }

void abortWithoutEngineObject(const char* type) {
    logWithTag(LogPriority::Assert, "assert", "the %s was asked for while no engine owner holds one", type);
    std::abort();
}

LogCapture::LogCapture(bool quiet) : _quiet(quiet) {
    std::lock_guard<std::mutex> lock(logMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    auto& c = captures();
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

bool LogCapture::contains(const std::string& line) const {
    return std::find(_lines.begin(), _lines.end(), line) != _lines.end();
}

size_t LogCapture::count(const std::string& text) const {
    return static_cast<size_t>(std::count_if(_lines.begin(), _lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::vector<std::string> LogCapture::problems() const {
    std::vector<std::string> out;
    for (const auto& l : _lines)
        if (!l.empty() && (l[0] == 'W' || l[0] == 'E' || l[0] == 'A')) out.push_back(l);
    return out;
}

} // namespace engine

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only (every program logs, so this file is in each of them). The leak
// checker's record of dynamically loaded thread-local blocks (the GL driver's) guesses
// their bounds from a header modern C libraries no longer write; when a block happens to
// sit 16 bytes into a page it reads garbage bounds and the check dies at exit ("Tracer
// caught signal 11"), depending only on where the heap put things. Without that record
// such blocks are simply not scanned, which can only add reports, never hide one.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
