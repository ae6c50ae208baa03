#include "threads/views/ThreadWorkSection.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

ThreadWorkSection::ThreadWorkSection(QWidget* header, UnlinkHandler onUnlink, QWidget* parent)
    : QWidget(parent), onUnlink_(std::move(onUnlink))
{
    setObjectName(QStringLiteral("thread-work"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (header)
        column->addWidget(header);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    column->addLayout(rows_);
    setVisible(false);
}

void ThreadWorkSection::setWork(const std::optional<APIThreadWork>& work)
{
    // An identical reload keeps the rows, and the button that may be mid-click.
    if (work == work_)
        return;
    work_ = work;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        item->widget()->deleteLater();
        delete item;
    }
    const bool hasItems = work_ && !work_->linked.empty();
    if (hasItems) {
        for (const auto& item : work_->linked)
            rows_->addWidget(makeRow(item));
    }
    setVisible(hasItems);
}

QWidget* ThreadWorkSection::makeRow(const APIThreadWork::Linked& item)
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("thread-work-item"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = Labels::plainText(QStringLiteral("thread-work-item-title"), Fonts::system(13, QFont::Medium), row);
    title->setText(item.title);
    title->setWordWrap(true);
    PaletteWidgets::followTextColour(*title, Palette::bodyInk);
    auto* progress = Labels::plainText(QStringLiteral("thread-work-item-progress"), Fonts::system(12), row);
    progress->setText(item.progressLabel());
    PaletteWidgets::followTextColour(*progress, Palette::mutedInk);
    texts->addWidget(title);
    texts->addWidget(progress);
    layout->addLayout(texts, 1);
    auto* unlink = new QPushButton(QStringLiteral("Unlink"), row);
    unlink->setObjectName(QStringLiteral("thread-work-unlink"));
    unlink->setFlat(true);
    unlink->setToolTip(QStringLiteral("Stop following this work on the Thread"));
    connect(unlink, &QPushButton::clicked, this, [this, item] {
        if (onUnlink_)
            onUnlink_(item);
    });
    layout->addWidget(unlink, 0, Qt::AlignVCenter);
    return row;
}

} // namespace keldra
