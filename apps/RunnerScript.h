// The headless runner's script: a JSON array of steps, each run in the first frame whose
// game time is at or after its "at". Parsing checks every step before the game starts and
// turns the steps into what happens in each frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/input/Event.h"

namespace runner {

// Frame n (counted from 1) moves the game clock to n / 60 s.
uint64_t firstFrameAtOrAfter(double seconds);
inline double frameTime(uint64_t frame) { return static_cast<double>(frame) / 60.0; }

// One thing done in a frame. Input, natives and the app hooks go in before the frame
// runs; shots, dumps and quitting happen after it has run (and been drawn).
struct FrameEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyPress,
        KeyRelease,
        Background,
        Foreground,
        Native,
        Shot,
        Dump,
        Quit
    };
    // The names a shot, dump or native step carries; the many touches carry none, so a long
    // script of them stays small.
    struct Text {
        std::string file; // shot and dump
        std::string native;
        std::vector<std::string> args;
    };
    Kind kind = Kind::Quit;
    engine::KeyCode key = engine::KeyCode::KEY_NONE;
    int id = 0;
    size_t step = 0; // the step it comes from
    engine::Vec2 point;
    std::shared_ptr<const Text> text;
    bool afterFrame() const { return kind == Kind::Shot || kind == Kind::Dump || kind == Kind::Quit; }
    const std::string& file() const { return text ? text->file : none().file; }
    const std::string& native() const { return text ? text->native : none().native; }
    const std::vector<std::string>& args() const { return text ? text->args : none().args; }

private:
    static const Text& none() {
        static const Text empty;
        return empty;
    }
};

// A drag's moves, one a frame at even steps along its polyline; made when their frame
// comes, so that a long script of drags costs little memory.
struct DragMoves {
    size_t step = 0;
    uint64_t firstFrame = 0; // the frame of the first move
    uint64_t count = 0;      // moves, in firstFrame .. firstFrame + count - 1
    int id = 0;
    std::vector<engine::Vec2> points;
};

struct Script {
    std::vector<FrameEvent> events;      // every event but drags' moves, by frame, in step order
    std::vector<uint64_t> eventFrames;   // the frame of each event
    std::vector<DragMoves> drags;        // by first move
    uint64_t longestDrag = 0;            // moves of the longest drag
    uint64_t lastFrame = 0;              // the last frame a step uses; 0 with no steps
    std::optional<size_t> firstShotStep; // for refusing shots without --gl

    // What happens in that frame, in step order.
    std::vector<FrameEvent> eventsIn(uint64_t frame) const;
};
// The script, or nothing with a message naming the step (counted from 0) and the fault.
std::optional<Script> parseScript(const std::string& text, std::string& error);

// "back", "menu", "a", "7", ... as the engine's key code; KEY_NONE for an unknown name.
engine::KeyCode keyNamed(const std::string& name);

} // namespace runner
