// Standard facilities that an older standard library the game is built with lacks (the libc++ 13 of
// the web build's emscripten), filled in there and only there: each gap is detected by the library's
// own feature-test macro, so a library that has the facility keeps its own.
//
//   <coroutine>                  the coroutine TS header, its names brought into std
//   std::bit_cast                the compiler's __builtin_bit_cast
//   to_chars/from_chars of float and double
//                                the C library's printf and strto*; the shortest form keeps the
//                                standard's output: the fewest digits that read back as the same value,
//                                written fixed or scientific, whichever is shorter (fixed on a tie), a
//                                whole number in fixed form with its exact digits
//
// hm::portable holds the floating-point fallbacks under names of their own, so they can be checked
// against a library that has the real thing.
#pragma once

#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::coroutine_traits;
using experimental::noop_coroutine;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif

#include <bit>
#if !defined(__cpp_lib_bit_cast)
#include <type_traits>
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace hm::portable {

template <class T>
concept Floating = std::is_same_v<T, float> || std::is_same_v<T, double>;

namespace detail {

// Copies the n characters of text into [first, last).
inline std::to_chars_result Put(char* first, char* last, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc{}};
}

template <Floating T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

}  // namespace detail

// std::to_chars(first, last, value): the shortest text that reads back as value.
template <Floating T>
std::to_chars_result ToCharsShortest(char* first, char* last, T value) {
    if (!std::isfinite(value)) {
        const bool negative = std::signbit(value);
        const char* text = std::isnan(value) ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
        return detail::Put(first, last, text, std::strlen(text));
    }

    // The fewest significant digits that read back as the same value, as d.ddde±XX.
    constexpr int kMaxDigits = std::is_same_v<T, float> ? 9 : 17;
    char sci[40];
    for (int digits = 1;; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (digits == kMaxDigits || detail::ReadBack<T>(sci) == value) break;
    }

    // Split it into sign, the digits and the decimal exponent.
    const char* p = sci;
    std::string sign = *p == '-' ? "-" : "";
    if (*p == '-') ++p;
    std::string mantissa;
    for (; *p != 'e'; ++p)
        if (*p != '.') mantissa += *p;
    const int exponent = std::atoi(p + 1);
    if (mantissa.find_first_not_of('0') == std::string::npos) mantissa = "0";

    // Scientific: d[.ddd]e±XX, at least two exponent digits.
    std::string scientific = sign + mantissa.substr(0, 1);
    if (mantissa.size() > 1) scientific += "." + mantissa.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    scientific += exp;

    // Fixed: the same digits with the point moved and zeros filled in; a whole number with all its
    // digits, as exact as printf's %.0f writes them (the same length).
    const int n = static_cast<int>(mantissa.size());
    std::string fixed = sign;
    if (mantissa == "0") {
        fixed += "0";
    } else if (exponent < 0) {
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    } else if (n <= exponent + 1) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        fixed = whole;
    } else {
        fixed += mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                 mantissa.substr(static_cast<std::size_t>(exponent + 1));
    }

    const std::string& shortest = fixed.size() <= scientific.size() ? fixed : scientific;
    return detail::Put(first, last, shortest.data(), shortest.size());
}

// std::to_chars(first, last, value, format, precision): printf's %.*f, %.*e or %.*g (hex: %.*a without
// its 0x).
template <Floating T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format, int precision) {
    const char* spec = format == std::chars_format::fixed        ? "%.*f"
                       : format == std::chars_format::scientific ? "%.*e"
                       : format == std::chars_format::hex        ? "%.*a"
                                                                 : "%.*g";
    const int n = std::snprintf(nullptr, 0, spec, precision, static_cast<double>(value));
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec, precision, static_cast<double>(value));
    text.pop_back();
    if (format == std::chars_format::hex) {
        const auto x = text.find("0x");
        if (x != std::string::npos) text.erase(x, 2);
    }
    return detail::Put(first, last, text.data(), text.size());
}

// std::from_chars(first, last, value, general): no leading space or '+', no 0x; out of range leaves
// value untouched.
template <Floating T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    std::string text(first, last);
    const std::size_t body = !text.empty() && text[0] == '-' ? 1 : 0;
    if (body >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[body])) || text[body] == '.' ||
                                 std::isalpha(static_cast<unsigned char>(text[body]))))
        return {first, std::errc::invalid_argument};
    // A hexadecimal prefix is no part of the general format: "0x1" reads as 0 followed by "x1".
    if (text.compare(body, 2, "0x") == 0 || text.compare(body, 2, "0X") == 0) text.resize(body + 1);
    char* end = nullptr;
    errno = 0;
    T v;
    if constexpr (std::is_same_v<T, float>) v = std::strtof(text.c_str(), &end);
    else v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE && (std::isinf(v) || v == 0)) return {ptr, std::errc::result_out_of_range};
    value = v;
    return {ptr, std::errc{}};
}

}  // namespace hm::portable

#if !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
    return hm::portable::ToCharsShortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return hm::portable::ToCharsShortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
    return hm::portable::ToChars(first, last, value, format, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    return hm::portable::ToChars(first, last, value, format, precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return hm::portable::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return hm::portable::FromChars(first, last, value);
}
}  // namespace std
#endif
