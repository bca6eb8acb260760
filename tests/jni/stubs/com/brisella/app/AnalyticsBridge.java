package com.brisella.app;

/** An analytics class of another build: none of the methods the game calls. */
public final class AnalyticsBridge {
    private AnalyticsBridge() {}
}
