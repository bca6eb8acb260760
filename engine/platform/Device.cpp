/*
 * Holds the accelerometer switch as a plain flag and sends each message box to the log, then to
 * the presenter if one is installed.
 */
#include "engine/platform/Device.h"

#include <atomic>

#include "engine/base/Log.h"

namespace engine {
namespace {
std::atomic<bool> g_accelerometer{false};
std::function<void(const std::string&, const std::string&)>& presenter() {
    static std::function<void(const std::string&, const std::string&)> p;
    return p;
}
} // namespace

void Device::setAccelerometerEnabled(bool enabled) { g_accelerometer = enabled; }
bool Device::isAccelerometerEnabled() { return g_accelerometer; }

void messageBox(const char* message, const char* title) {
    // Null becomes "" because %s and std::string both need a real pointer.
    log("messageBox: %s: %s", title ? title : "", message ? message : "");
    if (presenter()) presenter()(message ? message : "", title ? title : "");
}

void setMessageBoxPresenter(std::function<void(const std::string&, const std::string&)> p) {
    presenter() = std::move(p);
}

} // namespace engine
