package com.brisella.engine;

/** The engine's GL surface view: the game switches multitouch on and off through it. */
public class EngineGLSurfaceView {
    private static volatile boolean multitouch = true;

    public static void multitouchon() {
        multitouch = true;
        CallLog.record("EngineGLSurfaceView", "multitouchon");
    }

    public static void multitouchoff() {
        multitouch = false;
        CallLog.record("EngineGLSurfaceView", "multitouchoff");
    }

    public static boolean isMultitouch() {
        return multitouch;
    }
}
