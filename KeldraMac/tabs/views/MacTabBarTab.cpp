/*
 * Draws one tab and turns mouse and key input on it into signals. The owner feeds it through
 * setTab() and setLook(), which skip equal values, then refresh the accessible name and repaint.
 * Hover is only signalled, and shows once a look with hovered set comes back. A left press that
 * moves far enough becomes a drag, ended by release or Escape. paintEvent() and placeCloseButton()
 * work out the same layout separately, so their arithmetic must stay in step.
 */
#include "tabs/views/MacTabBarTab.h"

#include "tabs/views/MacTabBarButton.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/MacShellColors.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace keldra {

namespace {

constexpr int closeSide = 16;
constexpr int dotSide = 7;
constexpr int symbolPointSize = 10;
constexpr qreal tabCornerRadius = 10;

struct SectionLook {
    MacSection section;
    const char* symbol;
    const char* title;
};

// Both texts pass through QLatin1String, so they have to stay within Latin-1. The first entry is
// also the fallback in lookOf(), so its position matters.
constexpr SectionLook sectionLooks[] = {
    {MacSection::home, "house.fill", "Conversations"},
    {MacSection::memories, "timelapse", "Memories"},
    {MacSection::work, "tray.full.fill", "New Document"},
    {MacSection::write, "doc.text.fill", "Write"},
    {MacSection::read, "book.fill", "Read"},
    {MacSection::tasks, "checkmark.square.fill", "Tasks"},
    {MacSection::email, "mail.stack", "Email"},
    {MacSection::person, "person.crop.circle", "Person"},
    {MacSection::debug, "ladybug.fill", "Inspector"},
};

const SectionLook& lookOf(MacSection section)
{
    for (const SectionLook& look : sectionLooks) {
        if (look.section == section)
            return look;
    }
    return sectionLooks[0];
}

} // namespace

MacTabBarTab::MacTabBarTab(QString tabId, QWidget* parent)
    : QAbstractButton(parent)
    , tabId_(std::move(tabId))
    , close_(new MacTabBarButton(QStringLiteral("xmark"), 8, MacShellColors::faintForeground(), QSize(closeSide, closeSide), this))
{
    setFixedHeight(tabHeight);
    setFocusPolicy(Qt::NoFocus);
    close_->setObjectName(QStringLiteral("tab-close"));
    close_->setAccessibleName(QStringLiteral("Close Tab"));
    close_->hide();
    connect(close_, &QAbstractButton::clicked, this, &MacTabBarTab::closeRequested);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QString MacTabBarTab::symbolName(MacSection section)
{
    return QLatin1String(lookOf(section).symbol);
}

QString MacTabBarTab::defaultTitle(MacSection section)
{
    return QLatin1String(lookOf(section).title);
}

void MacTabBarTab::setTab(const MacTab& tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    setObjectName(QStringLiteral("tab-") + tab.title);
    setAccessibleName(shownTitle());
    update();
}

void MacTabBarTab::setLook(const Look& look)
{
    if (look == look_)
        return;
    // Stored first because shownTitle() and followPulse() read it.
    look_ = look;
    close_->setVisible(look.closable);
    // A closable tab that is neither hovered nor active keeps its button in place, at opacity 0.
    close_->setOpacity((look.hovered || look.active ? 1.0 : 0.0) * drawnOpacity());
    setAccessibleName(shownTitle());
    followPulse();
    placeCloseButton();
    update();
}

void MacTabBarTab::setTabWidth(int width)
{
    // A new width leads to resizeEvent(), which moves the close button.
    setFixedWidth(width);
}

QString MacTabBarTab::shownTitle() const
{
    // Recording hides the tab's own title. Otherwise an empty title falls back to the section's,
    // so an untitled tasks tab shows "Tasks".
    if (look_.recording)
        return QStringLiteral("Recording…");
    return tab_.title.isEmpty() ? defaultTitle(tab_.section) : tab_.title;
}

QColor MacTabBarTab::titleColor() const
{
    if (look_.recording)
        return MacShellColors::accent().current();
    return look_.active ? MacShellColors::strongForeground().current() : MacShellColors::quietForeground().current();
}

int MacTabBarTab::markWidth() const
{
    // The dot takes precedence over the symbol, as in paintEvent(). It reserves 7, the symbol 10 +
    // 2 = 12, and neither 0.
    if (showsDot())
        return dotSide;
    return showsSymbol() ? symbolPointSize + 2 : 0;
}

// The dot pulses between full and 0.4 opacity while it is on screen.
void MacTabBarTab::followPulse()
{
    const bool pulsing = look_.recording && look_.pulse;
    if (!pulsing) {
        // Deleting the animation also drops its connections. Full opacity is then restored by
        // hand, since the pulse may stop at a fainter value.
        delete pulse_;
        pulse_ = nullptr;
        dotOpacity_ = 1.0;
        return;
    }
    if (pulse_)
        return;
    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(1.0);
    pulse_->setEndValue(0.4);
    pulse_->setDuration(900);
    pulse_->setEasingCurve(Easing::easeInOut());
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        dotOpacity_ = value.toDouble();
        update();
    });
    connect(pulse_, &QVariantAnimation::currentLoopChanged, this, [this](int) {
        pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                 : QAbstractAnimation::Forward);
    });
    pulse_->start();
}

void MacTabBarTab::placeCloseButton()
{
    const int y = (tabHeight - closeSide) / 2;
    if (showsTitle()) {
        close_->move(width() - padding() - closeSide, y);
        return;
    }
    // Without a title, mark and button are centred as one group. At width 40 with a symbol the
    // group is 12 + 16 = 28, so it starts at 6 and the button sits at 18.
    const int group = markWidth() + closeSide;
    close_->move((width() - group) / 2 + markWidth(), y);
}

void MacTabBarTab::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeCloseButton();
}

void MacTabBarTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    if (look_.active || look_.hovered) {
        const QColor fill = look_.active ? MacShellColors::activeTabFill().current()
                                         : MacShellColors::hoverFill().withOpacity(0.5).current();
        // Rounded on top only, so a filled tab rises from the bar's bottom edge.
        QPainterPath shape;
        // The rectangle is 10 taller than the tab, so its lower corners fall outside the clip.
        shape.addRoundedRect(QRectF(0, 0, width(), tabHeight + tabCornerRadius), tabCornerRadius, tabCornerRadius);
        painter.setClipRect(rect());
        painter.fillPath(shape, fill);
        painter.setClipping(false);
    }
    const bool closable = look_.closable;
    const int mark = markWidth();
    int x = showsTitle() ? padding() : (width() - mark - (closable ? closeSide : 0)) / 2;
    const qreal centreY = tabHeight / 2.0;
    if (showsDot()) {
        painter.save();
        // setOpacity() replaces the painter's value instead of multiplying it, so drawnOpacity()
        // has to be included again.
        painter.setOpacity(drawnOpacity() * dotOpacity_);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MacShellColors::accent().current());
        painter.drawEllipse(QRectF(x, centreY - dotSide / 2.0, dotSide, dotSide));
        painter.restore();
    } else if (showsSymbol()) {
        const QColor color = look_.active ? MacShellColors::accent().current() : MacShellColors::faintForeground().current();
        const QPixmap symbol = Symbols::pixmap(symbolName(tab_.section), symbolPointSize, color, devicePixelRatioF());
        const QSizeF drawn = symbol.deviceIndependentSize();
        painter.drawPixmap(QPointF(x + (mark - drawn.width()) / 2, centreY - drawn.height() / 2), symbol);
    }
    if (!showsTitle())
        return;
    x += mark + (mark > 0 ? spacing() : 0);
    // If padding() is 8 and spacing() 4, a closable tab 120 wide with a symbol has right = 120 - 8
    // - 20 - 4 = 88 and x = 8 + 12 + 4 = 24, leaving 64 for the title. In a very narrow tab the
    // width stops at 0.
    const int right = width() - padding() - (closable ? closeSide + spacing() : 0) - 4;
    const QFont font = Fonts::system(11, look_.active ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen(titleColor());
    const QRect titleRect(x, 0, std::max(0, right - x), tabHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(shownTitle(), Qt::ElideRight, titleRect.width()));
}

void MacTabBarTab::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void MacTabBarTab::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

void MacTabBarTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressPosition_ = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void MacTabBarTab::mouseMoveEvent(QMouseEvent* event)
{
    if (pressPosition_ && (event->buttons() & Qt::LeftButton)) {
        // Manhattan length adds both axes: with a start distance of 10, moving 6 across and 4 down
        // begins the drag.
        if (!dragging_ && (event->position().toPoint() - *pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = true;
            setDown(false);
            // The tab takes no focus, so without the grab Escape would not reach keyPressEvent().
            grabKeyboard();
            emit dragStarted();
        }
        if (dragging_) {
            emit dragMoved(event->globalPosition().toPoint());
            // Drag moves are kept from the base class, which could set the button down again.
            return;
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}

void MacTabBarTab::mouseReleaseEvent(QMouseEvent* event)
{
    pressPosition_.reset();
    if (dragging_) {
        // State and keyboard are released before the signal, and the base class is skipped, so the
        // release does not click the tab.
        endDrag();
        emit dragEnded(event->globalPosition().toPoint());
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void MacTabBarTab::keyPressEvent(QKeyEvent* event)
{
    if (dragging_ && event->key() == Qt::Key_Escape) {
        // Otherwise the next move with the button still held would start another drag.
        pressPosition_.reset();
        endDrag();
        emit dragCancelled();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void MacTabBarTab::endDrag()
{
    dragging_ = false;
    releaseKeyboard();
    setDown(false);
}

} // namespace keldra
