// The headless GL context: EGL on Mesa's surfaceless platform, no window, drawing into a
// framebuffer object of the frame size (BGRA where the driver has it). A frame ends once it
// is drawn, as a window's does when it is shown: a driver that draws on threads of its own
// (llvmpipe) would otherwise take frame after frame ahead of its drawing, keep the memory
// of each, and hold on to it long after.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GLContext.h"

namespace engine {

namespace {

class EglSurfacelessContext : public GLContext {
public:
    ~EglSurfacelessContext() override { destroy(); }

    void destroy() {
        if (_context != EGL_NO_CONTEXT) {
            // A lost context's objects went with it.
            if (!_lost && eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) {
                if (_fbo) glDeleteFramebuffers(1, &_fbo);
                if (_colour) glDeleteRenderbuffers(1, &_colour);
                if (_texture) glDeleteTextures(1, &_texture);
            }
            eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(_display, _context);
        }
        _context = EGL_NO_CONTEXT;
        _fbo = _colour = _texture = 0;
    }

    bool create(const Size& frameSize) {
        _size = frameSize;
        const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless")) {
            logError("EGL: no surfaceless platform on this machine");
            return false;
        }
        _display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (_display == EGL_NO_DISPLAY || !eglInitialize(_display, nullptr, nullptr)) {
            logError("EGL: cannot initialise the surfaceless display (0x%x)", eglGetError());
            return false;
        }
        const char* ext = eglQueryString(_display, EGL_EXTENSIONS);
        if (!ext || !std::strstr(ext, "EGL_KHR_surfaceless_context")) {
            logError("EGL: the display cannot make a context current without a surface");
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(_display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        _context = eglCreateContext(_display, config, EGL_NO_CONTEXT, contextAttribs);
        if (_context == EGL_NO_CONTEXT) {
            logError("EGL: cannot create a GL ES 2 context (0x%x)", eglGetError());
            return false;
        }
        if (!makeCurrent()) {
            logError("EGL: cannot make the context current (0x%x)", eglGetError());
            return false;
        }
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        // A BGRA colour buffer where the driver offers one: llvmpipe keeps its fast
        // rectangle path for 8-bit BGRA targets only. Read-back as RGBA is the same.
        const char* glExt = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (glExt && std::strstr(glExt, "GL_EXT_texture_format_BGRA8888")) {
            glGenTextures(1, &_texture);
            glBindTexture(GL_TEXTURE_2D, _texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT_VALUE, GLsizei(frameSize.width), GLsizei(frameSize.height), 0,
                         GL_BGRA_EXT_VALUE, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                glDeleteTextures(1, &_texture);
                _texture = 0;
            }
        }
        if (!_texture) {
            glGenRenderbuffers(1, &_colour);
            glBindRenderbuffer(GL_RENDERBUFFER, _colour);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES_VALUE, GLsizei(frameSize.width),
                                  GLsizei(frameSize.height));
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logError("EGL: the frame's framebuffer is incomplete");
            return false;
        }
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }

    bool makeCurrent() override {
        if (eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE) return true;
        if (eglGetError() == EGL_CONTEXT_LOST) _lost = true;
        return false;
    }
    bool isLost() const override { return _lost; }
    // A new context in place of the lost one, with a framebuffer of the same size.
    bool recreate() override {
        if (!_lost) return true;
        destroy();
        _lost = false;
        if (create(_size)) return true;
        destroy();
        _lost = true;
        return false;
    }
    // The flush marks the frame's end for tools that count frames by it (bench's GL counter).
    void swapBuffers() override {
        glFlush();
        glFinish();
    }
    unsigned defaultFramebuffer() const override { return _fbo; }
    Size drawableSize() const override { return _size; }
    const char* name() const override { return "EGL surfaceless"; }

private:
    static constexpr GLenum GL_RGBA8_OES_VALUE = 0x8058;
    static constexpr GLenum GL_BGRA_EXT_VALUE = 0x80E1;
    EGLDisplay _display = EGL_NO_DISPLAY;
    EGLContext _context = EGL_NO_CONTEXT;
    GLuint _fbo = 0;
    GLuint _colour = 0;  // the colour buffer: a renderbuffer,
    GLuint _texture = 0; // or a BGRA texture
    Size _size;
    bool _lost = false;
};

} // namespace

std::unique_ptr<GLContext> createHeadlessContext(const Size& frameSize) {
    if (frameSize.width < 1 || frameSize.height < 1) {
        logError("EGL: cannot make a %.0f x %.0f frame", frameSize.width, frameSize.height);
        return nullptr;
    }
    auto ctx = std::make_unique<EglSurfacelessContext>();
    if (!ctx->create(frameSize)) return nullptr;
    return ctx;
}

} // namespace engine
