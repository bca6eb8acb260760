/* Counts what a program draws, for bench/scenes.sh: preloaded (LD_PRELOAD) into any GL ES 2
 * program, it passes every call on and, at exit, prints the frames (glFlush or a swap
 * ends one), draw calls and quads (six indices or vertices each) a frame on stderr.
 * With GL_COUNT_FRAMES=FILE it also writes one line a frame to FILE: the frame (from 1),
 * the wall milliseconds since the previous frame ended (the first: since the program was
 * loaded), its draws and its quads; so a script's busiest frames can be picked out. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static unsigned long g_frames, g_draws, g_indices;
static unsigned long g_frameDraws, g_frameIndices;
static FILE* g_perFrame;
static double g_last;

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1.0e6;
}

__attribute__((constructor)) static void start(void) {
    const char* path = getenv("GL_COUNT_FRAMES");
    if (path && *path) g_perFrame = fopen(path, "w");
    g_last = nowMs();
}

static void endFrame(void) {
    ++g_frames;
    if (g_perFrame) {
        double t = nowMs();
        fprintf(g_perFrame, "%lu %.3f %lu %.1f\n", g_frames, t - g_last, g_frameDraws, (double)g_frameIndices / 6.0);
        g_last = t;
    }
    g_frameDraws = g_frameIndices = 0;
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static void (*real)(GLenum, GLsizei, GLenum, const void*);
    if (!real) real = (void (*)(GLenum, GLsizei, GLenum, const void*))next("glDrawElements");
    ++g_draws;
    ++g_frameDraws;
    g_indices += (unsigned long)count;
    g_frameIndices += (unsigned long)count;
    real(mode, count, type, indices);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static void (*real)(GLenum, GLint, GLsizei);
    if (!real) real = (void (*)(GLenum, GLint, GLsizei))next("glDrawArrays");
    ++g_draws;
    ++g_frameDraws;
    g_indices += (unsigned long)count;
    g_frameIndices += (unsigned long)count;
    real(mode, first, count);
}

void glFlush(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))next("glFlush");
    endFrame();
    real();
}

EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))next("eglSwapBuffers");
    endFrame();
    return real(dpy, surface);
}

__attribute__((destructor)) static void report(void) {
    if (g_perFrame) fclose(g_perFrame);
    double f = g_frames ? (double)g_frames : 1.0;
    fprintf(stderr, "gl_count frames=%lu draws_per_frame=%.1f quads_per_frame=%.1f\n", g_frames, (double)g_draws / f,
            (double)g_indices / 6.0 / f);
}
