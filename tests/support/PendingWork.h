#pragma once

#include <QThreadPool>

#include <gtest/gtest.h>

namespace keldra::test {

// Work a test leaves on the global pool would hold the process at exit, where the pool waits for
// it: a fixture checks at its end, so that the test fails instead of the process hanging.
inline void expectNoPendingPoolWork(int limitMs = 10000)
{
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(limitMs)) << "work still runs on the thread pool";
}

} // namespace keldra::test
