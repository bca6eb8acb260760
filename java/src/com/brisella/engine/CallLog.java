package com.brisella.engine;

import java.util.ArrayList;
import java.util.List;

/**
 * What the native side asked of the Java classes, in order, one entry per call:
 * "Class.method(arg1,arg2)". Off Android the classes only record; tests read the log
 * back to see exactly what the game sent.
 */
public final class CallLog {
    private static final List<String> entries = new ArrayList<>();

    private CallLog() {}

    public static void record(String className, String method, Object... args) {
        StringBuilder line = new StringBuilder(className).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) line.append(',');
            line.append(String.valueOf(args[i]));
        }
        line.append(')');
        synchronized (entries) {
            entries.add(line.toString());
        }
    }

    public static String[] entries() {
        synchronized (entries) {
            return entries.toArray(new String[0]);
        }
    }

    public static int size() {
        synchronized (entries) {
            return entries.size();
        }
    }

    public static void clear() {
        synchronized (entries) {
            entries.clear();
        }
    }
}
