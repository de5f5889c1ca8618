#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Unigine {

template <class T>
class Ptr;

namespace detail {

// One block per engine object. Handles count it; the object goes when the last
// handle goes or at destroy(), which leaves every handle empty.
struct PtrBlock {
    void (*remove)(void* object) = nullptr;
    void* object = nullptr;
    long handles = 0;

    void release() {
        if (--handles > 0) return;
        destroyObject();
        delete this;
    }
    void destroyObject() {
        void* doomed = object;
        object = nullptr;
        if (doomed) remove(doomed);
    }
};

// Base of objects that hand out handles to themselves (a parent, an owner).
class SelfHandle {
protected:
    SelfHandle() = default;
    SelfHandle(const SelfHandle&) {}
    SelfHandle& operator=(const SelfHandle&) { return *this; }

private:
    template <class T>
    friend class Unigine::Ptr;
    PtrBlock* selfBlock_ = nullptr;
};

}  // namespace detail

// Shared handle to an engine object. All handles of one object share a block;
// get() is null once the object is destroyed through any of them.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(const Ptr& other) : block_(other.block_), object_(other.object_) { retain(); }
    Ptr(Ptr&& other) noexcept : block_(other.block_), object_(other.object_) {
        other.block_ = nullptr;
        other.object_ = nullptr;
    }
    template <class U>
    Ptr(const Ptr<U>& other) : block_(other.block_), object_(other.object_) {
        retain();
    }
    ~Ptr() { clear(); }

    Ptr& operator=(Ptr other) noexcept {
        std::swap(block_, other.block_);
        std::swap(object_, other.object_);
        return *this;
    }

    // Takes ownership of a new object.
    template <class U>
    static Ptr adopt(U* object) {
        Ptr result;
        if (!object) return result;
        result.block_ = new detail::PtrBlock;
        result.block_->object = object;
        result.block_->remove = [](void* p) { delete static_cast<U*>(p); };
        result.block_->handles = 1;
        result.object_ = object;
        if constexpr (std::is_base_of_v<detail::SelfHandle, U>) object->selfBlock_ = result.block_;
        return result;
    }

    // A further handle to an object made by adopt.
    static Ptr of(T* object) {
        Ptr result;
        if (!object || !object->selfBlock_) return result;
        result.block_ = object->selfBlock_;
        result.object_ = object;
        result.retain();
        return result;
    }

    // The same object seen as U, sharing this handle's block; empty when it is no U.
    template <class U>
    Ptr<U> dynamicAs() const {
        Ptr<U> result;
        U* seen = dynamic_cast<U*>(get());
        if (!seen) return result;
        result.block_ = block_;
        result.object_ = seen;
        result.retain();
        return result;
    }

    T* get() const { return block_ && block_->object ? object_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isValid() const { return get() != nullptr; }

    // Deletes the object now; every handle to it becomes empty.
    void destroy() {
        if (block_) block_->destroyObject();
        clear();
    }
    void clear() {
        if (block_) block_->release();
        block_ = nullptr;
        object_ = nullptr;
    }

    template <class U>
    bool operator==(const Ptr<U>& other) const {
        return get() == other.get();
    }
    template <class U>
    bool operator!=(const Ptr<U>& other) const {
        return get() != other.get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return get() != nullptr; }

private:
    template <class U>
    friend class Ptr;
    void retain() {
        if (block_) ++block_->handles;
    }

    detail::PtrBlock* block_ = nullptr;
    T* object_ = nullptr;
};

}  // namespace Unigine
