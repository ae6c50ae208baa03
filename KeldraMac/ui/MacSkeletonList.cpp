/*
 * Stacks the requested number of placeholder rows above a stretch that holds them at the top. A
 * count of zero or less gives no rows, only the accessible name.
 */
#include "ui/MacSkeletonList.h"

#include "ui/SkeletonShape.h"

#include <QVBoxLayout>

#include <optional>

namespace keldra {

namespace {

QWidget* placeholderRow()
{
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(16, 10, 16, 10);
    lines->setSpacing(6);
    lines->addWidget(new SkeletonShape(std::nullopt, 14, 4));
    // The alignment keeps this line from being stretched to the row's width.
    lines->addWidget(new SkeletonShape(180, 12, 4), 0, Qt::AlignLeft);
    return row;
}

} // namespace

MacSkeletonList::MacSkeletonList(int count, QWidget* parent)
    : QWidget(parent)
    , count_(count)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    for (int i = 0; i < count_; ++i)
        rows->addWidget(placeholderRow());
    rows->addStretch();
    setAccessibleName(tr("Loading"));
}

} // namespace keldra
