// The application base: the game derives from it and the host drives it. Exactly one
// instance exists; the host creates it through engineAppInit(), the start-up hook that
// the game defines.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    // The one application object, or null before it is made.
    static Application* getInstance();

    // Called before the GL context is made: set the context attributes here.
    virtual void initGLContextAttrs() {}
    // Called once the GL context exists (or the host runs without one).
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The device's language as a lower-case two-letter code ("en", "fr"): from the Java
    // side when a provider is installed and answers, otherwise from the environment's
    // locale (LC_ALL, LC_MESSAGES, LANG); "en" when none says.
    std::string getCurrentLanguageCode() const { return deviceLanguageCode(); }
    static std::string deviceLanguageCode();
    // The lower-case language of a locale or language tag: "fr_FR.UTF-8" and "fr-FR" give
    // "fr"; "C", "POSIX" and null give "".
    static std::string languageCodeOfLocale(const char* locale);
    static void setLanguageCodeProvider(std::function<std::string()> provider);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
};

} // namespace engine

// The game's start-up hook: makes the one application object. Hosts call it once.
void engineAppInit();
