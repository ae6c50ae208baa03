#pragma once

#include <functional>
#include <utility>

namespace keldra {

// Two-way access to a value the owning screen keeps: views read it when they draw and write it on
// user actions; the owner hears of each write through its setter.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding to a variable that outlives it; onChange runs after every write.
    static Binding to(T& storage, std::function<void()> onChange = {})
    {
        return {[&storage] { return storage; },
            [&storage, onChange = std::move(onChange)](T value) {
                storage = std::move(value);
                if (onChange)
                    onChange();
            }};
    }
};

} // namespace keldra
