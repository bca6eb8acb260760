package com.brisella.app;

/** An activity of another build: none of the methods the game calls. */
public class AppActivity {
    public static int version() {
        return 1;
    }
}
