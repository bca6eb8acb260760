/*
 * Starts a Java VM inside this process and calls into the app's Java bridge class.
 * startEmbeddedJvm loads libjvm, creates the VM with the jar on its class path and has Java load
 * the game's library; it must succeed before callNativeFromJava, which gets its JNIEnv from the
 * engine's JniHelper. g_vm is the shared state that marks the VM as created.
 */
#include "EmbeddedJvm.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>

#include "engine/jni/JniHelper.h"

#ifndef BRISELLA_LIBJVM
#define BRISELLA_LIBJVM "libjvm.so"
#endif

extern "C" jint JNI_OnLoad_brisella(JavaVM*, void*);

namespace host {
namespace {
JavaVM* g_vm = nullptr;
constexpr const char* kAndroidJNI = "com/brisella/app/AndroidJNI";

// Tries JAVA_HOME first, then the build's BRISELLA_LIBJVM, then the plain library name. An empty
// JAVA_HOME counts as unset, and a load that fails moves on to the next; null means the last one
// failed too.
void* openLibjvm() {
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) {
        std::string path = std::string(home) + "/lib/server/libjvm.so";
        if (void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return h;
    }
    if (void* h = dlopen(BRISELLA_LIBJVM, RTLD_NOW | RTLD_GLOBAL)) return h;
    return dlopen("libjvm.so", RTLD_NOW | RTLD_GLOBAL);
}

// Says what went wrong in Java and forgets it.
bool failed(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    std::fprintf(stderr, "brisella: the Java side failed to %s:\n", what);
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}
} // namespace

bool startEmbeddedJvm(const std::string& jarPath) {
    if (g_vm) return true;
    // The natives' object must be part of the program for the JVM to bind them.
    volatile auto keep = &JNI_OnLoad_brisella;
    (void)keep;
    if (jarPath.empty()) {
        std::fprintf(stderr, "brisella: --jvm needs the Java side's jar (brisella-java.jar); set BRISELLA_JAVA_JAR\n");
        return false;
    }
    void* lib = openLibjvm();
    auto create = lib ? reinterpret_cast<jint (*)(JavaVM**, void**, void*)>(dlsym(lib, "JNI_CreateJavaVM")) : nullptr;
    if (!create) {
        std::fprintf(
            stderr, "brisella: --jvm: no Java VM could be loaded (install openjdk-17-jre-headless or set JAVA_HOME)\n");
        return false;
    }
    // The option keeps only a pointer into this string, so it must live until the VM has been
    // created.
    std::string classPath = "-Djava.class.path=" + jarPath;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[0].extraInfo = nullptr;
    // The JVM leaves the process's signals alone.
    options[1].optionString = const_cast<char*>("-Xrs");
    options[1].extraInfo = nullptr;
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (create(&g_vm, reinterpret_cast<void**>(&env), &args) != JNI_OK || !env) {
        // Back to null, so embeddedJvmRunning stays false and a later call can try again.
        g_vm = nullptr;
        std::fprintf(stderr, "brisella: --jvm: the Java VM did not start\n");
        return false;
    }
    jclass cls = env->FindClass(kAndroidJNI);
    if (!cls || failed(env, "find its bridge class")) return false;
    jmethodID load = env->GetStaticMethodID(cls, "loadNativeLibrary", "()V");
    if (!load || failed(env, "find loadNativeLibrary")) return false;
    env->CallStaticVoidMethod(cls, load);
    env->DeleteLocalRef(cls);
    if (failed(env, "load the game's library")) return false;
    // Success also needs the engine's helper to hold this same VM, since callNativeFromJava gets
    // its environment through it.
    return engine::JniHelper::getJavaVM() == g_vm;
}

bool embeddedJvmRunning() { return g_vm != nullptr; }

bool callNativeFromJava(const std::string& name, const std::vector<std::string>& args) {
    JNIEnv* env = engine::JniHelper::getEnv();
    if (!env) return false;
    // The frame collects the local references made below, so repeated calls from a native thread
    // do not pile them up.
    env->PushLocalFrame(16);
    bool ok = false;
    engine::JniLocalRef<jclass> cls = engine::JniHelper::findClass(kAndroidJNI);
    jmethodID call =
        cls ? env->GetStaticMethodID(cls.get(), "callNativesOnNewThread", "([Ljava/lang/String;)V") : nullptr;
    if (call) {
        jclass stringClass = env->FindClass("java/lang/String");
        // Java receives exactly two strings, the name and the first argument or an empty string;
        // further arguments are not passed.
        jobjectArray pair = env->NewObjectArray(2, stringClass, nullptr);
        env->SetObjectArrayElement(pair, 0, engine::JniHelper::newJavaString(env, name).release());
        env->SetObjectArrayElement(
            pair, 1, engine::JniHelper::newJavaString(env, args.empty() ? std::string() : args[0]).release());
        env->CallStaticVoidMethod(cls.get(), call, pair);
        ok = !failed(env, ("call " + name).c_str());
    } else {
        failed(env, "find callNativesOnNewThread");
    }
    // This reference belongs to the frame, so it is dropped before popping the frame frees it.
    cls.reset();
    env->PopLocalFrame(nullptr);
    return ok;
}

} // namespace host
