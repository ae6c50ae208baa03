#include "work/views/TitleFirstFit.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace keldra {

TitleFirstFit::TitleFirstFit(QWidget& row, QLabel& title, QLabel& after)
    : QObject(&row)
    , row_(row)
    , title_(title)
    , after_(after)
{
}

void TitleFirstFit::install(QWidget& row, QLabel& title, QLabel& after)
{
    title.setMinimumWidth(1);
    after.setMinimumWidth(1);
    row.installEventFilter(new TitleFirstFit(row, title, after));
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
    const int afterWanted = after_.sizeHint().width();
    const int afterNow = std::min(afterWanted, after_.maximumWidth());
    const int rest = row_.layout()->sizeHint().width() - title_.sizeHint().width() - afterNow;
    const int room = row_.width() - rest - title_.sizeHint().width();
    const int limit = room >= afterWanted ? QWIDGETSIZE_MAX : std::max(1, room);
    if (after_.maximumWidth() == limit)
        return;
    after_.setMaximumWidth(limit);
    // Laid out again at once, so that the row never shows the title cut first.
    row_.layout()->activate();
}

} // namespace keldra
