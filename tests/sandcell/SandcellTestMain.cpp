// Test entry of the sandbox library: a plain core application, since the library has no views.

#include "support/SkippedExit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return keldra::test::withSkippedExit(RUN_ALL_TESTS());
}
