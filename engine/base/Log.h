// The engine's log: one line per message on stderr, "P/tag: message" with P the priority
// letter (D debug, I info, W warning, E error, A assertion report). Tests capture lines.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogPriority { Debug, Info, Warn, Error, Assert };

// printf-style. Tag "engine" for log() and logError(); assertion reports use tag "assert".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWithTag(LogPriority priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logV(LogPriority priority, const char* tag, const char* format, va_list args);
// The engine's assertion log: reports a broken expectation and carries on.
void logAssert(const char* message);
// One of the engine's process-wide objects (the director, files, settings, audio) asked
// for while no engine owner holds one: a programmer error the caller could not go on
// from, so one assertion line and the program ends.
[[noreturn]] void abortWithoutEngineObject(const char* type);

// Lines below this priority stay off stderr; captures still see every line. Debug (the
// default) shows them all; a player's window shows Warn and up.
void setStderrPriority(LogPriority lowest);
LogPriority stderrPriority();

// Whether this is the first report of a fault under that key (a file and what is wrong
// with it) since the start or the last forgetReportedFaults(): a damaged file the game asks
// for again and again gets one line, not one per use.
bool firstReport(const std::string& key);
void forgetReportedFaults();

// Lines as written, without the trailing newline.
std::string formatLogLine(LogPriority priority, const char* tag, const std::string& message);

// Collects every line written while it lives (nested captures each see every line).
// Optionally keeps the lines off stderr.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(const std::string& line) const;
    // Lines that contain the given text.
    size_t count(const std::string& text) const;
    // Lines of priority W, E or A.
    std::vector<std::string> problems() const;
    void clear() { _lines.clear(); }

private:
    friend void logV(LogPriority, const char*, const char*, va_list);
    std::vector<std::string> _lines;
    bool _quiet;
};

} // namespace engine
