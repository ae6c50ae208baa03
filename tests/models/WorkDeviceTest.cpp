// This computer's label for the command-line work API, cut as a reader counts characters.

#include "api/models/WorkDevice.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// An emoji takes two UTF-16 units, so 80 of them are 160 units. In the accented case the 80th
// character is a letter plus its combining mark, which makes 81 units; cutting at 80 units would
// strip the accent.
TEST(WorkDeviceTest, TheLabelIsTheHostNamesFirstEightyCharacters)
{
    const QString rocket = QStringLiteral("\U0001F680");
    const QString accented = QStringLiteral("e\u0301");
    const struct {
        const char* what;
        QString hostName;
        QString label;
    } cases[] = {
        {"a short name whole", QStringLiteral("studio"), QStringLiteral("studio")},
        {"no name", QString(), QStringLiteral("Mac")},
        {"81 emoji keep 80 whole", rocket.repeated(81), rocket.repeated(80)},
        {"the 80th letter keeps its mark", QString(79, u'a') + accented + u'z', QString(79, u'a') + accented},
        {"80 plain letters of 90", QString(90, u'b'), QString(80, u'b')},
    };
    // An empty host name gives a fixed label, never an empty one.
    for (const auto& test : cases)
        EXPECT_EQ(WorkDevice::labelFor(test.hostName), test.label) << test.what;
}

} // namespace
