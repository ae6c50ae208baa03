/*
 * Checks baseName() against a table of file names: the result is the first non-empty piece between
 * dots, so leading dots are passed over, and a name that is absent, empty or only dots gives no
 * value.
 */
#include "api/models/APIFileMetadata.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

TEST(APIFileMetadataTest, BaseNameIsTheFirstPieceBetweenDots)
{
    struct Case {
        std::optional<QString> fileName;
        std::optional<QString> baseName;
    };
    const Case cases[] = {
        {"standup.2025.m4a", "standup"},
        {"standup", "standup"},
        {".hidden", "hidden"},
        {"..standup..m4a", "standup"},
        {"..", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        APIFileMetadata metadata;
        metadata.file_name = c.fileName;
        EXPECT_EQ(metadata.baseName(), c.baseName) << c.fileName.value_or("(absent)").toStdString();
    }
}

} // namespace
