// Destroy-aware references. A Ref reads as empty once its target has been destroyed, so
// "the instance is empty or its object was destroyed" is one test: `if (!Instance) ...`.
#pragma once

#include <cassert>
#include <memory>

namespace sr {

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : ptr_(target) {}
    // From the target's own weak pointer, without taking and dropping a strong reference.
    explicit Ref(std::weak_ptr<T> target) : ptr_(std::move(target)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Weak()) {}

    [[nodiscard]] T* Get() const { return ptr_.lock().get(); }
    // Dereferencing an empty reference is a bug in the caller: debug builds stop there.
    T* operator->() const {
        T* target = Get();
        assert(target && "dereferenced an empty Ref");
        return target;
    }
    T& operator*() const {
        T* target = Get();
        assert(target && "dereferenced an empty Ref");
        return *target;
    }
    explicit operator bool() const { return !ptr_.expired(); }
    void Reset() { ptr_.reset(); }

    [[nodiscard]] const std::weak_ptr<T>& Weak() const { return ptr_; }
    [[nodiscard]] std::shared_ptr<T> Lock() const { return ptr_.lock(); }

    // Same target (two empty references are equal).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return Get() == other.Get();
    }
    bool operator==(const T* other) const { return Get() == other; }

  private:
    std::weak_ptr<T> ptr_;
};

}  // namespace sr
