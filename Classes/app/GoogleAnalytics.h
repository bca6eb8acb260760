// Screen and event reports, forwarded to the Java analytics class. A call whose Java
// method cannot be found is logged (tag "GoogleAnalyticsJni") and does nothing.
#pragma once

#include <string>

class GoogleAnalytics {
public:
    static void setTrackUncaughtExceptions(bool enabled);
    static void setDispatchInterval(int seconds);
    static void setTrackerWithTrackingId(const std::string& trackingId);
    static void setCustomDimension(int index, const std::string& value);
    static void sendScreen(const std::string& screenName);
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label, int value);
};
