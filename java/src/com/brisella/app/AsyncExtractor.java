package com.brisella.app;

/** Unpacks the expansion file; the key it needs comes from the native library. */
public class AsyncExtractor {
    public static native String getKeyValue();
}
