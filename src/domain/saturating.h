#pragma once

#include <limits>
#include <type_traits>

namespace tessaly {

// Integer arithmetic that stops at the type's bounds instead of overflowing: stored counts and
// scores come from files and servers and may be anything a 64-bit integer holds, and their
// sums must stay defined (and ordered) however large they are.
template <typename T>
constexpr T saturatingAdd(T a, T b) {
    static_assert(std::is_signed_v<T>);
    T sum{};
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return sum;
}

template <typename T>
constexpr T saturatingSub(T a, T b) {
    static_assert(std::is_signed_v<T>);
    T difference{};
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return difference;
}

template <typename T>
constexpr T saturatingMul(T a, T b) {
    static_assert(std::is_signed_v<T>);
    T product{};
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return product;
}

} // namespace tessaly
