/*
 * Takes a JSON snapshot of the running game: the node tree first, then sound, settings, globals,
 * log, timers, hints and kiosk state. While it walks the tree it records the address of each node
 * it visits, and the globals and timers parts look their stored pointers up in that record before
 * they touch the object behind them. The tree therefore has to be built before those two. Class
 * and callback names come from the C++ runtime's type information and the loader's symbols. Keys
 * keep the order they are added in, so two dumps can be compared as text.
 */
#include "RunnerDump.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "app/Globals.h"
#include "app/PlayOptions.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioPlayer.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Value.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/Label.h"
#include "room/LevelFrame.h"
#include "scenes/ParentGate.h"
#include "toolkit/ParticleSetup.h"

namespace runner {
namespace {
using json = nlohmann::ordered_json;
using namespace engine;

// Design units and seconds to four decimals; enough to read, and the same on every run.
double round4(double v) { return std::isfinite(v) ? std::round(v * 1e4) / 1e4 : 0.0; }
// Six decimals, for times: one frame is 0.016667. JSON has no NaN or infinity, so such a value is
// written as 0.
double round6(double v) { return std::isfinite(v) ? std::round(v * 1e6) / 1e6 : 0.0; }
json vec(const Vec2& p) { return json::array({round4(p.x), round4(p.y)}); }

// __cxa_demangle returns memory from malloc, hence std::free as the deleter. A name it cannot
// decode comes back as it was given.
std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Strips a leading "engine::" and nothing else: "engine::Sprite" becomes "Sprite", while a game
// class keeps its whole name.
std::string withoutNamespace(std::string name) {
    if (name.rfind("engine::", 0) == 0) name = name.substr(8);
    return name;
}

// The nearest class of the engine that the object's class is or derives from.
std::string engineClassName(const std::type_info& type) {
    // Climbs the compiler's type records from the object's own class. A class with one plain base
    // has one kind of record, and one with several or virtual bases another; there the first base
    // listed is the one followed, so a node class must name its engine base first to be found.
    const std::type_info* t = &type;
    while (t) {
        std::string name = demangle(t->name());
        if (name.rfind("engine::", 0) == 0) return name.substr(8);
        if (auto* si = dynamic_cast<const abi::__si_class_type_info*>(t)) t = si->__base_type;
        else if (auto* vmi = dynamic_cast<const abi::__vmi_class_type_info*>(t); vmi && vmi->__base_count > 0)
            t = vmi->__base_info[0].__base_type;
        else break;
    }
    // No engine class was met on the way up, so the object's own class is given.
    return withoutNamespace(demangle(type.name()));
}

// A file name as the game gave it: without the search path it was found under.
std::string relativeToSearchPaths(const std::string& path) { return FileUtils::getInstance().nameInSearchPaths(path); }

// The game layer of a scene: its first child of a class of the game, else the scene.
const Node* gameLayer(const Scene* scene) {
    if (!scene) return nullptr;
    for (const Node* child : scene->getChildren())
        if (demangle(typeid(*child).name()).rfind("engine::", 0) != 0) return child;
    return scene;
}

// Gives the class of the scene's game layer, or of the scene itself when it has none; "" for a
// null scene.
std::string layerName(const Scene* scene) {
    const Node* layer = gameLayer(scene);
    return layer ? className(typeid(*layer)) : std::string();
}

// For a transition, the scenes it draws stand in for its child list, in draw order and without
// null ones, so the tree shows both sides of a scene change.
std::vector<const Node*> childrenOf(const Node* node) {
    std::vector<const Node*> out;
    if (auto* t = dynamic_cast<const TransitionScene*>(node)) {
        for (Scene* s : t->scenesInDrawOrder())
            if (s) out.push_back(s);
        return out;
    }
    for (const Node* c : node->getChildren()) out.push_back(c);
    return out;
}

json tracksOf(const SkeletonNode* node) {
    json tracks = json::array();
    const AnimationState* state = node->getState();
    if (!state) return tracks;
    // A track with no current animation is still listed, with a null name, so a track's place in
    // the array stays equal to its number.
    for (int i = 0; i < state->getTrackCount(); ++i) {
        json track = json::object();
        track["track"] = i;
        const TrackEntry* current = state->getCurrent(i);
        track["animation"] = current ? json(current->getName()) : json(nullptr);
        track["loop"] = current ? current->isLoop() : false;
        json queued = json::array();
        for (const TrackEntry* e : state->getQueued(i)) queued.push_back(e->getName());
        track["queued"] = queued;
        tracks.push_back(track);
    }
    return tracks;
}

json nodeJson(const Node* node, std::unordered_map<const void*, const Node*>& seen) {
    // Entered before the children are visited, under the address of the object's Node part.
    // globalsJson and schedulesJson search by that same address later.
    seen[node] = node;
    json n = json::object();
    n["type"] = engineClassName(typeid(*node));
    n["class"] = className(typeid(*node));
    if (!node->getName().empty()) n["name"] = node->getName();
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        // A sprite's picture is named by its key in the texture cache. A texture the cache has no
        // key for is written as null.
        std::string key = Director::getInstance()->getTextureCache()->getKeyForTexture(sprite->getTexture());
        n["texture"] = key.empty() ? json(nullptr) : json(relativeToSearchPaths(key));
    }
    if (auto* label = dynamic_cast<const Label*>(node)) {
        n["text"] = label->getString();
        // A label with a system font name has a null "font". Its file is given below by file name
        // alone, which keeps the machine's font folders out of the dump.
        const bool system = !label->getSystemFontName().empty();
        n["font"] =
            system || label->getFontPath().empty() ? json(nullptr) : json(relativeToSearchPaths(label->getFontPath()));
        if (system) {
            n["systemFont"] = label->getSystemFontName();
            n["systemFontFile"] = std::filesystem::path(label->getFontPath()).filename().string();
        }
        n["fontSize"] = round4(label->getSystemFontSize());
    }
    if (auto* skeleton = dynamic_cast<const SkeletonNode*>(node)) {
        n["skeleton"] = skeleton->getJsonFile().empty() ? json(nullptr) : json(skeleton->getJsonFile());
        n["tracks"] = tracksOf(skeleton);
    }
    n["tag"] = node->getTag();
    n["z"] = node->getLocalZOrder();
    n["pos"] = vec(node->getPosition());
    n["anchor"] = vec(node->getAnchorPoint());
    n["size"] = json::array({round4(node->getContentSize().width), round4(node->getContentSize().height)});
    n["scale"] = json::array({round4(node->getScaleX()), round4(node->getScaleY())});
    n["rotation"] = round4(node->getRotation());
    n["opacity"] = node->getOpacity();
    n["visible"] = node->isVisible();
    const Node* parent = node->getParent();
    // A node's position and bounding box are in its parent's space, so the parent's transform is
    // applied, not the node's own, which would count its position twice. With an unscaled,
    // unrotated parent whose origin is at (100, 50), a node at (10, 5) gets world [110, 55]. A
    // node without a parent uses its values as they are.
    const AffineTransform toWorld = parent ? parent->getNodeToWorldTransform() : AffineTransform::IDENTITY;
    n["world"] = vec(toWorld.apply(node->getPosition()));
    const Rect box = toWorld.apply(node->getBoundingBox());
    n["box"] =
        json::array({round4(box.origin.x), round4(box.origin.y), round4(box.size.width), round4(box.size.height)});
    n["actions"] = node->getNumberOfRunningActions();
    json children = json::array();
    for (const Node* c : childrenOf(node)) children.push_back(nodeJson(c, seen));
    n["children"] = children;
    return n;
}

// Volumes start at 1 and change only through their setter, which holds them to 0..1.
double lastVolume(const RecordingAudioPlayer& player, const std::string& setter) {
    // Replays the recorded calls, the last call to this setter winning: 1.4 is given as 1, and NaN
    // as 0, which clamp alone would let through. It needs the whole list, so clearing the calls
    // before a later dump would make the volume read 1 again; the runner clears them only once no
    // dump is left to come.
    float v = 1.f;
    for (const AudioCall& c : player.calls())
        if (c.method == setter) v = std::isnan(c.volume) ? 0.f : std::clamp(c.volume, 0.f, 1.f);
    return round4(v);
}

json audioJson() {
    json a = json::object();
    RecordingAudioPlayer* player = AudioPlayer::getInstance()->recording();
    // Any other player keeps no record to read, so its backend's name is all that is written, and
    // readers must expect the remaining keys to be missing.
    if (!player) {
        a["player"] = AudioPlayer::getInstance()->backend().backendName();
        return a;
    }
    a["player"] = "recording";
    MusicState m = player->music();
    json music = json::object();
    music["file"] = m.loaded ? json(m.file) : json(nullptr);
    music["path"] = m.loaded ? json(relativeToSearchPaths(m.fullPath)) : json(nullptr);
    music["loop"] = m.loop;
    // Loaded and not paused; "paused" next to it is the player's own flag, whether or not music is
    // loaded.
    music["playing"] = m.loaded && !m.paused;
    music["paused"] = m.paused;
    a["music"] = music;
    // From the calls, since asking the player would add calls of its own.
    a["musicVolume"] = lastVolume(*player, "setBackgroundMusicVolume");
    a["effectsVolume"] = lastVolume(*player, "setEffectsVolume");
    json effects = json::array();
    for (const EffectState& e : player->activeEffects()) {
        json fx = json::object();
        fx["id"] = e.id;
        fx["file"] = e.file;
        fx["path"] = relativeToSearchPaths(e.fullPath);
        fx["loop"] = e.loop;
        fx["paused"] = e.paused;
        fx["start"] = round6(e.startTime);
        effects.push_back(fx);
    }
    a["effects"] = effects;
    json calls = json::array();
    for (const AudioCall& c : player->calls()) {
        json call = json::object();
        call["time"] = round6(c.time);
        call["call"] = c.text;
        // Where a named file was found: its language's recording or the pack's own.
        if (!c.file.empty()) call["path"] = c.path.empty() ? json(nullptr) : json(relativeToSearchPaths(c.path));
        calls.push_back(call);
    }
    a["calls"] = calls;
    return a;
}

json settingsJson() {
    json s = json::object();
    for (const auto& [key, value] : SettingsStore::getInstance().allValues()) {
        json entry = json::object();
        // The type is written beside the value because many JSON readers do not tell an int 1 from
        // a float 1.0. The comparisons are on exact types, and whatever is not a bool, int or
        // float falls to the last branch as a string, so a new numeric type in the store needs a
        // branch of its own.
        std::visit(
            [&entry](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) entry["type"] = "bool", entry["value"] = v;
                else if constexpr (std::is_same_v<T, int>) entry["type"] = "int", entry["value"] = v;
                else if constexpr (std::is_same_v<T, float>) entry["type"] = "float", entry["value"] = round6(v);
                else entry["type"] = "string", entry["value"] = v;
            },
            value);
        s[key] = entry;
    }
    return s;
}

// A pointer the game keeps: null, the class of the node it points at in the running
// scene, or "elsewhere" (a node of an ended scene may be gone: it is never looked at).
// A node of the running scene at that address but of another type took the place of an
// ended one (the pointer was left behind with its scene): that is elsewhere too.
template <typename T> json pointerJson(const T* p, const std::unordered_map<const void*, const Node*>& seen) {
    if (!p) return nullptr;
    // The search goes by the bare address, so it matches when T's Node part lies at the very start
    // of the object.
    auto it = seen.find(p);
    // The cast starts from the pointer the tree walk stored, not from p, so a stale p is compared
    // but not followed.
    if (it == seen.end() || !dynamic_cast<const T*>(it->second)) return "elsewhere";
    return className(typeid(*it->second));
}

json globalsJson(const std::unordered_map<const void*, const Node*>& seen) {
    json g = json::object();
    g["LanguageID"] = LanguageID;
    // The leading :: picks the global variable, whatever the engine namespace may hold under the
    // same name.
    g["music"] = ::music;
    g["effects"] = ::effects;
    g["isIphone5"] = isIphone5;
    g["I5_Width"] = I5_Width;
    g["I5_Height"] = I5_Height;
    g["towerPositions"] = towerPositions ? json(towerPositions->count()) : json(nullptr);
    g["ScalePixels"] = round4(ScalePixels);
    g["isMultiLanguagePopupOpen"] = isMultiLanguagePopupOpen;
    g["MultiLanguage"] = pointerJson(MultiLanguage, seen);
    g["isMainScreen"] = isMainScreen;
    g["RandomCharacter"] = json::array();
    for (int v : RandomCharacter) g["RandomCharacter"].push_back(v);
    g["ParticleObj"] = pointerJson(ParticleObj, seen);
    size_t particles = 0;
    // Adds 1 for each slot that is not null. The pointers are compared and not followed, so this
    // holds even for nodes that are gone.
    for (const Node* p : particle) particles += p != nullptr;
    g["particle"] = particles;
    g["viewData"] = viewData;
    size_t cached = 0;
    for (const SkeletonData* d : mydata) cached += d != nullptr;
    g["mydata"] = cached;
    return g;
}

// "HiddenView::Touch_Enable" for a member function key the engine made, when the
// function's symbol can be found; "" otherwise. The class is the target's own, not the
// base class that declares the method: that is the class a tester sees in the tree.
std::string memberName(const std::string& key, const Node* target) {
    // Such a key is this prefix followed by the raw bytes of a pointer to member function: one
    // word for the function, then one for the adjustment of `this`. A key too short to hold the
    // first word gives "".
    static const std::string prefix = "member:";
    if (key.rfind(prefix, 0) != 0 || key.size() < prefix.size() + sizeof(void*)) return "";
    // Copied out byte by byte, since the bytes after the prefix need not be aligned for a pointer.
    uintptr_t ptr = 0;
    std::memcpy(&ptr, key.data() + prefix.size(), sizeof ptr);
    ptrdiff_t adjust = 0;
    if (key.size() >= prefix.size() + 2 * sizeof(void*))
        std::memcpy(&adjust, key.data() + prefix.size() + sizeof(void*), sizeof adjust);
    const void* fn = reinterpret_cast<const void*>(ptr);
    // In this layout an odd first word marks a virtual function and is 1 plus the byte offset of
    // its slot. With 8-byte pointers, 17 means offset 16, the third slot.
    if (ptr & 1) {
        // A virtual function: its slot in the target's table.
        if (!target) return "";
        // The adjustment leads from the target to the base part whose table holds the slot, and
        // that part begins with the pointer to its table. This reads the object itself, so the
        // target must be a live node; schedulesJson passes one from the tree or null.
        const char* self = reinterpret_cast<const char*>(target) + adjust;
        const char* table = *reinterpret_cast<const char* const*>(self);
        fn = *reinterpret_cast<const void* const*>(table + (ptr - 1));
    }
    // dladdr knows the symbols in the dynamic symbol table, so a function in the program itself is
    // named only if the program exports it.
    Dl_info info{};
    if (!fn || !dladdr(fn, &info) || !info.dli_sname) return "";
    std::string name = demangle(info.dli_sname);
    // For a HiddenView target, "engine::Node::update(float)" loses its parameters, then its
    // namespace, and ends as "HiddenView::update". Without a target the declaring class stays.
    if (size_t paren = name.find('('); paren != std::string::npos) name.resize(paren);
    name = withoutNamespace(name);
    const size_t scope = name.rfind("::");
    if (target && scope != std::string::npos) name = className(typeid(*target)) + name.substr(scope);
    return name;
}

// Timers count on the scheduler's clock, which stands still while the game is in the
// background; the dump gives their times on the game clock, and in the background shows
// every timer paused, since none of them can run until the game comes back.
json schedulesJson(const std::unordered_map<const void*, const Node*>& seen, double gameTime) {
    json list = json::array();
    const Director* director = Director::getInstance();
    const Scheduler* scheduler = director->getScheduler();
    const double engineTime = scheduler->getTime();
    for (const Scheduler::TimerInfo& t : scheduler->pendingTimers()) {
        json s = json::object();
        // A timer whose target is not in the running tree is still listed, with a null target, and
        // the target is not touched.
        auto it = seen.find(t.target);
        const Node* target = it == seen.end() ? nullptr : it->second;
        s["target"] = target ? json(className(typeid(*target))) : json(nullptr);
        std::string name = memberName(t.key, target);
        // A member key that could not be named becomes null instead of its raw bytes: they need
        // not be valid UTF-8, and the JSON library throws when it writes a string that is not.
        if (name.empty() && t.key.rfind("member:", 0) != 0) name = t.key;
        s["callback"] = name.empty() ? json(nullptr) : json(name);
        // "once" needs both values at zero; a timer with an interval but no repeats is listed as
        // "repeat", with a count of 0.
        s["kind"] = t.repeat == 0 && t.interval == 0 ? "once" : "repeat";
        // For a paused timer `due` is taken as the time left; for others it is a moment on the
        // scheduler's clock. With that clock at 10 and due at 12.5, 2.5 s are left, and at game
        // time 14 the dump gives 16.5. The timer's own flag decides here, not the director's: a
        // paused director leaves `due` a moment, so the subtraction is still needed.
        const double left = t.paused ? t.due : std::max(0.0, t.due - engineTime);
        const bool paused = t.paused || director->isPaused();
        s["paused"] = paused;
        // A paused timer has no known moment to fire at, so it gets "left", and a running one
        // "due"; an entry never has both.
        if (paused) s["left"] = round6(left);
        else s["due"] = round6(gameTime + left);
        if (s["kind"] == "repeat") {
            s["interval"] = round6(t.interval);
            s["repeat"] = t.repeat == Scheduler::REPEAT_FOREVER ? json("forever") : json(t.repeat);
        }
        list.push_back(s);
    }
    return list;
}
// The helping hand of the level on screen (the incoming one during a change of scene), and
// what every helping hand of the run has done.
json hintsJson(const Scene* running) {
    if (auto* t = dynamic_cast<const TransitionScene*>(running)) running = t->getInScene();
    // No running scene gives a null layer, and the cast of null is null, so this needs no test of
    // its own. "on" then has three answers: null when the layer is not a level, otherwise true or
    // false.
    auto* level = dynamic_cast<const LevelFrame*>(gameLayer(running));
    const bool on = level && level->helpingHand().isOn();
    json h = json::object();
    h["on"] = level ? json(on) : json(nullptr);
    // `on` is true only when there is a level, so the pointer is good here.
    h["quiet"] = on ? json(round6(level->helpingHand().quietFor())) : json(nullptr);
    h["count"] = HelpingHand::historyCount();
    json played = json::array();
    for (const HelpingHand::Record& r : HelpingHand::history()) {
        json p = json::object();
        // Frames are turned into seconds at 60 a second, as for the dump's own time: frame 90 is
        // 1.5.
        p["time"] = round6(static_cast<double>(r.frame) / 60.0);
        p["frame"] = r.frame;
        p["scene"] = r.scene;
        p["kind"] = r.kind;
        p["voice"] = r.voice.empty() ? json(nullptr) : json(r.voice);
        p["node"] = r.node.empty() ? json(nullptr) : json(r.node);
        played.push_back(p);
    }
    h["played"] = played;
    return h;
}

json kioskJson() {
    const ParentGate* gate = ParentGate::current();
    json k = json::object();
    k["on"] = kioskMode();
    // "gate" is null while no gate is open, and otherwise holds the progress of its two corners.
    // The two counts below are written either way, so a gate that has come and gone between dumps
    // still shows in them.
    if (gate) {
        json g = json::object();
        g["corners"] = json::array({round4(gate->progress(0)), round4(gate->progress(1))});
        k["gate"] = g;
    } else {
        k["gate"] = nullptr;
    }
    k["shown"] = ParentGate::timesShown();
    k["passed"] = ParentGate::timesPassed();
    return k;
}
} // namespace

// Names the object's exact class, where engineClassName climbs to the nearest engine one; a node's
// "class" and "type" come from these two.
std::string className(const std::type_info& type) { return withoutNamespace(demangle(type.name())); }

nlohmann::ordered_json makeDump(const std::vector<std::string>& logLines) {
    Director* director = Director::getInstance();
    json d = json::object();
    // Time is counted in frames and not read from a clock, so the same script gives the same times
    // on every run.
    const double gameTime = static_cast<double>(director->getTotalFrames()) / 60.0;
    d["time"] = round6(gameTime);
    d["frame"] = director->getTotalFrames();
    Scene* running = director->getRunningScene();
    if (auto* t = dynamic_cast<TransitionScene*>(running)) {
        // During a change of scene the incoming scene already counts as the current one;
        // "transition" names both, and that key is absent at other times.
        d["scene"] = layerName(t->getInScene());
        json tr = json::object();
        tr["type"] = className(typeid(*t));
        tr["incoming"] = layerName(t->getInScene());
        tr["outgoing"] = layerName(t->getOutScene());
        d["transition"] = tr;
    } else {
        d["scene"] = running ? json(layerName(running)) : json(nullptr);
    }
    d["input"] = director->getEventDispatcher()->isEnabled();
    d["paused"] = director->isPaused();
    std::unordered_map<const void*, const Node*> seen;
    // Fills `seen`, which globalsJson and schedulesJson read below. Built after them, it would
    // leave each kept pointer "elsewhere" and each timer without a target, which is also what they
    // show when no scene runs.
    d["nodes"] = running ? nodeJson(running, seen) : json(nullptr);
    d["audio"] = audioJson();
    d["settings"] = settingsJson();
    d["globals"] = globalsJson(seen);
    d["log"] = logLines;
    d["schedules"] = schedulesJson(seen, gameTime);
    d["hints"] = hintsJson(running);
    d["kiosk"] = kioskJson();
    return d;
}

} // namespace runner
