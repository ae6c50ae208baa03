/*
 * Draws the tray button and keeps a separate badge widget over its corner. Coordinator signals
 * lead to refresh, which sets visibility, texts and badge together. The badge belongs to the
 * window and not to the button, so the button has to follow its own moves and those of its
 * ancestors, move the badge along, and delete it in the end. Opening goes through the coordinator:
 * a click asks it to show the activity, and its change signal then creates or closes the popover.
 */
#include "imports/views/ImportsActivityButton.h"

#include "imports/ImportCoordinator.h"
#include "imports/views/ImportsActivityView.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace keldra {

namespace {

constexpr int side = 28;
constexpr int badgeHeight = 12;

// The count on an accent capsule. A window's child of its own, so that the part reaching past the
// button's corner is not cut off by the button or the header holding it.
class ActivityBadge : public QWidget {
public:
    explicit ActivityBadge(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("memories-imports-activity-badge"));
        // The badge lies over part of the button, so clicks have to pass through it to what is
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        accessibility::setHidden(this, true);
    }

    void setCount(int count)
    {
        text_ = QString::number(count);
        update();
    }

    // Padded 4 on either side of the digits.
    QSize sizeHint() const override
    {
        // Must use the same font as paintEvent, or the digits would not fit the capsule. Digits 6
        // wide give 6 + 8 = 14 by 12.
        return {QFontMetrics(Fonts::system(9, QFont::Bold)).horizontalAdvance(text_) + 8, badgeHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, Palette::accent());
        painter.setFont(Fonts::system(9, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// The number on the badge: with 2 in progress and 1 ready it is 3. Failed or finished imports are
// not added here.
int attention(const ImportCoordinator& coordinator)
{
    return coordinator.inProgressCount() + coordinator.readyCount();
}

} // namespace

ImportsActivityButton::ImportsActivityButton(ImportCoordinator& coordinator, QWidget* parent)
    : QToolButton(parent)
    , coordinator_(coordinator)
{
    setObjectName(QStringLiteral("memories-imports-activity"));
    setFixedSize(side, side);
    setAccessibleName(tr("Imports"));
    connect(this, &QToolButton::clicked, &coordinator_, &ImportCoordinator::showActivity);
    // These three signals share one signature, which is what lets them stand in one list.
    for (auto signal : {&ImportCoordinator::itemsChanged, &ImportCoordinator::serverDraftsChanged,
                        &ImportCoordinator::interruptedUploadsChanged})
        connect(&coordinator_, signal, this, &ImportsActivityButton::refresh);
    connect(&coordinator_, &ImportCoordinator::activityOpenChanged, this, &ImportsActivityButton::followActivityOpen);
    connect(&Appearance::shared(), &Appearance::changed, this, &ImportsActivityButton::refresh);
    watchAncestors();
    refresh();
}

ImportsActivityButton::~ImportsActivityButton()
{
    // The window is the badge's parent, so the badge would outlive the button. If the window has
    // already deleted it, the guarded pointer is null and this does nothing.
    delete badge_;
}

QString ImportsActivityButton::helpText() const
{
    return QStringLiteral("Imports: %1 in progress, %2 ready to review")
        .arg(coordinator_.inProgressCount())
        .arg(coordinator_.readyCount());
}

void ImportsActivityButton::refresh()
{
    // The button can be visible without a badge, for instance when the entries left are all
    // published. Visibility is set before the badge is placed, because placeBadge checks it.
    setVisible(attention(coordinator_) > 0 || !coordinator_.activityEntries().empty());
    setToolTip(helpText());
    setAccessibleDescription(helpText());
    placeBadge();
    update();
}

// The popover shows while the coordinator says the activity is open; closing it says so back.
void ImportsActivityButton::followActivityOpen()
{
    // The guarded pointer empties once the popover has deleted itself after closing, so the next
    // opening builds a new one. The button is made its parent because the popover recognises a
    // press on its opener that way.
    if (coordinator_.activityOpen() && !popover_) {
        popover_ = new ImportsActivityView(coordinator_, this);
        connect(popover_, &ImportsActivityView::closed, &coordinator_, [this] { coordinator_.setActivityOpen(false); });
        popover_->popUp(*this);
    } else if (!coordinator_.activityOpen() && popover_) {
        popover_->close();
    }
}

bool ImportsActivityButton::event(QEvent* event)
{
    // The base class goes first, so that the badge is placed after the button has dealt with the
    // event itself.
    const bool handled = QToolButton::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        placeBadge();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        placeBadge();
        break;
    default:
        break;
    }
    return handled;
}

bool ImportsActivityButton::eventFilter(QObject* watched, QEvent* event)
{
    // An ancestor put under another parent changes the chain above it, so the whole chain is
    // collected again. The event is passed on to the base class and not taken here.
    if (event->type() == QEvent::ParentChange) {
        watchAncestors();
        placeBadge();
    } else if (event->type() == QEvent::Move) {
        placeBadge();
    }
    return QToolButton::eventFilter(watched, event);
}

void ImportsActivityButton::watchAncestors()
{
    for (const QPointer<QWidget>& ancestor : ancestors_) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    ancestors_.clear();
    // Stops below the window: the badge is placed in the window's coordinates, so a move of the
    // window itself carries it along. Old filters are removed first, or former ancestors would go
    // on moving the badge.
    for (QWidget* ancestor = parentWidget(); ancestor && !ancestor->isWindow(); ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        ancestors_.emplace_back(ancestor);
    }
}

// Over the top right corner of the 28 by 28 label, shifted 2 right and 1 up.
void ImportsActivityButton::placeBadge()
{
    const int count = attention(coordinator_);
    if (count < 1 || !isVisible()) {
        if (badge_)
            badge_->hide();
        return;
    }
    // A button without a parent is its own window and hosts the badge itself. When the button has
    // moved to another window, the badge is moved there too.
    QWidget* host = isWindow() ? this : window();
    if (!badge_)
        badge_ = new ActivityBadge(host);
    else if (badge_->parentWidget() != host)
        badge_->setParent(host);
    auto* badge = static_cast<ActivityBadge*>(badge_.data());
    badge->setCount(count);
    // The size depends on the text, so the count is set first. With the button's corner at (100,
    // 20) and a badge 14 wide, the badge starts at (100 + 2 - 14, 20 - 1) = (88, 19) and ends 2
    // past the corner.
    const QSize size = badge->sizeHint();
    const QPoint corner = host == this ? QPoint(width(), 0) : mapTo(host, QPoint(width(), 0));
    badge->setGeometry(QRect(QPoint(corner.x() + 2 - size.width(), corner.y() - 1), size));
    // Changing the parent hides a widget, so it is shown again each time, and raised above its
    // siblings.
    badge->show();
    badge->raise();
}

// The symbol alone: a plain button has no face of its own, not even under the pointer.
void ImportsActivityButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    const QPixmap tray = Symbols::pixmap(QStringLiteral("tray.and.arrow.down"), 14, Palette::mutedInk(), ratio);
    // The pixmap holds more pixels than points on a dense display, so it is centred by its size in
    // points: a symbol 14 wide starts at (28 - 14) / 2 = 7.
    const QSizeF drawn = tray.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), tray);
}

} // namespace keldra
