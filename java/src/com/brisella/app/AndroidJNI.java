package com.brisella.app;

import com.brisella.engine.CallLog;

/**
 * The app's bridge to the native library: sharing and gallery requests from the game,
 * and the events the app reports back (ads, sharing, the expansion file, the banner's
 * view scale).
 */
public final class AndroidJNI {
    private AndroidJNI() {}

    /** Loads the game's native library (built in on the desktop, libbrisella.so on Android). */
    public static void loadNativeLibrary() {
        System.loadLibrary("brisella");
    }

    public static void SaveImageAndroidJNI(String fileName) {
        CallLog.record("AndroidJNI", "SaveImageAndroidJNI", fileName);
    }

    public static void SaveImageToGallery(String path) {
        CallLog.record("AndroidJNI", "SaveImageToGallery", path);
    }

    public static void taskbarRemoveCallback() {
        CallLog.record("AndroidJNI", "taskbarRemoveCallback");
    }

    public static native void ScaleMyView(String n);
    public static native void getMountFilePath(String path);
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();
    public static native void chartBoostClosed();
    public static native void chartBoostFailed();
    public static native void interstialAdClosed();

    /** Calls one native by name on this thread; arg is used by the natives that take one. */
    public static void callNative(String name, String arg) {
        switch (name) {
            case "ScaleMyView": ScaleMyView(arg); break;
            case "getMountFilePath": getMountFilePath(arg); break;
            case "isAdColonyAdAvailable": isAdColonyAdAvailable(); break;
            case "AdColonyVideoShown": AdColonyVideoShown(); break;
            case "saveShareCallback": saveShareCallback(); break;
            case "chartBoostClosed": chartBoostClosed(); break;
            case "chartBoostFailed": chartBoostFailed(); break;
            case "interstialAdClosed": interstialAdClosed(); break;
            default: throw new IllegalArgumentException("no native " + name);
        }
    }

    /**
     * Calls the natives named in pairs (name, arg, name, arg, ...) on a new Java thread,
     * as the app's UI thread would, and waits for that thread to end.
     */
    public static void callNativesOnNewThread(String[] namesAndArgs) throws InterruptedException {
        Thread t = new Thread(() -> {
            for (int i = 0; i + 1 < namesAndArgs.length; i += 2) {
                callNative(namesAndArgs[i], namesAndArgs[i + 1]);
            }
        }, "brisella-ui");
        t.start();
        t.join();
    }
}
