package com.brisella.app;

import com.brisella.engine.CallLog;
import com.brisella.engine.EngineActivity;

/**
 * The app's main activity: ads, promotion and the language hand-off. The game reaches
 * the ad methods on the object that getAd() returns.
 */
public class AppActivity extends EngineActivity {
    private static final AppActivity instance = new AppActivity();
    private static volatile int boxLoaded = 0;

    public static AppActivity getAd() {
        CallLog.record("AppActivity", "getAd");
        return instance;
    }

    public static AppActivity getInstance() {
        CallLog.record("AppActivity", "getInstance");
        return instance;
    }

    public static void call_multilang(String code) {
        CallLog.record("AppActivity", "call_multilang", code);
    }

    public static AppActivity show_chartboost() {
        CallLog.record("AppActivity", "show_chartboost");
        return instance;
    }

    /** What isBoxLoaded() answers: above 0 when the rectangle ad is ready. */
    public static void setBoxLoaded(int value) {
        boxLoaded = value;
    }

    public void showRectAd() {
        CallLog.record("AppActivity", "showRectAd");
    }

    public void hideRectAd() {
        CallLog.record("AppActivity", "hideRectAd");
    }

    public int isBoxLoaded() {
        CallLog.record("AppActivity", "isBoxLoaded");
        return boxLoaded;
    }

    public void adshow() {
        CallLog.record("AppActivity", "adshow");
    }

    public void adhide() {
        CallLog.record("AppActivity", "adhide");
    }
}
