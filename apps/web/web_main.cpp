// The game in a browser: a WebGL canvas that fills the page, Web Audio, the settings in the
// browser's IndexedDB (mounted at /persist by pre.js before this runs), the asset pack
// preloaded at /assets. The page's address may name the first scene (?scene=hidden); the
// main screen otherwise. A few exported functions let the page's tests look inside.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/Globals.h"
#include "app/MultiLanguage.h"
#include "app/SceneTable.h"
#include "app/demoClass.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/web/WebAudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/host/EngineOwner.h"
#include "engine/host/web/WebCanvas.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "levels/CleaningView.h"
#include "levels/DecorationView.h"
#include "levels/HiddenView.h"
#include "scenes/ExitPopup.h"
#include "scenes/LanguageSelection.h"
#include "scenes/MainScreen.h"
#include "scenes/SplashActivity.h"

using namespace engine;

namespace {

struct Page {
    // The engine's objects for the page's life.
    std::unique_ptr<EngineOwner> engine;
    WebCanvas* canvas = nullptr;
    WebAudioPlayer* audio = nullptr;
    double lastMs = 0;
    size_t syncedFlushes = 0;
    bool hidden = false;
    bool upright = false;
    bool drawn = false;
    bool launched = false;
    int voicesOf = -1; // the language whose voices were last asked of the page
};
Page g_page;

// The settings file lives in IndexedDB: a flush is written through to it at once.
// The JavaScript inside EM_JS is not C++: the formatter leaves it as written.
// clang-format off
EM_JS(void, web_persist_sync, (), {
    if (Module.brisellaPersist) Module.brisellaPersist();
});

// The voices of a language other than English come as a package of their own: the page
// fetches it once asked (the shell's brisellaLanguageFolder).
EM_JS(void, web_want_language, (const char* code), {
    if (Module.brisellaLanguageFolder) Module.brisellaLanguageFolder(UTF8ToString(code));
});

// When the first frame was drawn, in milliseconds since the page was asked for.
EM_JS(void, web_mark_first_frame, (), {
    Module.brisellaFirstFrameMs = performance.now();
});

EM_JS(char*, web_first_scene, (), {
    var name = new URLSearchParams(location.search).get("scene") || "main";
    var n = lengthBytesUTF8(name) + 1;
    var p = _malloc(n);
    stringToUTF8(name, p, n);
    return p;
});

// ?lang=CODE, else the browser's first language; its tag ("fr-FR") is cut to the language.
EM_JS(char*, web_language, (), {
    var code = new URLSearchParams(location.search).get("lang") ||
               (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    var n = lengthBytesUTF8(code) + 1;
    var p = _malloc(n);
    stringToUTF8(code, p, n);
    return p;
});

// The share button's picture: through the Web Share API with the file where the browser
// has it, else as a download. What happened is noted for the page's tests.
EM_JS(void, web_share_picture, (const char* path), {
    var bytes = FS.readFile(UTF8ToString(path));
    var name = "Brisella.png";
    var blob = new Blob([bytes], {type: "image/png"});
    var note = function(how) { (Module.brisellaShares = Module.brisellaShares || []).push(how); };
    var file = typeof File === "function" ? new File([blob], name, {type: "image/png"}) : null;
    if (file && navigator.share && navigator.canShare && navigator.canShare({files: [file]})) {
        navigator.share({files: [file], title: "Brisella"}).then(
            function() { note("shared"); },
            function(e) { note("share " + e.name); });
        return;
    }
    var url = URL.createObjectURL(blob);
    var a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    note("downloaded");
});
// clang-format on

std::string takeString(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

void frame(void*) {
    double now = emscripten_get_now();
    double dt = (now - g_page.lastMs) / 1000.0;
    g_page.lastMs = now;
    // A tab that slept does not fast-forward the game.
    if (dt > 0.1) dt = 0.1;
    if (dt < 0) dt = 0;
    g_page.canvas->fitToPage();
    // The language may have come from a stored choice or the chooser: its voices are fetched
    // now, and until they are there the audio layer plays the English files.
    if (LanguageID != g_page.voicesOf) {
        g_page.voicesOf = LanguageID;
        // English, and a language without voices of its own, have no package: the page knows.
        if (const char* code = languageCodeForIndex(LanguageID)) web_want_language(code);
    }
    Director::getInstance()->mainLoop(float(dt));
    if (!g_page.drawn) {
        g_page.drawn = true;
        web_mark_first_frame();
    }
    size_t flushes = SettingsStore::getInstance().flushCount();
    if (flushes != g_page.syncedFlushes) {
        g_page.syncedFlushes = flushes;
        web_persist_sync();
    }
}

// A hidden page, or one held upright behind the "turn me" picture, is the background: the
// game pauses and is silent until it is shown and turned again.
void updateForeground(bool hidden, bool upright) {
    const bool wasAway = g_page.hidden || g_page.upright, away = hidden || upright;
    g_page.hidden = hidden;
    g_page.upright = upright;
    Application* app = Application::getInstance();
    if (away && !wasAway) {
        app->applicationDidEnterBackground();
        if (g_page.audio) g_page.audio->setPageAway(true);
    } else if (!away && wasAway) {
        if (g_page.audio) g_page.audio->setPageAway(false);
        app->applicationWillEnterForeground();
    }
}

EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    updateForeground(e->hidden, g_page.upright);
    return false;
}

// The running game scene's name in the scene table, "" for none.
std::string runningSceneName() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "";
    for (Node* child : s->getChildren()) {
        if (dynamic_cast<MainScreen*>(child)) return "main";
        if (dynamic_cast<HiddenView*>(child)) return "hidden";
        if (dynamic_cast<CleaningView*>(child)) return "cleaning";
        if (dynamic_cast<DecorationView*>(child)) return "decoration";
        if (dynamic_cast<SplashActivity*>(child)) return "splash";
        if (dynamic_cast<LanguageSelection*>(child)) return "language";
        if (dynamic_cast<ExitPopup*>(child)) return "exit";
    }
    return "other";
}

Node* runningLayer() {
    Scene* s = Director::getInstance()->getRunningScene();
    return s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
}

std::string point(Node* n) {
    char buf[64];
    Vec2 p = n && n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : Vec2();
    std::snprintf(buf, sizeof buf, "[%.1f,%.1f]", double(p.x), double(p.y));
    return buf;
}

} // namespace

// What the page's tests read: the scene, the frame count, and in the hidden-object level
// where each object and slot is (design units, y upwards) and how many were found.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brisella_web_state() {
    static std::string out;
    Director* d = Director::getInstance();
    Node* layer = runningLayer();
    out = "{\"scene\":\"" + runningSceneName() + "\",\"frames\":" + std::to_string(d->getTotalFrames()) +
          ",\"paused\":" + (d->isPaused() ? "true" : "false") +
          ",\"contextLost\":" + (d->isContextLost() ? "true" : "false") +
          ",\"children\":" + std::to_string(layer ? layer->getChildrenCount() : 0) +
          ",\"language\":" + std::to_string(LanguageID);
    if (auto* main = dynamic_cast<MainScreen*>(layer))
        out += ",\"settings\":" + point(main->getSettingsButton()) + ",\"share\":" + point(main->getShareButton());
    if (auto* hidden = dynamic_cast<HiddenView*>(layer)) {
        out += ",\"found\":" + std::to_string(hidden->getFoundCount());
        std::string objects, slots;
        for (int k = 1; k <= HiddenView::kObjectCount; ++k) {
            objects += (k > 1 ? "," : "") + point(hidden->getObject(k));
            slots += (k > 1 ? "," : "") + point(hidden->getSlot(k));
        }
        out += ",\"objects\":[" + objects + "],\"slots\":[" + slots + "],\"menu\":" + point(hidden->getMenuButton());
    }
    out += "}";
    return out.c_str();
}

// From the shell: the page is held upright (1) or on its side (0).
extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_set_upright(int upright) {
    if (g_page.launched) updateForeground(g_page.hidden, upright != 0);
    else g_page.upright = upright != 0;
}

// Holds the game's time still (1) or lets it run (0), so that two pictures can be compared.
extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_hold(int on) {
    if (on) Director::getInstance()->pause();
    else Director::getInstance()->resume();
}

extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_set_setting(const char* key, int value) {
    SettingsStore& store = SettingsStore::getInstance();
    store.setIntegerForKey(key, value);
    store.flush();
    g_page.syncedFlushes = store.flushCount();
    web_persist_sync();
}

extern "C" EMSCRIPTEN_KEEPALIVE int brisella_web_get_setting(const char* key) {
    return SettingsStore::getInstance().getIntegerForKey(key, -1);
}

// FNV-1a (64 bits, as 16 hex digits) of a picture's decoded RGBA rows, "" when it does
// not load: the tests compare it with a decoder of their own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brisella_web_image_digest(const char* file) {
    static char out[24];
    out[0] = 0;
    auto image = Image::loadFromFile(file);
    if (!image) return out;
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < image->getDataLength(); ++i) h = (h ^ image->getData()[i]) * 1099511628211ull;
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Every touch the engine delivers from now on, as [id, phase, x, y] in design units: a
// watcher ahead of the game's listeners that takes nothing away from them.
static std::string g_touchLog;

extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_watch_touches() {
    auto* watcher = EventListenerTouchOneByOne::create();
    auto note = [](const char* phase, Touch* t) {
        char buf[96];
        Vec2 p = t->getLocation();
        std::snprintf(buf, sizeof buf, "%s[%d,\"%s\",%.0f,%.0f]", g_touchLog.empty() ? "" : ",", t->getID(), phase,
                      double(p.x), double(p.y));
        g_touchLog += buf;
    };
    watcher->onTouchBegan = [note](Touch* t, Event*) {
        note("began", t);
        return true;
    };
    watcher->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
    watcher->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
    watcher->onTouchCancelled = [note](Touch* t, Event*) { note("cancelled", t); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(watcher, -1000);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* brisella_web_touch_log() {
    static std::string out;
    out = "[" + g_touchLog + "]";
    return out.c_str();
}

// What the language chooser does with a choice, for the page's tests: that language from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_choose_language(const char* code) {
    LanguageID = languageIndexForCode(code);
    SettingsStore& store = SettingsStore::getInstance();
    store.setBoolForKey("IsLocalAppLanguage", true);
    store.setIntegerForKey("MyMultiLanguageID", LanguageID);
    store.flush();
}

extern "C" EMSCRIPTEN_KEEPALIVE void brisella_web_preload(const char* file) {
    AudioPlayer::getInstance()->preloadEffect(file);
}

int main() {
    g_page.engine = std::make_unique<EngineOwner>(EngineOwner::Paths{{"/assets"}, "/persist"});

    std::string language = Application::languageCodeOfLocale(takeString(web_language()).c_str());
    Application::setLanguageCodeProvider([language] { return language; });

    engineAppInit();
    Application* app = Application::getInstance();
    app->initGLContextAttrs();

    std::unique_ptr<WebCanvas> canvas = WebCanvas::create("#canvas");
    if (!canvas) return 1;
    g_page.canvas = canvas.get();
    Director* director = Director::getInstance();
    director->setEngineThread();
    GLView* view = GLView::createWithFrameSize("Brisella", canvas->drawableSize());
    view->setContext(std::move(canvas));
    director->setOpenGLView(view);
    g_page.canvas->fitToPage();
    g_page.canvas->installInput();

    auto audio = std::make_unique<WebAudioPlayer>();
    g_page.audio = audio.get();
    AudioPlayer::getInstance()->setBackend(std::move(audio));

    std::string first = takeString(web_first_scene());
    bool known = false;
    for (const SceneEntry& e : sceneTable()) known = known || first == e.name;
    if (!known) {
        logError("web: no scene \"%s\" (the scenes are %s); the main screen opens", first.c_str(),
                 sceneNames().c_str());
        first = "main";
    }
    demoClass::setHostShare([](const std::string& picture) { web_share_picture(picture.c_str()); });
    GameApp::setFirstScene([first] { return createSceneNamed(first); });
    app->applicationDidFinishLaunching();
    g_page.syncedFlushes = SettingsStore::getInstance().flushCount();
    web_persist_sync();

    g_page.launched = true;
    // Opened upright: the game starts behind the picture, waiting to be turned.
    if (g_page.upright) {
        g_page.upright = false;
        updateForeground(g_page.hidden, true);
    }
    emscripten_set_visibilitychange_callback(nullptr, false, visibility);
    g_page.lastMs = emscripten_get_now();
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
