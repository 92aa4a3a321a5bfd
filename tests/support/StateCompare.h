#pragma once

// Member-by-member comparison of state for the tests' failure messages: each
// element that differs, bit for bit, as "name[i] expected E actual A", the
// integers with their hex, at most eight a member.

#include <cstdint>
#include <cstring>
#include <sstream>
#include <type_traits>

namespace fxtest {

template <class T>
void printStateValue(std::ostringstream& os, const T& v) {
    if constexpr (std::is_floating_point_v<T>) {
        os << v;
    } else {
        os << int64_t(v) << " (0x" << std::hex << uint64_t(std::make_unsigned_t<T>(v)) << std::dec << ")";
    }
}

template <class T>
void compareArray(std::ostringstream& os, const char* name, const T* expected, const T* actual, size_t n) {
    constexpr int kShown = 8;
    int differing = 0;
    for (size_t i = 0; i < n; ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(T)) == 0) continue;
        if (++differing > kShown) continue;
        os << name << "[" << i << "] expected ";
        printStateValue(os, expected[i]);
        os << " actual ";
        printStateValue(os, actual[i]);
        os << "\n";
    }
    if (differing > kShown) os << name << ": " << differing - kShown << " more differ\n";
}

template <class T>
void compareValue(std::ostringstream& os, const char* name, const T& expected, const T& actual) {
    compareArray(os, name, &expected, &actual, 1);
}

} // namespace fxtest
