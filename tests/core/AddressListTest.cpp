// Typed address lists split at their separators, empty pieces dropped and blanks kept.

#include "core/AddressList.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(AddressListTest, SplitsAtSemicolonsCommasAndLineFeeds)
{
    struct Case {
        QString text;
        QStringList pieces;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("ann, bob;cy\n"), {QStringLiteral("ann"), QStringLiteral(" bob"), QStringLiteral("cy")}},
        {QString(), {}},
        {QStringLiteral(";,\n;"), {}},
        {QStringLiteral(",ann,,bo,"), {QStringLiteral("ann"), QStringLiteral("bo")}},
        {QStringLiteral("ann\r\nbo"), {QStringLiteral("ann\r\nbo")}},
        {QStringLiteral("  "), {QStringLiteral("  ")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitAddressList(c.text), c.pieces) << c.text.toStdString();
}

} // namespace
} // namespace keldra
