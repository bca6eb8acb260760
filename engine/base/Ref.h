// Reference counting. An object starts with one reference owned by whoever made it;
// autorelease() hands that reference to the pool, which gives it back at the end of the
// frame. Parents retain their children; containers retain what they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

class Ref {
public:
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Gives the caller's reference to the current autorelease pool. Returns this.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    uint32_t _referenceCount = 1;
};

// Objects handed over by autorelease(), released once each when the pool is cleared.
// The director clears the pool at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object added since the last clear (objects added while clearing
    // are kept for the next clear).
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Holds one reference to a Ref; for process-wide objects and tests.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() {
        if (_p) _p->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o._p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (_p) _p->release();
            _p = o._p;
            o._p = nullptr;
        }
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (_p) _p->release();
        _p = p;
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }

private:
    T* _p = nullptr;
};

// The create() factory form: allocate, initialise with init(args...), autorelease;
// null (and nothing leaked) when init fails.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    T* obj = new (std::nothrow) T();
    if (obj && obj->init(static_cast<Args&&>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// The same with another initialiser: createWith<T>(&T::initWithFile, file).
template <class T, class Init, class... Args> T* createWith(Init init, Args&&... args) {
    T* obj = new (std::nothrow) T();
    if (obj && (obj->*init)(static_cast<Args&&>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

} // namespace engine

// static T* create() for a class whose init() takes no arguments.
#define ENGINE_CREATE_FUNC(T)                                                                                          \
    static T* create() { return ::engine::createAutoreleased<T>(); }
