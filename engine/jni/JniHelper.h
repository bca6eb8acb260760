// The engine's way into the Java side: the process's JavaVM, the calling thread's
// JNIEnv, and class and method lookups by name and descriptor.
//
// Nothing is cached between calls except the application's class loader (captured when
// the VM is set), so every lookup sees the classes as they are now. Every failure is
// quiet: a lookup that fails clears the pending Java exception and returns false/null.
// With no JavaVM at all every lookup fails.
//
// Local references: wrap every local reference in a JniLocalRef and fill a JniMethodInfo
// for every call; their destructors delete what the call created.
#pragma once

#include <jni.h>

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine {

// ---- An owned JNI local reference: deleted when the holder ends ----
template <typename T> class JniLocalRef {
public:
    JniLocalRef() = default;
    JniLocalRef(JNIEnv* env, T ref) : _env(env), _ref(ref) {}
    ~JniLocalRef() { reset(); }
    JniLocalRef(const JniLocalRef&) = delete;
    JniLocalRef& operator=(const JniLocalRef&) = delete;
    JniLocalRef(JniLocalRef&& other) noexcept : _env(other._env), _ref(other.release()) {}
    JniLocalRef& operator=(JniLocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            _env = other._env;
            _ref = other.release();
        }
        return *this;
    }

    T get() const { return _ref; }
    explicit operator bool() const { return _ref != nullptr; }
    // Gives the reference up without deleting it (for returning it to Java).
    T release() {
        T r = _ref;
        _ref = nullptr;
        return r;
    }
    void reset() {
        if (_ref && _env) _env->DeleteLocalRef(_ref);
        _ref = nullptr;
    }

private:
    JNIEnv* _env = nullptr;
    T _ref = nullptr;
};

// ---- A looked-up method: the env to call it with, its class (a local reference this
// struct owns and deletes) and its id (valid while the class is loaded) ----
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;

    JniMethodInfo() = default;
    ~JniMethodInfo() { clear(); }
    JniMethodInfo(const JniMethodInfo&) = delete;
    JniMethodInfo& operator=(const JniMethodInfo&) = delete;
    void clear() {
        if (env && classID) env->DeleteLocalRef(classID);
        classID = nullptr;
        methodID = nullptr;
    }
};

class JniHelper {
public:
    // ---- The VM ----
    // Called by JNI_OnLoad, or by a host or test that created the VM, on a thread that
    // can see the app's classes. Captures the application class loader (from the engine's
    // activity class, else the thread's context loader, else the system loader) so that
    // other threads find the same classes, and installs the device-language provider.
    // Null forgets the VM, the loader and the provider.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // The calling thread's env, attaching the thread when it is not attached yet; a thread
    // attached here is detached when it ends. Null with no VM or when attaching fails.
    static JNIEnv* getEnv();

    // ---- Lookups (class names with slashes: "com/brisella/app/AppActivity") ----
    // A new local reference to the class, or empty.
    static JniLocalRef<jclass> findClass(const char* className);
    // Fill info (class and method) or return false, leaving info empty.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static bool getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature);

    // ---- Strings (UTF-8 on the native side, whatever the characters) ----
    // "" for a null string or when the conversion fails.
    static std::string jstringToString(JNIEnv* env, jstring str);
    static JniLocalRef<jstring> newJavaString(JNIEnv* env, const std::string& utf8);

    // ---- Exceptions ----
    // Clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env);

    // ---- Calls ----
    // Calls the static void method that info holds (filled by getStaticMethodInfo) with
    // the arguments as Java gets them (bool as jboolean, int as jint, a std::string as a
    // new Java string, made in order and deleted after the call), then clears whatever the
    // method threw. False, with nothing called, when info is empty or a string cannot be
    // made. The descriptor of the look-up must match the arguments.
    template <typename... Args> static bool callStaticVoidMethod(const JniMethodInfo& info, const Args&... args);
    // The same after looking the method up by name and descriptor.
    template <typename... Args>
    static bool callStaticVoidMethod(const char* className, const char* methodName, const char* signature,
                                     const Args&... args) {
        JniMethodInfo info;
        return getStaticMethodInfo(info, className, methodName, signature) && callStaticVoidMethod(info, args...);
    }

    // The engine's activity class on the Java side (also the language provider's class).
    static constexpr const char* kEngineActivityClass = "com/brisella/engine/EngineActivity";
};

namespace jnicall {
// One argument on its way to Java, and back to what the call passes.
template <typename T> auto toJava(JNIEnv* env, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) return JniHelper::newJavaString(env, value);
    else if constexpr (std::is_same_v<T, bool>) return static_cast<jboolean>(value ? JNI_TRUE : JNI_FALSE);
    else if constexpr (std::is_integral_v<T>) return static_cast<jint>(value);
    else return value;
}
template <typename T> T passed(const JniLocalRef<T>& ref) { return ref.get(); }
template <typename T> T passed(T value) { return value; }
template <typename T> bool made(const JniLocalRef<T>& ref) { return static_cast<bool>(ref); }
template <typename T> bool made(const T&) { return true; }
} // namespace jnicall

template <typename... Args> bool JniHelper::callStaticVoidMethod(const JniMethodInfo& info, const Args&... args) {
    if (!info.env || !info.classID || !info.methodID) return false;
    // Braces: the Java strings are made in the order of the arguments.
    std::tuple<decltype(jnicall::toJava(info.env, args))...> java{jnicall::toJava(info.env, args)...};
    if (!std::apply([](const auto&... a) { return (jnicall::made(a) && ...); }, java)) return false;
    auto call = [&info](const auto&... a) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID, jnicall::passed(a)...);
    };
    std::apply(call, java);
    clearException(info.env);
    return true;
}

} // namespace engine
