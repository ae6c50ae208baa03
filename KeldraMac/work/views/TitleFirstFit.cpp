#include "work/views/TitleFirstFit.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace keldra {

namespace {

// Held to `limit`: at none, nothing of it shows, not even a sliver of its first letter.
bool hold(QWidget& item, int limit)
{
    const int minimum = limit == 0 ? 0 : 1;
    if (item.maximumWidth() == limit && item.minimumWidth() == minimum)
        return false;
    item.setMinimumWidth(minimum);
    item.setMaximumWidth(limit);
    return true;
}

} // namespace

TitleFirstFit::TitleFirstFit(QWidget& row, QLabel& title, std::vector<QWidget*> after)
    : QObject(&row)
    , row_(row)
    , title_(title)
    , after_(std::move(after))
{
}

void TitleFirstFit::install(QWidget& row, QLabel& title, std::vector<QWidget*> after)
{
    // Set minimums, so that none of them raises the row's own.
    title.setMinimumWidth(1);
    for (QWidget* item : after)
        item->setMinimumWidth(1);
    row.installEventFilter(new TitleFirstFit(row, title, std::move(after)));
}

bool TitleFirstFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &row_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fit();
    return false;
}

void TitleFirstFit::fit()
{
    if (!row_.layout())
        return;
    const int titleWanted = title_.sizeHint().width();
    // What the row holds besides the title and the items after it, as it is laid out now.
    int rest = row_.layout()->sizeHint().width() - titleWanted;
    for (const QWidget* item : after_)
        rest -= std::min(item->sizeHint().width(), item->maximumWidth());
    int room = row_.width() - rest - titleWanted;
    // The last item keeps its width the longest.
    bool changed = false;
    for (auto item = after_.rbegin(); item != after_.rend(); ++item) {
        const int wanted = (*item)->sizeHint().width();
        changed = hold(**item, room >= wanted ? QWIDGETSIZE_MAX : std::max(0, room)) || changed;
        room = std::max(0, room - wanted);
    }
    // Laid out again at once, so that the row never shows the title cut first.
    if (changed)
        row_.layout()->activate();
}

} // namespace keldra
