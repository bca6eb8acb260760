/*
 * Reaches Java from native code by turning class and method names into JNI handles and by
 * converting strings between UTF-8 and UTF-16. Setting the VM comes first: it stores the VM and a
 * global reference to a class loader, which the later lookups share through two atomics. A method
 * lookup goes through findClass, which takes the calling thread's env from getEnv and asks the
 * stored loader, or JNI's own FindClass when there is none. Java exceptions are cleared along the
 * way, because most JNI calls must not be made while one is pending.
 */
#include "engine/jni/JniHelper.h"

#include <atomic>
#include <vector>

#include "engine/base/Utf8.h"
#include "engine/platform/Application.h"

namespace engine {
namespace {
std::atomic<JavaVM*> g_vm{nullptr};
// A global reference to the application class loader.
std::atomic<jobject> g_loader{nullptr};

// Detaches the thread at its end when getEnv() attached it.
struct AttachedThread {
    // Stays null on threads the VM already knew, so the destructor detaches only a thread that
    // getEnv attached itself.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};

AttachedThread& attachedThread() {
    // One holder per thread; its destructor runs when that thread ends, which is what triggers the
    // detach.
    thread_local AttachedThread t;
    return t;
}

// The loader that loaded the engine's activity class, else the thread's context loader,
// else the system loader. A new local reference or null.
jobject findApplicationLoader(JNIEnv* env) {
    JniHelper::clearException(env);
    JniLocalRef<jclass> classClass(env, env->FindClass("java/lang/Class"));
    JniLocalRef<jclass> activity(env, env->FindClass(JniHelper::kEngineActivityClass));
    // A class that is not found leaves an exception pending, which has to go before the next JNI
    // call.
    JniHelper::clearException(env);
    if (activity && classClass) {
        jmethodID getLoader = env->GetMethodID(classClass.get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
        if (getLoader) {
            jobject loader = env->CallObjectMethod(activity.get(), getLoader);
            // getClassLoader may return null without throwing, as it can for bootstrap classes;
            // the search then moves on to the thread's context loader.
            if (!JniHelper::clearException(env) && loader) return loader;
            if (loader) env->DeleteLocalRef(loader);
        }
        JniHelper::clearException(env);
    }
    JniLocalRef<jclass> threadClass(env, env->FindClass("java/lang/Thread"));
    if (threadClass) {
        jmethodID current = env->GetStaticMethodID(threadClass.get(), "currentThread", "()Ljava/lang/Thread;");
        jmethodID context = env->GetMethodID(threadClass.get(), "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        if (current && context) {
            JniLocalRef<jobject> thread(env, env->CallStaticObjectMethod(threadClass.get(), current));
            if (!JniHelper::clearException(env) && thread) {
                jobject loader = env->CallObjectMethod(thread.get(), context);
                if (!JniHelper::clearException(env) && loader) return loader;
                if (loader) env->DeleteLocalRef(loader);
            }
        }
    }
    JniHelper::clearException(env);
    JniLocalRef<jclass> loaderClass(env, env->FindClass("java/lang/ClassLoader"));
    if (loaderClass) {
        jmethodID system =
            env->GetStaticMethodID(loaderClass.get(), "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
        if (system) {
            jobject loader = env->CallStaticObjectMethod(loaderClass.get(), system);
            if (!JniHelper::clearException(env) && loader) return loader;
            if (loader) env->DeleteLocalRef(loader);
        }
    }
    JniHelper::clearException(env);
    return nullptr;
}

// Installed by setJavaVM as the language code provider. Gives "" when the class or method is not
// found, when the Java call throws, or when it returns null.
std::string languageFromJava() {
    JniMethodInfo info;
    if (!JniHelper::getStaticMethodInfo(info, JniHelper::kEngineActivityClass, "getCurrentLanguage",
                                        "()Ljava/lang/String;"))
        return "";
    JniLocalRef<jstring> code(info.env,
                              static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID)));
    if (JniHelper::clearException(info.env)) return "";
    return JniHelper::jstringToString(info.env, code.get());
}

// UTF-8 to UTF-16, strictly (engine/base/Utf8.h): a malformed sequence becomes U+FFFD.
std::vector<jchar> utf8ToUtf16(const std::string& s) {
    std::vector<jchar> out;
    out.reserve(s.size());
    for (char32_t cp : decodeUtf8(s)) {
        if (cp >= 0x10000) {
            // Code points above U+FFFF need a surrogate pair. U+1F600 leaves 0xF600: the upper
            // bits 0x3D give 0xD83D and the low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<jchar>(cp));
        }
    }
    return out;
}
} // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    // The old loader goes before g_vm changes: its global reference belongs to the old VM, and
    // getEnv still returns an env of that VM here.
    if (jobject loader = g_loader.exchange(nullptr)) {
        JNIEnv* env = getEnv();
        if (env) env->DeleteGlobalRef(loader);
    }
    // Must be stored before the getEnv call below, which reads g_vm.
    g_vm.store(vm);
    if (!vm) {
        Application::setLanguageCodeProvider(nullptr);
        return;
    }
    if (JNIEnv* env = getEnv()) {
        jobject loader = findApplicationLoader(env);
        if (loader) {
            // A local reference is valid only on this thread and for a limited time; the global
            // one lets findClass use the loader from other threads.
            g_loader.store(env->NewGlobalRef(loader));
            env->DeleteLocalRef(loader);
        }
    }
    Application::setLanguageCodeProvider(languageFromJava);
}

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    if (r != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Reached only after an attach made here, so this arms the detach at thread end. Later calls
    // on the thread return early with JNI_OK.
    attachedThread().vm = vm;
    return env;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

JniLocalRef<jclass> JniHelper::findClass(const char* className) {
    JNIEnv* env = getEnv();
    if (!env || !className) return {};
    clearException(env);
    if (jobject loader = g_loader.load()) {
        JniLocalRef<jclass> loaderClass(env, env->GetObjectClass(loader));
        jmethodID loadClass =
            loaderClass ? env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;")
                        : nullptr;
        if (loadClass) {
            // loadClass expects dots where JNI names have slashes: "java/lang/String" becomes
            // "java.lang.String".
            std::string dotted(className);
            for (char& c : dotted)
                if (c == '/') c = '.';
            JniLocalRef<jstring> name = newJavaString(env, dotted);
            if (!name) return {};
            JniLocalRef<jclass> cls(env, static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name.get())));
            // A class the loader cannot find ends the lookup here; FindClass below serves only
            // when there is no stored loader or its loadClass method was not found.
            if (clearException(env)) return {};
            return cls;
        }
        clearException(env);
    }
    JniLocalRef<jclass> cls(env, env->FindClass(className));
    if (clearException(env)) return {};
    return cls;
}

namespace {
// Both lookups: the class, then the static or instance method on it.
bool lookUpMethod(JniMethodInfo& info, const char* className, const char* methodName, const char* signature,
                  bool isStatic) {
    // Deletes the class reference of an earlier lookup, so one info can be filled repeatedly, and
    // leaves it empty if this lookup fails.
    info.clear();
    if (!methodName || !signature) return false;
    JniLocalRef<jclass> cls = JniHelper::findClass(className);
    if (!cls) return false;
    JNIEnv* env = JniHelper::getEnv();
    jmethodID id = isStatic ? env->GetStaticMethodID(cls.get(), methodName, signature)
                            : env->GetMethodID(cls.get(), methodName, signature);
    if (JniHelper::clearException(env) || !id) return false;
    info.env = env;
    // Ownership of the local reference passes to info, whose clear() deletes it through the env
    // set just above.
    info.classID = cls.release();
    info.methodID = id;
    return true;
}
} // namespace

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    return lookUpMethod(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
    return lookUpMethod(info, className, methodName, signature, false);
}

std::string JniHelper::jstringToString(JNIEnv* env, jstring str) {
    if (!env || !str) return "";
    // Counts UTF-16 units, not characters. GetStringRegion copies them into the vector, so there
    // is no buffer to release afterwards.
    const jsize len = env->GetStringLength(str);
    std::vector<jchar> units(static_cast<size_t>(len));
    if (len > 0) env->GetStringRegion(str, 0, len, units.data());
    if (clearException(env)) return "";
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra increment skips the low half, which is already used.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD; // a lone surrogate
        }
        appendUtf8(out, u);
    }
    return out;
}

JniLocalRef<jstring> JniHelper::newJavaString(JNIEnv* env, const std::string& utf8) {
    if (!env) return {};
    std::vector<jchar> units = utf8ToUtf16(utf8);
    // The data() of an empty vector may be null, so an empty string passes the address of this
    // unit with length 0 instead.
    static const jchar kNone = 0;
    JniLocalRef<jstring> s(env,
                           env->NewString(units.empty() ? &kNone : units.data(), static_cast<jsize>(units.size())));
    if (clearException(env)) return {};
    return s;
}

} // namespace engine
