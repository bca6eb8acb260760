/*
 * Starts one JVM in the test process and lets tests call static Java methods and read back what
 * they did. createJvm must succeed first; it sets the shared VM pointer that env() builds on, and
 * without it the call helpers return early with an empty result or a marker. Those helpers follow
 * one path: get the thread's env, open a local frame, find the class, look up the method, call it,
 * then describe and clear a Java exception. Separately, the JVM's printing passes through a hook
 * into a buffer guarded by a mutex, which tests read and clear.
 */
#include "JvmSupport.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/jni/JniHelper.h"

namespace jvmtest {
namespace {
JavaVM* g_vm = nullptr;
// The JVM may print from its own threads while a test reads or clears the buffer.
std::mutex g_outputMutex;
std::string g_output;

// Replaces the JVM's vfprintf, so it has the same signature and returns what vfprintf returns.
jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
    char buf[4096];
    va_list copy;
    // Formatting uses up a va_list, and args is needed again for the vfprintf below, so the buffer
    // is filled from a copy.
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    if (n > 0) {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        // vsnprintf returns the length the full text would need, not what it wrote. For a message
        // of 5000 characters n is 5000 but buf holds 4095 and the terminator, so 4095 are
        // appended.
        g_output.append(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
    }
    // Still shown, so a failing run says why.
    return std::vfprintf(stream, format, args);
}

// Holds the test's own local references in a frame of their own.
struct LocalFrame {
    JNIEnv* e;
    explicit LocalFrame(JNIEnv* env) : e(env) { e->PushLocalFrame(64); }
    // Runs on early returns too, so the helpers need not delete their local references one by one.
    ~LocalFrame() { e->PopLocalFrame(nullptr); }
};

// Few JNI functions may be called while an exception is pending, so one left behind would upset
// the next helper.
void describeAndClear(JNIEnv* e) {
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
}

// Through the bridge's class loader once the library is loaded (the app's classes need
// not be on the class path), else through the class path. A local reference in the
// caller's frame.
jclass findTestClass(JNIEnv* e, const char* name) {
    if (engine::JniHelper::getJavaVM()) return engine::JniHelper::findClass(name).release();
    return e->FindClass(name);
}
} // namespace

JavaVM* createJvm(const std::string& classPath) {
    // A later call gets the existing VM, and its classPath is ignored.
    if (g_vm) return g_vm;
    std::string cp = "-Djava.class.path=" + classPath;
    JavaVMOption options[4];
    int n = 0;
    // The option only points into cp, so cp has to live until JNI_CreateJavaVM returns.
    options[n].optionString = const_cast<char*>(cp.c_str());
    options[n++].extraInfo = nullptr;
    options[n].optionString = const_cast<char*>("-Xcheck:jni");
    options[n++].extraInfo = nullptr;
    options[n].optionString = const_cast<char*>("vfprintf");
    // For the "vfprintf" option the hook itself travels in extraInfo; the string is only its name.
    options[n++].extraInfo = reinterpret_cast<void*>(&captureOutput);
    // The JVM leaves the process's signals alone.
    options[n].optionString = const_cast<char*>("-Xrs");
    options[n++].extraInfo = nullptr;
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = n;
    args.options = options;
    // An option the JVM does not know makes creation fail instead of being dropped silently.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* e = nullptr;
    // Reset to null on failure, so that env() reports no VM.
    if (JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&e), &args) != JNI_OK) g_vm = nullptr;
    return g_vm;
}

JavaVM* jvm() { return g_vm; }

JNIEnv* env() {
    JNIEnv* e = nullptr;
    // GetEnv does not attach a thread: one the JVM does not know gets null here.
    if (!g_vm || g_vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return e;
}

std::string jvmOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_output;
}

void clearJvmOutput() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output.clear();
}

// The list is also empty when there is no VM or the class is not found.
std::vector<std::string> javaCalls() {
    std::vector<std::string> out;
    JNIEnv* e = env();
    if (!e) return out;
    LocalFrame frame(e);
    jclass cls = findTestClass(e, "com/brisella/engine/CallLog");
    if (!cls) {
        describeAndClear(e);
        return out;
    }
    jmethodID entries = e->GetStaticMethodID(cls, "entries", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(cls, entries));
    describeAndClear(e);
    if (!array) return out;
    const jsize n = e->GetArrayLength(array);
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        out.push_back(engine::JniHelper::jstringToString(e, s));
        // Freed on each pass, so a log of more than 64 entries does not outgrow the frame.
        e->DeleteLocalRef(s);
    }
    return out;
}

void clearJavaCalls() { callStatic("com/brisella/engine/CallLog", "clear", "()V"); }

void callStatic(const char* className, const char* method, const char* descriptor,
                const std::vector<std::string>& args) {
    JNIEnv* e = env();
    if (!e) return;
    LocalFrame frame(e);
    jclass cls = findTestClass(e, className);
    if (!cls) return describeAndClear(e);
    jmethodID id = e->GetStaticMethodID(cls, method, descriptor);
    if (!id) return describeAndClear(e);
    // The descriptor picks how args are passed: none, one String, two Strings, or otherwise a
    // single String[] holding them all. at() throws std::out_of_range when args is too short for
    // the descriptor.
    if (std::string(descriptor) == "()V") {
        e->CallStaticVoidMethod(cls, id);
    } else if (std::string(descriptor) == "(Ljava/lang/String;)V") {
        e->CallStaticVoidMethod(cls, id, engine::JniHelper::newJavaString(e, args.at(0)).release());
    } else if (std::string(descriptor) == "(Ljava/lang/String;Ljava/lang/String;)V") {
        e->CallStaticVoidMethod(cls, id, engine::JniHelper::newJavaString(e, args.at(0)).release(),
                                engine::JniHelper::newJavaString(e, args.at(1)).release());
    } else {
        jclass stringClass = e->FindClass("java/lang/String");
        jobjectArray array = e->NewObjectArray(static_cast<jsize>(args.size()), stringClass, nullptr);
        for (size_t i = 0; i < args.size(); ++i)
            e->SetObjectArrayElement(array, static_cast<jsize>(i),
                                     engine::JniHelper::newJavaString(e, args[i]).release());
        e->CallStaticVoidMethod(cls, id, array);
    }
    describeAndClear(e);
}

void callStaticInt(const char* className, const char* method, int value) {
    JNIEnv* e = env();
    if (!e) return;
    LocalFrame frame(e);
    jclass cls = findTestClass(e, className);
    if (!cls) return describeAndClear(e);
    jmethodID id = e->GetStaticMethodID(cls, method, "(I)V");
    if (!id) return describeAndClear(e);
    // Variadic arguments are not converted to the Java parameter type, so the value must be passed
    // as exactly a jint.
    e->CallStaticVoidMethod(cls, id, static_cast<jint>(value));
    describeAndClear(e);
}

// A failed step returns its own marker, so a comparison in a test shows how far the call got.
std::string callStaticString(const char* className, const char* method) {
    JNIEnv* e = env();
    if (!e) return "<no vm>";
    LocalFrame frame(e);
    jclass cls = findTestClass(e, className);
    if (!cls) {
        describeAndClear(e);
        return "<no class>";
    }
    jmethodID id = e->GetStaticMethodID(cls, method, "()Ljava/lang/String;");
    if (!id) {
        describeAndClear(e);
        return "<no method>";
    }
    auto s = static_cast<jstring>(e->CallStaticObjectMethod(cls, id));
    // Checked before s is used, or a method that threw would be reported as "<null>".
    if (e->ExceptionCheck()) {
        describeAndClear(e);
        return "<exception>";
    }
    return s ? engine::JniHelper::jstringToString(e, s) : "<null>";
}

} // namespace jvmtest
