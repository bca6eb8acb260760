// A JVM inside the test process: made once per process (a process can make only one),
// with -Xcheck:jni, and everything it prints captured so that tests can fail on its
// warnings. Also small helpers for reading the Java side's call log.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvmtest {

// Makes the VM with this class path (empty: none). Returns null when it cannot.
JavaVM* createJvm(const std::string& classPath);
JavaVM* jvm();
// The calling thread's env (the test thread made the VM, so it is attached).
JNIEnv* env();

// What the JVM printed since the last clear.
std::string jvmOutput();
void clearJvmOutput();

// com.brisella.engine.CallLog, read through JNI: "Class.method(args)" lines.
std::vector<std::string> javaCalls();
void clearJavaCalls();

// Calls a static void method with one String[] argument (or none when args is empty
// and the descriptor is "()V"); Java exceptions are described and cleared.
void callStatic(const char* className, const char* method, const char* descriptor,
                const std::vector<std::string>& args = {});
void callStaticInt(const char* className, const char* method, int value);
// Returns a static String method's result ("<null>" for null).
std::string callStaticString(const char* className, const char* method);

} // namespace jvmtest
