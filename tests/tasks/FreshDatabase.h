#pragma once

#include "storage/AppDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace keldra::test {

// An empty account database of the running test's own, in the test run's application folder.
inline std::shared_ptr<AppDatabase> freshTaskDatabase(const QString& prefix)
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral("tasks.test/") + prefix + QString::fromLatin1(test->name());
    try {
        AppDatabase::removeDatabase(folder);
    } catch (const std::exception&) {
        // Not made yet.
    }
    return std::make_shared<AppDatabase>(folder);
}

} // namespace keldra::test
