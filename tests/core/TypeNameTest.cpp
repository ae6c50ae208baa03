/*
 * Checks the short type names used in reports: namespaces and enclosing types are dropped, scalars
 * get fixed names, and containers are named after their elements.
 */
#include "core/TypeName.h"

#include <gtest/gtest.h>

namespace keldra::typename_test {

struct Outer {
    struct Inner {};
};
struct Plain {};
template <class T>
struct Envelope {};

namespace {

TEST(TypeNameTest, DropsNamespacesAndEnclosingTypes)
{
    EXPECT_EQ(typeName<Plain>(), QStringLiteral("Plain"));
    EXPECT_EQ(typeName<Outer::Inner>(), QStringLiteral("Inner"));
}

TEST(TypeNameTest, ScalarsUseTheirReportNames)
{
    EXPECT_EQ(typeName<QString>(), QStringLiteral("String"));
    EXPECT_EQ(typeName<qint64>(), QStringLiteral("Int"));
    EXPECT_EQ(typeName<double>(), QStringLiteral("Double"));
    EXPECT_EQ(typeName<bool>(), QStringLiteral("Bool"));
    EXPECT_EQ(typeName<Timestamp>(), QStringLiteral("Date"));
    // The extra parentheses keep the macro from splitting its arguments at the comma between the
    // template arguments.
    EXPECT_EQ((typeName<std::map<QString, QString>>()), QStringLiteral("Dictionary<String, String>"));
}

TEST(TypeNameTest, NamesListsAndOptionalsByTheirElements)
{
    EXPECT_EQ(typeName<std::vector<Outer::Inner>>(), QStringLiteral("Array<Inner>"));
    EXPECT_EQ(typeName<std::optional<Plain>>(), QStringLiteral("Optional<Plain>"));
    // Naming works from the inside out, so the shortened element name appears at each level.
    EXPECT_EQ(typeName<std::optional<std::vector<Plain>>>(), QStringLiteral("Optional<Array<Plain>>"));
    // A template without a special name keeps its own, and its argument is still shortened.
    EXPECT_EQ(typeName<Envelope<Outer::Inner>>(), QStringLiteral("Envelope<Inner>"));
}

} // namespace
} // namespace keldra::typename_test
