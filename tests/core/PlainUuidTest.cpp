#include "core/PlainUuid.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(PlainUuidTest, ReadsOnlyThePlainFormInEitherCase)
{
    const QUuid id = QUuid::fromString(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", true},
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", true},
        {"3F2504e0-4f89-11D3-9a0c-0305E82C3301", true},
        {"{3f2504e0-4f89-11d3-9a0c-0305e82c3301}", false},
        {"{3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},
        {" 3f2504e0-4f89-11d3-9a0c-0305e82c3301", false},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301\n", false},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c3301ab", false},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c330", false},
        {"3f2504e04f8911d39a0c0305e82c3301", false},
        {"3f2504e0-4f89-11d3-9a0c+0305e82c3301", false},
        {"3f2504e0-4f89-11d3-9a0c-0305e82c330g", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::optional<QUuid> read = plainUuid(QString::fromUtf8(c.text));
        EXPECT_EQ(read.has_value(), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(read, id) << c.text;
    }
    // The nil UUID is a UUID like any other.
    EXPECT_EQ(plainUuid(u"00000000-0000-0000-0000-000000000000"), QUuid());
}

} // namespace
} // namespace keldra
