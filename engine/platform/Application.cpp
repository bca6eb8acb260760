/*
 * Keeps the process-wide state that the host and the game share: the application pointer, the GL
 * attributes and the language provider. A language query asks the provider first, then reduces the
 * environment's locale variables to a language code.
 */
#include "engine/platform/Application.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {
Application* g_app = nullptr;
GLContextAttrs g_attrs;
// Built on first use, so a provider can be installed even from another file's static initialiser.
std::function<std::string()>& provider() {
    static std::function<std::string()> p;
    return p;
}
} // namespace

std::string Application::languageCodeOfLocale(const char* value) {
    if (!value || !*value) return "";
    std::string v(value);
    // Without this test "C.UTF-8" would come out as the language "c".
    if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return "";
    std::string code;
    for (char c : v) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

Application::Application() { g_app = this; }

Application::~Application() {
    // A later application may have taken over the pointer, which then stays.
    if (g_app == this) g_app = nullptr;
}

Application* Application::getInstance() { return g_app; }

std::string Application::deviceLanguageCode() {
    if (provider()) {
        std::string code = provider()();
        if (!code.empty()) return code;
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // An unset or "C" variable gives "", so the next one is tried.
        std::string code = languageCodeOfLocale(std::getenv(var));
        if (!code.empty()) return code;
    }
    return "en";
}

void Application::setLanguageCodeProvider(std::function<std::string()> p) { provider() = std::move(p); }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

} // namespace engine
