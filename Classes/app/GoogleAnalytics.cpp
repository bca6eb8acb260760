/*
 * Forwards each report to a static method of the Java analytics class through JNI. The methods
 * share one path: lookUp resolves the target into a JniMethodInfo, text arguments become Java
 * strings, the static void method is called, and clearException ends the call. Nothing is kept
 * between calls, so the method is looked up again each time.
 */
#include "GoogleAnalytics.h"

#include "JavaClasses.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

using engine::JniHelper;
using engine::JniLocalRef;
using engine::JniMethodInfo;

namespace {
constexpr const char* kTag = "GoogleAnalyticsJni";

// Fills info with the environment, class and method that the caller then uses; on false the caller
// returns without touching it. The signature is a JNI descriptor and has to agree with the
// arguments passed later: "(ILjava/lang/String;)V" stands for an int, then a String, and no
// result.
bool lookUp(JniMethodInfo& info, const char* method, const char* signature) {
    if (JniHelper::getStaticMethodInfo(info, javaclass::kAnalytics, method, signature)) return true;
    engine::logWithTag(engine::LogPriority::Debug, kTag, "Failed to find static method of %s", method);
    return false;
}
} // namespace

void GoogleAnalytics::setTrackUncaughtExceptions(bool enabled) {
    JniMethodInfo info;
    if (!lookUp(info, "setTrackUncaughtExceptions", "(Z)V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jboolean>(enabled ? JNI_TRUE : JNI_FALSE));
    // An exception left pending by the Java method would make most later JNI calls on this thread
    // invalid.
    JniHelper::clearException(info.env);
}

void GoogleAnalytics::setDispatchInterval(int seconds) {
    JniMethodInfo info;
    if (!lookUp(info, "setDispatchInterval", "(I)V")) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(seconds));
    JniHelper::clearException(info.env);
}

void GoogleAnalytics::setTrackerWithTrackingId(const std::string& trackingId) {
    JniMethodInfo info;
    if (!lookUp(info, "setTrackerWithTrackingId", "(Ljava/lang/String;)V")) return;
    JniLocalRef<jstring> id = JniHelper::newJavaString(info.env, trackingId);
    if (!id) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, id.get());
    JniHelper::clearException(info.env);
}

void GoogleAnalytics::setCustomDimension(int index, const std::string& value) {
    JniMethodInfo info;
    if (!lookUp(info, "setCustomDimension", "(ILjava/lang/String;)V")) return;
    JniLocalRef<jstring> jvalue = JniHelper::newJavaString(info.env, value);
    if (!jvalue) return;
    // The call is variadic, so the compiler does not check the arguments against the descriptor;
    // the cast and the order have to match it by hand.
    info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(index), jvalue.get());
    JniHelper::clearException(info.env);
}

void GoogleAnalytics::sendScreen(const std::string& screenName) {
    engine::logWithTag(engine::LogPriority::Debug, kTag, "called");
    JniMethodInfo info;
    if (!lookUp(info, "sendScreen", "(Ljava/lang/String;)V")) return;
    JniLocalRef<jstring> name = JniHelper::newJavaString(info.env, screenName);
    if (!name) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, name.get());
    JniHelper::clearException(info.env);
}

void GoogleAnalytics::sendEvent(const std::string& category, const std::string& action, const std::string& label,
                                int value) {
    JniMethodInfo info;
    if (!lookUp(info, "sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V")) return;
    JniLocalRef<jstring> jcategory = JniHelper::newJavaString(info.env, category);
    JniLocalRef<jstring> jaction = JniHelper::newJavaString(info.env, action);
    JniLocalRef<jstring> jlabel = JniHelper::newJavaString(info.env, label);
    // One string that could not be made drops the whole event, so Java never receives a null part.
    if (!jcategory || !jaction || !jlabel) return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, jcategory.get(), jaction.get(), jlabel.get(),
                                   static_cast<jint>(value));
    JniHelper::clearException(info.env);
}
