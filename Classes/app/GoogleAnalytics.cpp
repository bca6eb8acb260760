/*
 * Turns each report into one call of a static Java method. Every function hands lookUp a method
 * name and a JNI descriptor, and passes the JniMethodInfo it fills on to the call with the
 * arguments. Nothing is kept between reports, so the lookup is repeated each time.
 */
#include "GoogleAnalytics.h"

#include "JavaClasses.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {
constexpr const char* kTag = "GoogleAnalyticsJni";

// The descriptor has to match the Java declaration exactly; a changed parameter type fails like a
// wrong name. Use info only after true.
bool lookUp(JniMethodInfo& info, const char* method, const char* signature) {
    if (JniHelper::getStaticMethodInfo(info, javaclass::kAnalytics, method, signature)) return true;
    engine::logWithTag(engine::LogPriority::Debug, kTag, "Failed to find static method of %s", method);
    return false;
}
} // namespace

void GoogleAnalytics::setTrackUncaughtExceptions(bool enabled) {
    JniMethodInfo info;
    if (lookUp(info, "setTrackUncaughtExceptions", "(Z)V")) JniHelper::callStaticVoidMethod(info, enabled);
}

void GoogleAnalytics::setDispatchInterval(int seconds) {
    JniMethodInfo info;
    if (lookUp(info, "setDispatchInterval", "(I)V")) JniHelper::callStaticVoidMethod(info, seconds);
}

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& trackingId) {
    JniMethodInfo info;
    if (lookUp(info, "setTrackerWithTrackingId", "(Ljava/lang/String;)V"))
        JniHelper::callStaticVoidMethod(info, trackingId);
}

void GoogleAnalytics::setCustomDimension(int index, const std::string& value) {
    JniMethodInfo info;
    // The descriptor reads as int, then String, returning void; the arguments must keep that order
    // and those types.
    if (lookUp(info, "setCustomDimension", "(ILjava/lang/String;)V"))
        JniHelper::callStaticVoidMethod(info, index, value);
}

void GoogleAnalytics::sendScreen(const std::string& screenName) {
    // Written before the lookup, so it shows the attempt, not a delivered report.
    engine::logWithTag(engine::LogPriority::Debug, kTag, "called");
    JniMethodInfo info;
    if (lookUp(info, "sendScreen", "(Ljava/lang/String;)V")) JniHelper::callStaticVoidMethod(info, screenName);
}

void GoogleAnalytics::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                                int value) {
    JniMethodInfo info;
    if (lookUp(info, "sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"))
        JniHelper::callStaticVoidMethod(info, category, action, label, value);
}
