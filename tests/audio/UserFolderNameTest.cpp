#include "audio/UserFolderName.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(UserFolderNameTest, HashesUnicodeScalarsIntoAUuidShapedName)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("abc"), QStringLiteral("706790c6-92b7-9f05-078f-1885fd4f9c35")},
        // One scalar outside the basic plane, not its two UTF-16 units.
        {QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("05161948-c9bd-1d84-8d2d-ac706798a392")},
        // Long enough for the hash to wrap in 32 bits.
        {QStringLiteral("https://x|user-42"), QStringLiteral("0d407fee-f6c8-eb84-d149-b73872a8896f")},
    };
    for (const auto& [userId, expected] : cases)
        EXPECT_EQ(userFolderName(userId), expected) << userId.toStdString();
}

} // namespace
} // namespace keldra
