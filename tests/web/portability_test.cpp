// The floating-point text conversions the web build falls back on write and read exactly what the
// standard library's own do (checked here against the desktop's library, which has them).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/portability.h"

namespace hm::test {
namespace {

// A fixed stream of bit patterns (splitmix64), so every run checks the same values.
std::uint64_t Next(std::uint64_t& state) {
    // The caller's state moves on by an odd constant and wraps modulo 2^64, so it takes every
    // 64-bit value once before repeating. The returned number is a scrambled copy that is never
    // fed back into the state.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

template <class T>
std::vector<T> Samples() {
    using L = std::numeric_limits<T>;
    // The edges come first: both zeros, the limits, the smallest subnormal, the infinities and NaN
    // with either sign. Some values round on the way in: as a float, 123456789 becomes 123456792.
    std::vector<T> v = {0, -T(0), 1, -1, T(0.1), T(1) / 3, T(100000), T(123456789), T(1e-5), T(0.001), T(4.5),
                        T(60), T(1e10), T(1.5e-7), T(-15.675088), T(16.731049), T(9999999), T(10000000),
                        T(0.30000001192092896), L::max(), L::lowest(), L::min(), L::denorm_min(), L::epsilon(),
                        L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN()};
    // The seed is 4 for float and 8 for double, so the two types draw different streams, each the
    // same on every run.
    std::uint64_t state = sizeof(T);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = Next(state);
        T x;
        // The bits are copied rather than converted, so subnormals, infinities and NaNs can turn
        // up as well. A float takes the low 32 bits of the pattern.
        if constexpr (sizeof(T) == 4) {
            auto b = static_cast<std::uint32_t>(bits);
            std::memcpy(&x, &b, sizeof x);
        } else {
            std::memcpy(&x, &bits, sizeof x);
        }
        // Each pattern yields two samples, this raw one and a rounded one between -1000 and 1000
        // in steps of 0.001: a remainder of 1234567 becomes 234567, then 234.567. The cast to a
        // signed type comes before the subtraction, which would otherwise wrap for remainders
        // below 1000000.
        v.push_back(x);
        // Values of the size a mission's positions and timers have, with few digits.
        v.push_back(static_cast<T>(static_cast<std::int64_t>(bits % 2000001) - 1000000) / T(1000));
    }
    return v;
}

template <class T>
std::string Std(T v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc{});
    // to_chars writes no terminating zero, so the string is cut at the returned pointer.
    return std::string(buf, p);
}

template <class T>
std::string Fallback(T v) {
    char buf[64];
    auto [p, ec] = portable::ToCharsShortest(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc{});
    return std::string(buf, p);
}

template <class T>
void ExpectShortestAlike() {
    int differ = 0;
    for (T v : Samples<T>()) {
        // Texts are compared, not values, so NaN samples can match too. The && counts differing
        // samples only, and the limit keeps a broken conversion from flooding the output: the
        // eleventh difference is still counted but not printed.
        if (Std(v) != Fallback(v) && ++differ <= 10)
            ADD_FAILURE() << "std: " << Std(v) << "  fallback: " << Fallback(v);
    }
    EXPECT_EQ(differ, 0);
}

TEST(PortableToChars, ShortestFloatsAsTheStandardLibraryWritesThem) { ExpectShortestAlike<float>(); }
TEST(PortableToChars, ShortestDoublesAsTheStandardLibraryWritesThem) { ExpectShortestAlike<double>(); }

TEST(PortableToChars, FixedPrecisionAsTheStandardLibraryWritesIt) {
    for (auto format : {std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific}) {
        for (int precision : {0, 3, 7}) {
            for (float v : {0.0f, 4.5f, 1234567.0f, 0.000123f, -98.7654321f, 1e20f}) {
                // The longest text here is 1e20f in fixed format with precision 7: 21 digits, a
                // point and 7 decimals, 29 characters.
                char a[128], b[128];
                auto ra = std::to_chars(a, a + sizeof a, v, format, precision);
                auto rb = portable::ToChars(b, b + sizeof b, v, format, precision);
                EXPECT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << v << " precision " << precision;
            }
        }
    }
}

TEST(PortableToChars, ReportsABufferTooSmall) {
    char buf[4];
    // "123.456" needs seven characters and the buffer has four. The end pointer must then be the
    // end of the buffer, as the standard sets it for value_too_large.
    auto r = portable::ToCharsShortest(buf, buf + sizeof buf, 123.456f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(PortableFromChars, ReadsAndRefusesTextAsTheStandardLibraryDoes) {
    const std::vector<std::string> texts = {"4.5",  "-0",   "0.1",    ".5",    "5.",  "1e5",  "1e",    "1e+",
                                            "-",    "",     "+1",     " 1",    "0x10", "abc", "inf",   "-inf",
                                            "nan",  "1e999", "-1e999", "12abc", "3.40282347e+38",  "1e-50"};
    for (const std::string& t : texts) {
        // The first pass reads a double, the second a float, because the range differs: 1e-50 is
        // an ordinary double but lies below the smallest float.
        for (int pass = 0; pass < 2; ++pass) {
            // Both sides start at 7 so that refused text such as "abc" also shows whether the
            // fallback leaves its output untouched, as from_chars does.
            double a = 7, b = 7;
            float fa = 7, fb = 7;
            const char* end = t.data() + t.size();
            std::from_chars_result ra, rb;
            if (pass == 0) {
                ra = std::from_chars(t.data(), end, a);
                rb = portable::FromChars(t.data(), end, b);
            } else {
                ra = std::from_chars(t.data(), end, fa);
                rb = portable::FromChars(t.data(), end, fb);
                // Widening a float to double is exact, so the shared comparison below loses
                // nothing.
                a = fa;
                b = fb;
            }
            EXPECT_EQ(ra.ec, rb.ec) << "'" << t << "'";
            // The stopping point matters as much as the value: "1e" reads as 1 and stops before
            // the "e", and "0x10" reads as 0 and stops before the "x".
            EXPECT_EQ(ra.ptr - t.data(), rb.ptr - t.data()) << "'" << t << "'";
            if (std::isnan(a)) EXPECT_TRUE(std::isnan(b)) << "'" << t << "'";
            else EXPECT_EQ(a, b) << "'" << t << "'";
        }
    }
}

TEST(PortableFromChars, ReadsBackEveryShortestFloat) {
    for (float v : Samples<float>()) {
        // The text of a NaN doesn't carry all its bits, so it can't come back bit for bit.
        if (std::isnan(v)) continue;
        std::string text = Fallback(v);
        float back = 0;
        auto r = portable::FromChars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(r.ec, std::errc{}) << text;
        // Comparing bytes tells -0 from 0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
}

}  // namespace
}  // namespace hm::test
