#include "imports/views/ImportsActivityButton.h"

#include "imports/ImportCoordinator.h"
#include "imports/views/ImportsActivityView.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace keldra {

ImportsActivityButton::ImportsActivityButton(ImportCoordinator& coordinator, QWidget* parent)
    : QToolButton(parent)
    , coordinator_(coordinator)
{
    setObjectName(QStringLiteral("memories-imports-activity"));
    setAutoRaise(true);
    setFixedSize(28, 28);
    setAccessibleName(tr("Imports"));
    connect(this, &QToolButton::clicked, &coordinator_, &ImportCoordinator::showActivity);
    for (auto signal : {&ImportCoordinator::itemsChanged, &ImportCoordinator::serverDraftsChanged,
                        &ImportCoordinator::interruptedUploadsChanged})
        connect(&coordinator_, signal, this, &ImportsActivityButton::refresh);
    connect(&coordinator_, &ImportCoordinator::activityOpenChanged, this, &ImportsActivityButton::followActivityOpen);
    connect(&Appearance::shared(), &Appearance::changed, this, &ImportsActivityButton::refresh);
    refresh();
}

QString ImportsActivityButton::helpText() const
{
    return QStringLiteral("Imports: %1 in progress, %2 ready to review")
        .arg(coordinator_.inProgressCount())
        .arg(coordinator_.readyCount());
}

void ImportsActivityButton::refresh()
{
    setIcon(Symbols::icon(QStringLiteral("tray.and.arrow.down"), 14, Palette::mutedInk()));
    const int attention = coordinator_.inProgressCount() + coordinator_.readyCount();
    setVisible(attention > 0 || !coordinator_.activityEntries().empty());
    setToolTip(helpText());
    setAccessibleDescription(helpText());
    update();
}

// The popover shows while the coordinator says the activity is open; closing it says so back.
void ImportsActivityButton::followActivityOpen()
{
    if (coordinator_.activityOpen() && !popover_) {
        popover_ = new ImportsActivityView(coordinator_, this);
        connect(popover_, &ImportsActivityView::closed, &coordinator_, [this] { coordinator_.setActivityOpen(false); });
        popover_->popUp(*this);
    } else if (!coordinator_.activityOpen() && popover_) {
        popover_->close();
    }
}

void ImportsActivityButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    const int attention = coordinator_.inProgressCount() + coordinator_.readyCount();
    if (attention < 1)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Fonts::system(9, QFont::Bold);
    const QString text = QString::number(attention);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const QRectF badge(width() - textWidth - 8 + 2, -1, textWidth + 8, 12);
    QPainterPath capsule;
    capsule.addRoundedRect(badge, 6, 6);
    painter.fillPath(capsule, Palette::accent());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace keldra
