// The work of the natives that the Java side calls, as plain functions: the JNI entries
// call them, and so may a host without a JVM. Callable from any thread; the work runs on
// the engine thread (at once there, else queued for the next frame).
#pragma once

#include <string>
#include <vector>

namespace natives {

void ScaleMyView(const std::string& n);
void getMountFilePath(const std::string& path);
void isAdColonyAdAvailable();
void AdColonyVideoShown();
void saveShareCallback();
void chartBoostClosed();
void chartBoostFailed();
void interstialAdClosed();

// The natives of AndroidJNI by their Java names, with the number of string arguments.
struct NativeEntry {
    const char* name;
    size_t argCount;
    void (*call)(const std::vector<std::string>& args);
};
const std::vector<NativeEntry>& nativeTable();
// Null for a name that is not a native.
const NativeEntry* findNative(const std::string& name);

} // namespace natives
