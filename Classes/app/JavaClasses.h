// Where the game's Java classes live on the Java side.
#pragma once

namespace javaclass {
inline constexpr const char* kAppActivity = "com/brisella/app/AppActivity";
inline constexpr const char* kAndroidJNI = "com/brisella/app/AndroidJNI";
inline constexpr const char* kAnalytics = "com/brisella/app/AnalyticsBridge";
inline constexpr const char* kVideoAdActivity = "com/brisella/app/abc123ActivityWithoutMoreRate";
inline constexpr const char* kEngineActivity = "com/brisella/engine/EngineActivity";
inline constexpr const char* kEngineGLSurfaceView = "com/brisella/engine/EngineGLSurfaceView";
// Methods that return the activity name its class in their descriptor.
inline constexpr const char* kReturnsAppActivity = "()Lcom/brisella/app/AppActivity;";
} // namespace javaclass
