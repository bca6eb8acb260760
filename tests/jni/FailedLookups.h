// The bridge's calls when the Java side cannot answer them (no VM, or classes and methods
// missing): what each returns and what it logs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "engine/base/Log.h"

namespace failedlookups {

// Every demoClass call that reaches Java: none has an effect or logs, and each returns
// its failure value.
inline void expectDemoClassSkipsSilently(engine::LogCapture& logs) {
    // Lines logged earlier would otherwise count against the exact comparison at the end.
    logs.clear();
    demoClass::My_LanguageCodeIs(19);
    demoClass::ShowFullScreenAd();
    demoClass::Show_Small_Ad();
    demoClass::Hide_Small_Ad();
    EXPECT_FALSE(demoClass::Is_Small_Ad_Loaded());
    demoClass::Open_Share_Sheet();
    // The failure value here is an empty reference; for the small ad above it is false.
    EXPECT_FALSE(demoClass::getInstance());
    demoClass::setMultiTouchOn(true);
    demoClass::setMultiTouchOn(false);
    demoClass::saveToGallry("Image_Save.png");
    demoClass::Show_Banner();
    demoClass::Hide_Banner();
    demoClass::ShowAdColonyAd();
    demoClass::show_chartboost();
    // The one line comes from show_chartboost, which logs it whether or not Java can be reached,
    // so it does not report a failure.
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"D/engine: chartboost called"}));
}

// The lines are the complete log expected from one call, in order.
struct AnalyticsCase {
    const char* name;
    std::function<void()> call;
    std::vector<std::string> lines;
};

inline std::vector<AnalyticsCase> analyticsCases() {
    // Builds the line that is logged for a method that was not found, so the cases differ only in
    // the method name.
    auto failed = [](const std::string& method) {
        return "D/GoogleAnalyticsJni: Failed to find static method of " + method;
    };
    // sendScreen is the only case with two lines: it logs that it was called before the lookup
    // fails.
    return {
        {"setTrackUncaughtExceptions",
         [] { GoogleAnalytics::setTrackUncaughtExceptions(true); },
         {failed("setTrackUncaughtExceptions")}},
        {"setDispatchInterval", [] { GoogleAnalytics::setDispatchInterval(30); }, {failed("setDispatchInterval")}},
        {"setTrackerWithTrackingId",
         [] { GoogleAnalytics::setTrackerWithTrackingId("UA-1"); },
         {failed("setTrackerWithTrackingId")}},
        {"setCustomDimension", [] { GoogleAnalytics::setCustomDimension(1, "x"); }, {failed("setCustomDimension")}},
        {"sendScreen",
         [] { GoogleAnalytics::sendScreen("brisella : MainScreen"); },
         {"D/GoogleAnalyticsJni: called", failed("sendScreen")}},
        {"sendEvent", [] { GoogleAnalytics::sendEvent("a", "b", "c", 1); }, {failed("sendEvent")}},
    };
}

// Unlike the demoClass calls, which skip silently, each analytics call has to name the method it
// could not find. The log is cleared before each call so that a line can't be credited to the
// wrong one.
inline void expectAnalyticsLogsEachFailure(engine::LogCapture& logs) {
    for (const auto& c : analyticsCases()) {
        SCOPED_TRACE(c.name);
        logs.clear();
        c.call();
        EXPECT_EQ(logs.lines(), c.lines);
    }
}

} // namespace failedlookups
