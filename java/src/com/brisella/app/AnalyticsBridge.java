package com.brisella.app;

import com.brisella.engine.CallLog;

/** Screen and event reports from the game to the analytics service. */
public final class AnalyticsBridge {
    private AnalyticsBridge() {}

    public static void setTrackUncaughtExceptions(boolean on) {
        CallLog.record("AnalyticsBridge", "setTrackUncaughtExceptions", on);
    }

    public static void setDispatchInterval(int seconds) {
        CallLog.record("AnalyticsBridge", "setDispatchInterval", seconds);
    }

    public static void setTrackerWithTrackingId(String id) {
        CallLog.record("AnalyticsBridge", "setTrackerWithTrackingId", id);
    }

    public static void setCustomDimension(int index, String value) {
        CallLog.record("AnalyticsBridge", "setCustomDimension", index, value);
    }

    public static void sendScreen(String name) {
        CallLog.record("AnalyticsBridge", "sendScreen", name);
    }

    public static void sendEvent(String category, String action, String label, int value) {
        CallLog.record("AnalyticsBridge", "sendEvent", category, action, label, value);
    }
}
