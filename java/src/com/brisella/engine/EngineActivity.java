package com.brisella.engine;

/**
 * The engine's activity. It shows the full-screen ad when the game asks and tells the
 * game the device's language. Off Android the language is whatever a host or test set
 * (null: the game falls back to the environment's locale).
 */
public class EngineActivity {
    private static volatile String currentLanguage = null;

    public static void showInterstitialAd() {
        CallLog.record("EngineActivity", "showInterstitialAd");
    }

    public static String getCurrentLanguage() {
        String code = currentLanguage;
        CallLog.record("EngineActivity", "getCurrentLanguage");
        return code;
    }

    public static void setCurrentLanguage(String code) {
        currentLanguage = code;
    }
}
