// A very small test harness for the Win32 layer tests (one winelib console program,
// marquella_wine_tests.exe). Each test file registers its cases with WINE_TEST; main.cpp runs
// them all in registration order on the main thread, prints every failed expectation and a
// last line "N passed, N failed", and exits with 1 when anything failed.
// The registry of cases is filled by static constructors before main runs and is read only
// by main afterwards, so it needs no lock; expectations must be checked on the main thread
// (a test that starts worker threads joins them before it checks).
#pragma once

#include <sstream>
#include <string>

namespace winetest {

using TestBody = void (*)();

// Registers a case; returns a dummy value so it can run as a static initialiser.
int RegisterTest(const char* name, TestBody body);

// Records one failed expectation of the running case and prints it.
void ReportFailure(const char* file, int line, const std::string& what);

template <typename T>
std::string Show(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
inline std::string Show(const std::string& value) {
    return "\"" + value + "\"";
}
inline std::string Show(const char* value) {
    return value ? "\"" + std::string(value) + "\"" : std::string("(null)");
}

}  // namespace winetest

#define WINE_TEST_CONCAT2(a, b) a##b
#define WINE_TEST_CONCAT(a, b) WINE_TEST_CONCAT2(a, b)

#define WINE_TEST(Name)                                              \
    static void WineTest_##Name();                                   \
    static const int WINE_TEST_CONCAT(wine_test_registered_, Name) = \
        winetest::RegisterTest(#Name, &WineTest_##Name);             \
    static void WineTest_##Name()

#define WINE_EXPECT(cond)                                                             \
    do {                                                                              \
        if (!(cond)) winetest::ReportFailure(__FILE__, __LINE__, "expected: " #cond); \
    } while (0)

#define WINE_EXPECT_EQ(a, b)                                                      \
    do {                                                                          \
        const auto& wine_expect_a_ = (a);                                         \
        const auto& wine_expect_b_ = (b);                                         \
        if (!(wine_expect_a_ == wine_expect_b_))                                  \
            winetest::ReportFailure(__FILE__, __LINE__,                           \
                                    std::string(#a " == " #b ": ") +              \
                                        winetest::Show(wine_expect_a_) + " vs " + \
                                        winetest::Show(wine_expect_b_));          \
    } while (0)
