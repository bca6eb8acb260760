/* Counts what a program draws, for bench/scenes.sh: preloaded (LD_PRELOAD) into any GL ES 2
 * program, it passes every call on and, at exit, prints the frames (glFlush or a swap
 * ends one), draw calls and quads (six indices or vertices each) a frame on stderr. */
#define _GNU_SOURCE
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <stdio.h>

static unsigned long g_frames, g_draws, g_indices;

static void *next(const char *name) { return dlsym(RTLD_NEXT, name); }

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices) {
    static void (*real)(GLenum, GLsizei, GLenum, const void *);
    if (!real) real = (void (*)(GLenum, GLsizei, GLenum, const void *))next("glDrawElements");
    ++g_draws;
    g_indices += (unsigned long)count;
    real(mode, count, type, indices);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static void (*real)(GLenum, GLint, GLsizei);
    if (!real) real = (void (*)(GLenum, GLint, GLsizei))next("glDrawArrays");
    ++g_draws;
    g_indices += (unsigned long)count;
    real(mode, first, count);
}

void glFlush(void) {
    static void (*real)(void);
    if (!real) real = (void (*)(void))next("glFlush");
    ++g_frames;
    real();
}

EGLBoolean eglSwapBuffers(EGLDisplay dpy, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))next("eglSwapBuffers");
    ++g_frames;
    return real(dpy, surface);
}

__attribute__((destructor)) static void report(void) {
    double f = g_frames ? (double)g_frames : 1.0;
    fprintf(stderr, "gl_count frames=%lu draws_per_frame=%.1f quads_per_frame=%.1f\n", g_frames,
            (double)g_draws / f, (double)g_indices / 6.0 / f);
}
