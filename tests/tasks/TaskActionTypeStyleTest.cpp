/*
 * Checks the presentation values of the task action types and how text is turned back into a type.
 * One test compares label, symbol and tint colours with literal expectations. The other walks
 * allCases() and feeds labels and upper-cased raw values to the strict fromRaw or to the more
 * forgiving JSON decoder.
 */
#include "tasks/TaskActionTypeStyle.h"

#include "core/JsonCoder.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace task_action_type;

// Opacity runs from 0 to 1. QColor stores alpha as a whole number, so 0.12 reads back as a value
// close to it, not exactly equal.
QColor rgb(int r, int g, int b, double opacity = 1.0)
{
    QColor color(r, g, b);
    color.setAlphaF(float(opacity));
    return color;
}

TEST(TaskActionTypeStyleTest, EveryKindHasItsLabelSymbolAndColours)
{
    struct Case {
        TaskActionType type;
        const char* label;
        const char* symbol;
        QColor tint;
        QColor light;
        QColor dark;
    };
    for (const Case& c : {
             Case{TaskActionType::email, "Email", "envelope", rgb(59, 130, 246), rgb(239, 246, 255), rgb(59, 130, 246, 0.12)},
             Case{TaskActionType::slides, "Slides", "rectangle.on.rectangle", rgb(37, 99, 235), rgb(239, 246, 255),
                  rgb(59, 130, 246, 0.12)},
             Case{TaskActionType::minutes, "Minutes", "clock", rgb(22, 163, 74), rgb(240, 253, 244), rgb(34, 197, 94, 0.12)},
             Case{TaskActionType::brief, "Brief", "doc.plaintext", rgb(22, 163, 74), rgb(240, 253, 244), rgb(34, 197, 94, 0.12)},
             Case{TaskActionType::report, "Report", "doc.text.magnifyingglass", rgb(139, 92, 246), rgb(245, 243, 255),
                  rgb(139, 92, 246, 0.14)},
             Case{TaskActionType::review, "Review", "eye", rgb(249, 115, 22), rgb(255, 247, 237), rgb(249, 115, 22, 0.12)},
             Case{TaskActionType::design, "Design", "pencil.and.ruler", rgb(147, 51, 234), rgb(250, 245, 255),
                  rgb(147, 51, 234, 0.14)},
             Case{TaskActionType::launch, "Launch", "paperplane", rgb(239, 68, 68), rgb(254, 242, 242), rgb(239, 68, 68, 0.12)},
         }) {
        EXPECT_EQ(displayName(c.type), c.label);
        EXPECT_EQ(systemImage(c.type), c.symbol);
        EXPECT_EQ(tint(c.type), c.tint) << c.label;
        EXPECT_EQ(tintBackground(c.type).light(), c.light) << c.label;
        // rgb() leaves alpha out, so the colour channels are compared exactly here and the alpha
        // separately with a tolerance of 0.01.
        EXPECT_EQ(tintBackground(c.type).dark().rgb(), c.dark.rgb()) << c.label;
        EXPECT_NEAR(tintBackground(c.type).dark().alphaF(), c.dark.alphaF(), 0.01) << c.label;
    }
}

TEST(TaskActionTypeStyleTest, LabelsAreNotRawValuesButReadLeniently)
{
    for (TaskActionType type : allCases()) {
        // Case makes the difference: "Email" gives nothing from fromRaw, while the decoder accepts
        // both "Email" and "EMAIL" as email.
        EXPECT_EQ(fromRaw(displayName(type)), std::nullopt) << "exact, case-sensitive";
        EXPECT_EQ(json::JsonCoder<TaskActionType>::decode(json::Json(displayName(type).toStdString())), type);
        EXPECT_EQ(json::JsonCoder<TaskActionType>::decode(json::Json(toRaw(type).toUpper().toStdString())), type);
    }
    // Unknown text decodes to brief instead of failing. "emails" is among the cases because a near
    // match must not count as email.
    for (const char* other : {"emails", "", "memo"})
        EXPECT_EQ(json::JsonCoder<TaskActionType>::decode(json::Json(other)), TaskActionType::brief) << other;
}

} // namespace
} // namespace keldra
