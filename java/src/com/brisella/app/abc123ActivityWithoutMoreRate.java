package com.brisella.app;

import com.brisella.engine.CallLog;

/** The rewarded-video activity. */
public class abc123ActivityWithoutMoreRate {
    public static void showAdColonyVideoAd() {
        CallLog.record("abc123ActivityWithoutMoreRate", "showAdColonyVideoAd");
    }
}
