#pragma once

namespace keldra {

// One visitor of a variant from a lambda per alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out: clang 14 does not deduce an aggregate's template arguments.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace keldra
