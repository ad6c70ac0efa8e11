// Runner of the Win32 layer tests: runs every case registered with WINE_TEST, in the order the
// linker ran the static initialisers, on the main thread. A name given on the command line
// runs only the cases whose names contain it. Prints each failure as it happens and ends with
// "N passed, N failed"; the exit code is 1 when any case failed.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/wine/harness.h"

namespace winetest {
namespace {

struct Case {
    const char* name;
    TestBody body;
};

std::vector<Case>& Cases() {
    static std::vector<Case> cases;  // built before main by static initialisers
    return cases;
}

const char* running_case = "";
int failures_in_case = 0;

}  // namespace

int RegisterTest(const char* name, TestBody body) {
    Cases().push_back({name, body});
    return 0;
}

void ReportFailure(const char* file, int line, const std::string& what) {
    ++failures_in_case;
    std::printf("FAIL %s (%s:%d): %s\n", running_case, file, line, what.c_str());
    std::fflush(stdout);
}

}  // namespace winetest

int main(int argc, char** argv) {
    const char* filter = argc > 1 ? argv[1] : nullptr;
    int passed = 0, failed = 0;
    for (const winetest::Case& c : winetest::Cases()) {
        if (filter && !std::strstr(c.name, filter)) continue;
        winetest::running_case = c.name;
        winetest::failures_in_case = 0;
        c.body();
        if (winetest::failures_in_case == 0) {
            ++passed;
            std::printf("ok   %s\n", c.name);
        } else {
            ++failed;
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
