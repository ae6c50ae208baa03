#include "ui/FieldRow.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Assistive tools meet a labelled row as one group, named by its label, that still holds the label
// and the control as elements of their own.
TEST(FieldRowTest, ReadsAsOneGroupNamedByItsLabelThatHoldsLabelAndContent)
{
    auto* field = new QLineEdit;
    field->setAccessibleName(QStringLiteral("Subject field"));
    FieldRow row(QStringLiteral("Subject"), field);
    row.show();

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Subject"));

    QStringList children;
    for (int i = 0; i < group->childCount(); ++i)
        children << group->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(children.contains(QStringLiteral("Subject")));
    EXPECT_TRUE(children.contains(QStringLiteral("Subject field")));

    row.setAccessibleName(QStringLiteral("Email subject"));
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Email subject"));
}

} // namespace
} // namespace keldra
