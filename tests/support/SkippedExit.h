#pragma once

#include <gtest/gtest.h>

namespace keldra::test {

// CTest runs a suite in one process (cmake/TestSuites.cmake) and shows it as skipped on this code.
inline constexpr int skippedExitCode = 77;

// RUN_ALL_TESTS's result, or skippedExitCode when every test that ran skipped and none failed.
inline int withSkippedExit(int result)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    const bool allSkipped = unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count();
    return result == 0 && allSkipped ? skippedExitCode : result;
}

} // namespace keldra::test
