/*
 * Nests a width-limited column in the content, the content in a scroll area and that in the page,
 * working from the inside out; neither the page nor the content may have a layout yet.
 */
#include "ui/NewItemPageFrame.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra::NewItemPageFrame {

namespace {
constexpr int newItemColumnMaxWidth = 620;
}

void install(QWidget& page, QWidget* content, QVBoxLayout* column, const QString& scrollName)
{
    auto* columnHolder = new QWidget(content);
    columnHolder->setLayout(column);
    columnHolder->setMaximumWidth(newItemColumnMaxWidth);
    column->setContentsMargins(0, 0, 0, 0);
    columnHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column takes the width up to its limit; the stretches share what is left, centring it.
    auto* frame = new QHBoxLayout(content);
    frame->setContentsMargins(32, 48, 32, 32);
    frame->setSpacing(0);
    frame->addStretch(1);
    // With content 1000 wide, 936 remain inside the margins; the column stops at 620 and each
    // stretch gets 158.
    frame->addWidget(columnHolder, 100);
    frame->addStretch(1);

    auto* scroll = new QScrollArea(&page);
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content must have its layout before it is handed to the scroll area, which also takes
    // ownership of it.
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace keldra::NewItemPageFrame
