#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace keldra {

// An optional value held on the heap, with the value semantics of std::optional: a record kept by
// the hundred thousand carries one pointer for a large member that most of its instances lack.
template <class T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(T value) : value_(std::make_unique<T>(std::move(value))) {}
    HeapOptional(std::optional<T> value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
    HeapOptional(const HeapOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other)
    {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(std::nullopt_t)
    {
        value_.reset();
        return *this;
    }

    void reset() { value_.reset(); }
    T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

    bool operator==(const HeapOptional& other) const
    {
        return has_value() == other.has_value() && (!has_value() || *value_ == *other.value_);
    }
    bool operator==(std::nullopt_t) const { return !has_value(); }

private:
    std::unique_ptr<T> value_;
};

} // namespace keldra
