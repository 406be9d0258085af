// Oracle tests compare with real tools (PHP, node packages). On a developer's
// machine a missing tool skips the test; under CI, where the install step must
// have provided every tool, it fails, so a broken install never passes as green.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvale::testing {

inline bool RunningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::string_view(ci) != "false";
}

} // namespace quorvale::testing

/// Skips (locally) or fails (under CI) the current test: what it checks is
/// not there to check, which CI must never take for a pass.
#define QV_SKIP_OR_FAIL_UNDER_CI(what, why)                                                                            \
    do {                                                                                                               \
        if (::quorvale::testing::RunningUnderCi())                                                                     \
            GTEST_FAIL() << what << " under CI: " << why;                                                              \
        else                                                                                                           \
            GTEST_SKIP() << why;                                                                                       \
    } while (false)

/// Skips (locally) or fails (under CI) the current test: the oracle is missing.
#define QV_ORACLE_UNAVAILABLE(why) QV_SKIP_OR_FAIL_UNDER_CI("oracle unavailable", why)
