/*
 * Turns a JSON script into events keyed by frame number, and hands out one frame's events on
 * request. parseScript streams the text: as an array element ends, parseStep checks it, works out
 * its frame and passes it to the code for its action, which appends to the Script being built.
 * Failed checks throw a Fault, which parseScript turns into a message with the step's number. A
 * drag stores its press and release as events and keeps its path apart. sortByFrame must run once
 * the steps are in, since eventsIn finds events and drags by binary search.
 */
#include "RunnerScript.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "app/Natives.h"

namespace runner {
namespace {
using json = nlohmann::json;

// Every kind of step and the other members it may have.
const std::map<std::string, std::set<std::string>>& stepKinds() {
    // "at" and "note" may stand in every kind, so checkedKind lets them through itself. A new kind
    // also needs a branch in parseStep, or it would pass the checks and add no event, and a
    // mention in checkedKind's "no action" message.
    static const std::map<std::string, std::set<std::string>> kinds = {
        {"touch", {"x", "y", "id"}},
        {"tap", {"id"}},
        {"drag", {"over", "id"}},
        {"key", {"action"}},
        {"shot", {}},
        {"dump", {}},
        {"background", {}},
        {"foreground", {}},
        {"native", {"args"}},
        {"quit", {}},
    };
    return kinds;
}

// A day of game time; a drag of ten minutes. Beyond that a script is surely mistyped, and
// its frames would not fit in memory.
constexpr double kLongestRun = 86400;
// At 60 frames a second the two limits come to 5,184,000 frames and 36,000 moves. The error
// messages spell the numbers out, so change both together.
constexpr double kLongestDrag = 600;

// Caught in parseScript, which puts the step's number in front of what. It has no base class, so a
// catch of std::exception would miss it.
struct Fault {
    std::string what;
};

bool isNumber(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

engine::Vec2 pointOf(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 2 || !isNumber(v[0]) || !isNumber(v[1]))
        throw Fault{std::string(what) + " must be [X, Y], two numbers"};
    return engine::Vec2(v[0].get<float>(), v[1].get<float>());
}

int touchId(const json& step) {
    if (!step.contains("id")) return 0;
    const json& v = step["id"];
    // 1.0 is refused as well: a number written with a decimal point is read as a float, not as an
    // integer.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000)
        throw Fault{"\"id\" must be a whole number from 0 to 1000"};
    return v.get<int>();
}

std::string fileName(const json& v, const char* kind, const char* ending) {
    if (!v.is_string() || v.get<std::string>().empty())
        throw Fault{std::string("\"") + kind + "\" must be a file name"};
    std::string name = v.get<std::string>();
    // The file system would see the name cut at its first NUL.
    if (name.find('\0') != std::string::npos)
        throw Fault{std::string("\"") + kind + "\" must be a file name without a NUL character"};
    // ending is null for dumps, which may have any name, and is otherwise taken to be four
    // characters long. The size test goes first so that size() - 4 can't wrap; it refuses a bare
    // ".png", while "a.png" passes.
    if (ending && (name.size() < 5 || name.compare(name.size() - 4, 4, ending) != 0))
        throw Fault{std::string("\"") + kind + "\" must name a " + ending + " file"};
    return name;
}

// The point a fraction f of the way along the polyline.
engine::Vec2 alongPolyline(const std::vector<engine::Vec2>& points, double f) {
    // Goes by length, not by number of points, so the speed is even over long and short segments.
    // For (0,0), (3,0), (3,4) and f = 0.5, total is 7 and want 3.5; the first segment uses up 3,
    // and 0.5 of the second's 4 gives t = 0.125 and the point (3, 0.5).
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += (points[i] - points[i - 1]).length();
    if (total <= 0) return points.front();
    double want = f * total;
    for (size_t i = 1; i < points.size(); ++i) {
        double seg = (points[i] - points[i - 1]).length();
        // The last segment takes whatever is left, since rounding can leave want slightly above
        // its length; min then holds t at 1.
        if (want <= seg || i + 1 == points.size()) {
            float t = seg > 0 ? static_cast<float>(std::min(1.0, want / seg)) : 1.f;
            return points[i - 1] + (points[i] - points[i - 1]) * t;
        }
        want -= seg;
    }
    return points.back();
}

// The two lists grow together: eventFrames[i] is the frame of events[i]. Frames may arrive out of
// order. lastFrame also covers a drag's moves, since its release comes after them.
void add(Script& script, uint64_t frame, FrameEvent event) {
    script.events.push_back(std::move(event));
    script.eventFrames.push_back(frame);
    if (frame > script.lastFrame) script.lastFrame = frame;
}

// Events by frame (steps kept in their order within a frame), drags by their first move.
void sortByFrame(Script& script) {
    auto byFirstMove = [](const DragMoves& a, const DragMoves& b) { return a.firstFrame < b.firstFrame; };
    if (!std::is_sorted(script.drags.begin(), script.drags.end(), byFirstMove))
        std::stable_sort(script.drags.begin(), script.drags.end(), byFirstMove);
    // Scripts are mostly written in time order: then nothing moves.
    if (std::is_sorted(script.eventFrames.begin(), script.eventFrames.end())) return;
    // Sorts indexes rather than events, so that both lists are rearranged alike. Two taps at frame
    // 10 give frames 10, 11, 10, 11; the order becomes 0, 2, 1, 3, and the stable sort keeps the
    // first tap ahead in both frames.
    std::vector<size_t> order(script.events.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return script.eventFrames[a] < script.eventFrames[b]; });
    std::vector<FrameEvent> events;
    std::vector<uint64_t> frames;
    events.reserve(order.size());
    frames.reserve(order.size());
    for (size_t i : order) {
        events.push_back(std::move(script.events[i]));
        frames.push_back(script.eventFrames[i]);
    }
    script.events = std::move(events);
    script.eventFrames = std::move(frames);
}

// The step's one action, after checking that every member belongs to it.
std::string checkedKind(const json& step) {
    if (!step.is_object()) throw Fault{"a step must be an object"};
    // Looking up a missing member of a const json object is undefined, so contains goes before []
    // here and in the functions below.
    if (!step.contains("at")) throw Fault{"\"at\" is missing"};
    if (!isNumber(step["at"]) || step["at"].get<double>() < 0 || step["at"].get<double>() > kLongestRun)
        throw Fault{"\"at\" must be a number of seconds from 0 to 86400"};
    std::string kind;
    if (step.contains("note") && !step["note"].is_string()) throw Fault{"\"note\" must be a string"};
    for (const auto& [key, value] : step.items()) {
        if (key == "at" || key == "note") continue;
        if (stepKinds().count(key)) {
            if (!kind.empty()) throw Fault{"a step does one thing: both \"" + kind + "\" and \"" + key + "\""};
            kind = key;
        }
    }
    if (kind.empty())
        throw Fault{"no action: a step needs one of touch, tap, drag, key, shot, dump, background, "
                    "foreground, native, quit"};
    // This takes a second pass because members come sorted by name, not as written: "id" is met
    // before "touch" has told the kind.
    const std::set<std::string>& allowed = stepKinds().at(kind);
    for (const auto& [key, value] : step.items())
        if (key != "at" && key != "note" && key != kind && !allowed.count(key))
            throw Fault{"\"" + key + "\" is not a member of a \"" + kind + "\" step"};
    return kind;
}

using K = FrameEvent::Kind;

void addTouch(const json& step, const json& v, uint64_t frame, FrameEvent e, Script& script) {
    if (v == "down") e.kind = K::TouchDown;
    else if (v == "move") e.kind = K::TouchMove;
    else if (v == "up") e.kind = K::TouchUp;
    else if (v == "cancel") e.kind = K::TouchCancel;
    else throw Fault{"\"touch\" must be \"down\", \"move\", \"up\" or \"cancel\""};
    // A cancelled touch ends where it last was: a point is optional, and not used.
    const bool needsPoint = e.kind != K::TouchCancel || step.contains("x") || step.contains("y");
    // A cancel may leave out both coordinates, but giving one of them makes both required.
    if (needsPoint && (!step.contains("x") || !step.contains("y") || !isNumber(step["x"]) || !isNumber(step["y"])))
        throw Fault{"a touch needs numbers \"x\" and \"y\""};
    if (needsPoint) e.point = engine::Vec2(step["x"].get<float>(), step["y"].get<float>());
    e.id = touchId(step);
    add(script, frame, e);
}

void addTap(const json& step, const json& v, uint64_t frame, FrameEvent e, Script& script) {
    e.point = pointOf(v, "\"tap\"");
    e.id = touchId(step);
    e.kind = K::TouchDown;
    add(script, frame, e);
    e.kind = K::TouchUp;
    // Press and release lie one frame apart: a tap at frame 30 is down in 30 and up in 31, with
    // the same point and id.
    add(script, frame + 1, e);
}

// The press and the release; the moves in between come from the script's drags.
void addDrag(const json& step, const json& v, uint64_t frame, size_t index, FrameEvent e, Script& script) {
    if (!v.is_array() || v.size() < 2) throw Fault{"\"drag\" must be a list of at least two [X, Y] points"};
    std::vector<engine::Vec2> points;
    for (const json& p : v) points.push_back(pointOf(p, "each point of \"drag\""));
    if (!step.contains("over") || !isNumber(step["over"]) || step["over"].get<double>() <= 0 ||
        step["over"].get<double>() > kLongestDrag)
        throw Fault{"a drag needs \"over\", its length in seconds (more than 0, at most 600)"};
    // One move for each frame of "over", and at least one: 0.5 s gives 30 moves, while 0.001 s
    // rounds to 0 and is raised to 1. With a press at frame 100, those 30 moves fill 101 to 130
    // and the release comes at 131.
    const uint64_t moves = std::max<uint64_t>(1, std::llround(step["over"].get<double>() * 60.0));
    e.id = touchId(step);
    e.kind = K::TouchDown;
    e.point = points.front();
    add(script, frame, e);
    e.kind = K::TouchUp;
    e.point = points.back();
    add(script, frame + moves + 1, e);
    // eventsIn uses this to decide how far back to look, so it must be no smaller than any drag's
    // count.
    script.longestDrag = std::max(script.longestDrag, moves);
    script.drags.push_back({index, frame + 1, moves, e.id, std::move(points)});
}

void addKey(const json& step, const json& v, uint64_t frame, FrameEvent e, Script& script) {
    if (!v.is_string() || keyNamed(v.get<std::string>()) == engine::KeyCode::KEY_NONE)
        throw Fault{"\"key\" must name a key (\"back\", \"menu\", \"enter\", \"space\", \"a\" .. \"z\", ...)"};
    e.key = keyNamed(v.get<std::string>());
    std::string action = "both";
    if (step.contains("action")) {
        if (!step["action"].is_string()) throw Fault{"\"action\" must be \"press\", \"release\" or \"both\""};
        action = step["action"].get<std::string>();
    }
    if (action == "press" || action == "both") {
        e.kind = K::KeyPress;
        add(script, frame, e);
    }
    // "both" puts the release one frame after the press; a lone release goes in the step's own
    // frame. An unknown action matches neither branch and is refused below.
    if (action == "release" || action == "both") {
        e.kind = K::KeyRelease;
        add(script, action == "both" ? frame + 1 : frame, e);
    }
    if (action != "press" && action != "release" && action != "both")
        throw Fault{"\"action\" must be \"press\", \"release\" or \"both\""};
}

void addNative(const json& step, const json& v, uint64_t frame, FrameEvent e, Script& script) {
    if (!v.is_string()) throw Fault{"\"native\" must be the name of a native method"};
    const natives::NativeEntry* entry = natives::findNative(v.get<std::string>());
    if (!entry) {
        std::string names;
        for (const auto& n : natives::nativeTable()) names += std::string(names.empty() ? "" : ", ") + n.name;
        throw Fault{"no native \"" + v.get<std::string>() + "\" (there are " + names + ")"};
    }
    std::vector<std::string> args;
    if (step.contains("args")) {
        if (!step["args"].is_array()) throw Fault{"\"args\" must be a list of strings"};
        for (const json& a : step["args"]) {
            if (!a.is_string()) throw Fault{"\"args\" must be a list of strings"};
            args.push_back(a.get<std::string>());
        }
    }
    // A step without "args" counts as giving none, so it passes just for a native that takes no
    // arguments.
    if (args.size() != entry->argCount)
        throw Fault{"\"" + std::string(entry->name) + "\" takes " + std::to_string(entry->argCount) + " argument" +
                    (entry->argCount == 1 ? "" : "s") + ", not " + std::to_string(args.size())};
    e.kind = K::Native;
    e.text = std::make_shared<const FrameEvent::Text>(FrameEvent::Text{{}, entry->name, std::move(args)});
    add(script, frame, e);
}

void parseStep(const json& step, size_t index, Script& script) {
    const std::string kind = checkedKind(step);
    const uint64_t frame = firstFrameAtOrAfter(step["at"].get<double>());
    const json& v = step[kind];
    FrameEvent e;
    e.step = index;
    if (kind == "touch") {
        addTouch(step, v, frame, e, script);
    } else if (kind == "tap") {
        addTap(step, v, frame, e, script);
    } else if (kind == "drag") {
        addDrag(step, v, frame, index, e, script);
    } else if (kind == "key") {
        addKey(step, v, frame, e, script);
    } else if (kind == "shot") {
        e.kind = K::Shot;
        e.text = std::make_shared<const FrameEvent::Text>(FrameEvent::Text{fileName(v, "shot", ".png"), {}, {}});
        if (!script.firstShotStep) script.firstShotStep = index;
        add(script, frame, e);
    } else if (kind == "dump") {
        e.kind = K::Dump;
        e.text = std::make_shared<const FrameEvent::Text>(FrameEvent::Text{fileName(v, "dump", nullptr), {}, {}});
        add(script, frame, e);
    } else if (kind == "background" || kind == "foreground" || kind == "quit") {
        // Comparing with true refuses false, 1 and "true" alike.
        if (v != true) throw Fault{"\"" + kind + "\" must be true"};
        e.kind = kind == "background" ? K::Background : kind == "foreground" ? K::Foreground : K::Quit;
        add(script, frame, e);
    } else if (kind == "native") {
        addNative(step, v, frame, e, script);
    }
}
} // namespace

uint64_t firstFrameAtOrAfter(double seconds) {
    // A little slack so that "at": 0.5 is frame 30, whatever 0.5 * 60 rounds to.
    const double f = std::ceil(seconds * 60.0 - 1e-6);
    // Frames count from 1, so 0 s, whose ceiling is 0, is raised to 1. Written with ! so that a
    // NaN ends here too. Between frames the later one is taken: 0.51 s is 30.6 frames and gives
    // 31.
    if (!(f >= 1)) return 1;
    return f > 1e15 ? static_cast<uint64_t>(1e15) : static_cast<uint64_t>(f);
}

std::optional<Script> parseScript(const std::string& text, std::string& error) {
    // Each step is turned into its frames' events as soon as it is read and then dropped,
    // so a long script never stands in memory as a whole JSON tree.
    Script script;
    std::optional<std::string> fault; // the first bad step; reported once the text is known to be JSON
    bool isArray = false;
    size_t index = 0;
    json::parser_callback_t eachStep = [&](int depth, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        if (depth == 0 && event == E::array_start) isArray = true;
        // Depth 1 is a direct element of the outer array, which ends as an object, a list or a
        // plain value; the last two also go to parseStep, which refuses them. Members inside a
        // step lie deeper and are kept until it ends.
        const bool stepEnds = depth == 1 && (event == E::object_end || event == E::array_end || event == E::value);
        if (!isArray || !stepEnds) return true;
        // After a fault later steps are no longer checked, but the reading goes on, so a syntax
        // error further down is still found and reported instead.
        if (!fault) {
            try {
                parseStep(parsed, index, script);
            } catch (const Fault& f) {
                fault = "step " + std::to_string(index) + ": " + f.what;
            } catch (const json::exception& e) { fault = "step " + std::to_string(index) + ": " + e.what(); }
        }
        ++index;
        return false;
    };
    try {
        const json rest = json::parse(text, eachStep); // the steps were taken out as they ended
        (void)rest;
    } catch (const json::parse_error& e) {
        error = std::string("not JSON: ") + e.what();
        return std::nullopt;
    }
    // Text such as {} or 5 is valid JSON but leaves isArray false. An empty array is accepted and
    // gives a script with no events.
    if (!isArray) {
        error = "the script must be a JSON array of steps";
        return std::nullopt;
    }
    if (fault) {
        error = *fault;
        return std::nullopt;
    }
    sortByFrame(script);
    return script;
}

std::vector<FrameEvent> Script::eventsIn(uint64_t frame) const {
    std::vector<FrameEvent> out;
    auto [from, to] = std::equal_range(eventFrames.begin(), eventFrames.end(), frame);
    for (auto it = from; it != to; ++it) out.push_back(events[size_t(it - eventFrames.begin())]);
    // Drags whose moves can reach this frame start at most longestDrag frames before it.
    const uint64_t earliest = frame > longestDrag ? frame - longestDrag : 0;
    auto d = std::lower_bound(drags.begin(), drags.end(), earliest,
                              [](const DragMoves& m, uint64_t f) { return m.firstFrame < f; });
    bool moved = false;
    for (; d != drags.end() && d->firstFrame <= frame; ++d) {
        if (frame >= d->firstFrame + d->count) continue;
        FrameEvent e;
        e.kind = FrameEvent::Kind::TouchMove;
        e.step = d->step;
        e.id = d->id;
        // Counted from 1, so the last move has i equal to count and lands on the final point; the
        // start was already covered by the press.
        const uint64_t i = frame - d->firstFrame + 1;
        e.point = alongPolyline(d->points, static_cast<double>(i) / static_cast<double>(d->count));
        out.push_back(std::move(e));
        moved = true;
    }
    // The moves were appended behind the frame's other events; sorting by step puts them in their
    // place. Without moves the events are already in step order.
    if (moved)
        std::stable_sort(out.begin(), out.end(),
                         [](const FrameEvent& a, const FrameEvent& b) { return a.step < b.step; });
    return out;
}

engine::KeyCode keyNamed(const std::string& name) {
    using engine::KeyCode;
    static const std::map<std::string, KeyCode> named = {
        {"back", KeyCode::KEY_BACK},       {"escape", KeyCode::KEY_BACK},       {"backspace", KeyCode::KEY_BACKSPACE},
        {"tab", KeyCode::KEY_TAB},         {"enter", KeyCode::KEY_ENTER},       {"space", KeyCode::KEY_SPACE},
        {"left", KeyCode::KEY_LEFT_ARROW}, {"right", KeyCode::KEY_RIGHT_ARROW}, {"up", KeyCode::KEY_UP_ARROW},
        {"down", KeyCode::KEY_DOWN_ARROW}, {"menu", KeyCode::KEY_MENU},         {"f1", KeyCode::KEY_F1},
        {"pause", KeyCode::KEY_PAUSE},
    };
    if (auto it = named.find(name); it != named.end()) return it->second;
    // Relies on the key codes of letters, and below of digits, being consecutive: "c" is KEY_A +
    // 2. Capital letters aren't matched and give KEY_NONE.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return KeyCode(int(KeyCode::KEY_A) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return KeyCode(int(KeyCode::KEY_0) + (name[0] - '0'));
    return KeyCode::KEY_NONE;
}

} // namespace runner
