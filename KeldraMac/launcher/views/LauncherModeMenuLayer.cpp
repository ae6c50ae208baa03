/*
 * Draws the mode menu over a launcher view and runs its opening, closing and choice. The layer
 * covers the view and catches presses beside the card; the card holds the rows, and a clicked row
 * leads to select(). Opening grows the live card through a graphics effect driven by progress_,
 * while closing hides the layer at once and leaves a LauncherLeaving picture to fade in the view.
 * open_ and leaving_ are not both set: open() deletes a fading picture, and close() clears open_
 * before making one. shownCard() and shownOpacity() rely on that.
 */
#include "launcher/views/LauncherModeMenuLayer.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherLeaving.h"
#include "launcher/views/LauncherModeMenu.h"
#include "launcher/views/LauncherMotion.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ShortcutText.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace keldra {

namespace {

// open() and settle() run their motion under this one name, so that settling takes the place of an
// entrance still under way.
constexpr const char* menuMotion = "launcher-menu-motion";
// Room around the card for its shadow.
constexpr int menuShadowRoom = 12;
constexpr int menuPadding = 6;
constexpr int menuRowHeight = 30;
constexpr int menuRowSpacing = 2;
constexpr std::array<LauncherMode, 3> menuModes{LauncherMode::search, LauncherMode::create, LauncherMode::importFile};

// The surface without its shadow room: 2 * 6 of padding, 3 * 30 of rows and 2 * 2 of gaps make
// 106. There is one gap fewer than there are rows.
int menuCardHeight()
{
    return 2 * menuPadding + int(menuModes.size()) * menuRowHeight + (int(menuModes.size()) - 1) * menuRowSpacing;
}

QString menuRowName(LauncherMode mode)
{
    return mode == LauncherMode::search   ? QStringLiteral("launcher-mode-search")
           : mode == LauncherMode::create ? QStringLiteral("launcher-mode-create")
                                          : QStringLiteral("launcher-mode-import");
}

// The keys that present each mode: the panel's own, and the application's for Import.
QString menuRowKey(LauncherMode mode)
{
    // On macOS Qt's ControlModifier stands for the Command key.
    switch (mode) {
    case LauncherMode::search:
        return ShortcutText::of(QKeyCombination(Qt::ControlModifier, Qt::Key_F));
    case LauncherMode::create:
        return ShortcutText::of(QKeyCombination(Qt::ControlModifier, Qt::Key_N));
    case LauncherMode::importFile:
        return ShortcutText::of(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_I));
    case LauncherMode::hidden:
        break;
    }
    return {};
}

// The opening card, grown about its top-leading corner and faded by how far it has come in.
class LauncherModeMenuGrowth : public QGraphicsEffect {
public:
    // The corner is in the card's own coordinates.
    LauncherModeMenuGrowth(QPointF corner, QObject* parent) : QGraphicsEffect(parent), corner_(corner) {}

    void setProgress(qreal progress)
    {
        progress_ = progress;
        update();
    }

protected:
    // Qt expects the effect to paint inside this rectangle. The margin is wider at the right and
    // bottom, the sides the card grows toward.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(-2, -2, 4, 4); }

    void draw(QPainter* painter) override
    {
        QPoint offset;
        // Logical coordinates keep the picture in the same units as corner_; offset says where it
        // must be drawn to line up with the widget.
        const QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset);
        const qreal scale = LauncherModeMenuLayer::closedScale + (1 - LauncherModeMenuLayer::closedScale) * progress_;
        painter->save();
        // Multiplied into the painter's opacity, so a fade already set on it is kept. The clamp
        // keeps a progress beyond the range from giving an opacity that is not valid.
        painter->setOpacity(painter->opacity() * std::clamp(progress_, 0.0, 1.0));
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(corner_);
        painter->scale(scale, scale);
        painter->translate(-corner_);
        painter->drawPixmap(offset, content);
        painter->restore();
    }

private:
    QPointF corner_;
    qreal progress_ = 0;
};

} // namespace

// One row: a check for the current mode (its column kept on every row, so the titles align), the
// mode's symbol, its title and the keys that present it.
class LauncherModeMenuRow : public QAbstractButton {
public:
    LauncherModeMenuRow(LauncherMode mode, bool current, QWidget* parent) : QAbstractButton(parent), mode_(mode)
    {
        setObjectName(menuRowName(mode));
        setText(LauncherModeButton::title(mode));
        setAccessibleName(text());
        setCheckable(true);
        setChecked(current);
        // Read as a button, the current mode's as selected, not as a check box.
        setProperty("selected", current);
        ButtonAccessible::describe(*this);
        // Clicking a row must not take the keyboard focus from the view's field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    LauncherMode mode() const { return mode_; }
    // Active is the highlight that follows the pointer, kept apart from the check for the current
    // mode.
    bool isActive() const { return active_; }
    void setActive(bool active)
    {
        active_ = active;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (active_) {
            QColor wash = Palette::accent();
            wash.setAlphaF(0.12);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(shape, wash);
        }
        const qreal ratio = devicePixelRatioF();
        // Centres by logical size, so a picture of doubled density is not taken as twice as wide.
        // One 10 wide in the 12 wide column at 8 starts at 9.
        const auto drawCentred = [&](const QPixmap& symbol, int left, int width) {
            const QSizeF size = symbol.deviceIndependentSize();
            painter.drawPixmap(QPointF(left + (width - size.width()) / 2, (height() - size.height()) / 2), symbol);
        };
        // The columns run from here: the check at 8, the symbol at 8 + 12 + 8 = 28, and the text
        // from 28 + 18 + 8 = 54 to 8 short of the right edge.
        int x = 8;
        if (isChecked())
            drawCentred(Symbols::pixmap(QStringLiteral("checkmark"), 10, Palette::accent(), ratio), x, 12);
        x += 12 + 8;
        drawCentred(Symbols::pixmap(LauncherModeButton::symbol(mode_), 13, Palette::mutedInk(), ratio), x, 18);
        x += 18 + 8;
        const QRect textArea(x, 0, width() - x - 8, height());
        painter.setFont(Fonts::system(11, QFont::Medium));
        painter.setPen(Palette::faintInk());
        // The keys are drawn and measured before the font changes, because fontMetrics() follows
        // the painter's current font. Their width then sets how far the title's area reaches, with
        // a gap of 8.
        const QString key = menuRowKey(mode_);
        painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, key);
        const int keyWidth = painter.fontMetrics().horizontalAdvance(key);
        painter.setFont(Fonts::system(13, QFont::Medium));
        painter.setPen(Palette::ink());
        painter.drawText(textArea.adjusted(0, 0, -keyWidth - 8, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    LauncherMode mode_;
    bool active_ = false;
};

// The menu's card: its surface, border and shadow, and the three rows.
class LauncherModeMenuCard : public QWidget {
public:
    LauncherModeMenuCard(LauncherMode current, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("launcher-mode-menu"));
        setAccessibleName(QStringLiteral("Switch mode"));
        setFocusPolicy(Qt::NoFocus);
        // The widget is larger than its visible surface by 12 on every side: 106 high becomes 130.
        resize(LauncherModeMenuLayer::cardWidth + 2 * menuShadowRoom, menuCardHeight() + 2 * menuShadowRoom);
        for (size_t i = 0; i < menuModes.size(); ++i) {
            auto* row = new LauncherModeMenuRow(menuModes[i], menuModes[i] == current, this);
            // Rows step by 30 + 2. The third starts at 12 + 6 + 64 = 82 and ends at 112, which
            // leaves the 6 of padding above the surface's end at 118.
            row->setGeometry(menuShadowRoom + menuPadding,
                             menuShadowRoom + menuPadding + int(i) * (menuRowHeight + menuRowSpacing),
                             LauncherModeMenuLayer::cardWidth - 2 * menuPadding, menuRowHeight);
            // Enter and Leave go to the row itself, so the card has to watch its rows to learn of
            // them.
            row->installEventFilter(this);
            rows.push_back(row);
        }
    }

    // The visible part of the card, in the card's own coordinates; the rest of the widget is
    // shadow room.
    static QRect surface() { return {menuShadowRoom, menuShadowRoom, LauncherModeMenuLayer::cardWidth, menuCardHeight()}; }

    int active() const
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->isActive())
                return int(i);
        }
        return -1;
    }

    // At most one row is active after this. An index that matches no row, such as -1, clears the
    // highlight.
    void setActive(int index)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i]->setActive(int(i) == index);
    }

    std::vector<LauncherModeMenuRow*> rows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The pointer marks the row it is over.
        const auto found = std::find(rows.begin(), rows.end(), watched);
        // Leave clears the mark only if that row still has it, so it cannot wipe one that has
        // since moved to another row. The event is passed on either way, and the row still handles
        // it.
        if (found != rows.end() && event->type() == QEvent::Enter)
            setActive(int(found - rows.begin()));
        else if (found != rows.end() && event->type() == QEvent::Leave && (*found)->isActive())
            setActive(-1);
        return QWidget::eventFilter(watched, event);
    }

    // A press left unaccepted goes on to the layer, whose own handler closes the menu.
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on the card's own padding stays on it; one on its shadow is beside it.
        event->setAccepted(surface().contains(event->position().toPoint()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(surface());
        // A soft shadow 3 below, spread over 8.
        for (int ring = 8; ring >= 1; --ring) {
            // The rings are filled over one another, each with alpha 5, so the shadow builds up
            // from one layer at the outside to eight next to the card. Its lowest reach is 8 + 3 =
            // 11, within the 12 of room.
            QPainterPath ringShape;
            ringShape.addRoundedRect(area.translated(0, 3).adjusted(-ring, -ring, ring, ring), 12 + ring, 12 + ring);
            painter.fillPath(ringShape, QColor(0, 0, 0, 5));
        }
        QPainterPath shape;
        // Inset by half the 0.5 pen, so the border falls within the surface.
        shape.addRoundedRect(area.adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
        painter.fillPath(shape, Palette::panelBackground());
        painter.setPen(QPen(Palette::border(), 0.5));
        painter.drawPath(shape);
    }
};

LauncherModeMenuLayer::LauncherModeMenuLayer(LauncherController& launcher, LauncherMode current, LauncherModeView& view)
    : QWidget(&view), launcher_(launcher), current_(current), view_(view), card_(new LauncherModeMenuCard(current, this))
{
    setObjectName(QStringLiteral("launcher-mode-menu-layer"));
    setFocusPolicy(Qt::NoFocus);
    // cardCorner is where the visible surface begins, so the widget itself sits 12 further up and
    // left.
    card_->move(cardCorner - QPoint(menuShadowRoom, menuShadowRoom));
    for (LauncherModeMenuRow* row : card_->rows)
        connect(row, &QAbstractButton::clicked, this, [this, row] { select(row->mode()); });
    // The layer is in no layout, so it watches the view to follow its size.
    view.installEventFilter(this);
    hide();
}

qreal LauncherModeMenuLayer::scaleAt(qreal progress) const
{
    return closedScale + (1 - closedScale) * progress;
}

void LauncherModeMenuLayer::toggle()
{
    if (open_)
        close();
    else
        open();
}

void LauncherModeMenuLayer::open()
{
    if (open_)
        return;
    open_ = true;
    // A picture still fading from the last close would show beside the new card. With none left,
    // this deletes null, which does nothing.
    delete leaving_.data();
    card_->setActive(-1);
    // Covers the view as it is now and comes above siblings that were added since the layer was
    // made.
    setGeometry(view_.rect());
    raise();
    show();
    progress_ = 0;
    // The effect grows about the surface's corner, not the widget's, so the corner stays in place
    // while the shadow scales with it. The card owns the effect once it is set.
    auto* growth = new LauncherModeMenuGrowth(QPointF(menuShadowRoom, menuShadowRoom), card_);
    card_->setGraphicsEffect(growth);
    // open_ is already true, so a listener that asks neededHeight() gets the open height and can
    // make room before the entrance runs.
    emit openChanged(true);
    LauncherMotion::run(*this, menuMotion, LauncherMotion::chosen(LauncherMotion::switchSpring()),
                        [this, growth](qreal progress) {
                            progress_ = progress;
                            // Taking the effect off also deletes it. Later steps therefore compare
                            // the card's current effect with growth before using that pointer,
                            // which may be stale by then.
                            if (progress >= 1)
                                card_->setGraphicsEffect(nullptr);
                            else if (card_->graphicsEffect() == growth)
                                growth->setProgress(progress);
                        });
}

void LauncherModeMenuLayer::close()
{
    if (!open_)
        return;
    // Read first, because closeAtOnce() sets progress_ back to 0. Closed at 0.6, the picture
    // starts at opacity 0.6 and at scaleAt(0.6), then shrinks to closedScale.
    const qreal from = progress_;
    // The card leaves as its picture, from wherever its entrance had come to.
    settle();
    const QPixmap picture = LauncherLeaving::pictureOf(*card_);
    closeAtOnce();
    // Its parent is the view, since a child of this hidden layer would not show. The layer lies at
    // the view's origin, so the card's position fits both. It is made after closeAtOnce(), which
    // deletes whatever leaving_ holds.
    leaving_ = new LauncherLeaving(picture, &view_);
    leaving_->setGeometry(QRect(card_->pos(), card_->size()));
    leaving_->shrinkToward(QPointF(menuShadowRoom, menuShadowRoom), scaleAt(from), closedScale);
    leaving_->show();
    leaving_->raise();
    leaving_->start(LauncherMotion::chosen(LauncherMotion::switchSpring()), std::clamp(from, 0.0, 1.0));
    // Typing goes on in the view's field once the menu has gone.
    view_.focusField();
}

// Without an animation the step is run at once, which ends an entrance midway and leaves the card
// at full size.
void LauncherModeMenuLayer::settle()
{
    LauncherMotion::run(*this, menuMotion, nullptr, [this](qreal) { card_->setGraphicsEffect(nullptr); });
}

// May be called in any state: openChanged(false) is sent just when the menu was open. It is sent
// last, when neededHeight() is already 0.
void LauncherModeMenuLayer::closeAtOnce()
{
    settle();
    delete leaving_.data();
    const bool wasOpen = std::exchange(open_, false);
    progress_ = 0;
    hide();
    if (wasOpen)
        emit openChanged(false);
}

void LauncherModeMenuLayer::select(LauncherMode mode)
{
    // Choosing the current mode does no more than close the menu. For another mode, the queued
    // call captures the launcher and not this layer, which may be deleted by the time it runs.
    close();
    // Queued: the new mode replaces the view that holds this menu.
    if (mode != current_)
        QMetaObject::invokeMethod(&launcher_, [&launcher = launcher_, mode] { launcher.present(mode); }, Qt::QueuedConnection);
}

// The surface without its shadow, in the view's coordinates, scaled from a top-left corner that
// stays put. The result is empty when neither the card nor its picture is shown.
QRectF LauncherModeMenuLayer::shownCard() const
{
    const QRectF surface(QPointF(cardCorner), QSizeF(cardWidth, menuCardHeight()));
    qreal scale = 0;
    if (leaving_)
        scale = leaving_->scale();
    else if (open_)
        scale = card_->graphicsEffect() ? scaleAt(progress_) : 1;
    if (scale <= 0)
        return {};
    return QRectF(surface.topLeft(), surface.size() * scale);
}

qreal LauncherModeMenuLayer::shownOpacity() const
{
    if (leaving_)
        return leaving_->opacity();
    if (!open_)
        return 0;
    // An effect on the card means the entrance is still running; without one the card is fully
    // shown.
    return card_->graphicsEffect() ? std::clamp(progress_, 0.0, 1.0) : 1;
}

int LauncherModeMenuLayer::neededHeight() const
{
    // Reaches to the end of the shadow room below the card: cardCorner.y() + 106 + 12.
    return open_ ? cardCorner.y() + menuCardHeight() + menuShadowRoom : 0;
}

int LauncherModeMenuLayer::activeRow() const
{
    return card_->active();
}

bool LauncherModeMenuLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && event->type() == QEvent::Resize)
        setGeometry(view_.rect());
    return QWidget::eventFilter(watched, event);
}

// Presses on the card's surface do not arrive here, as the card or a row accepts them.
void LauncherModeMenuLayer::mousePressEvent(QMouseEvent* event)
{
    // Anywhere over the view beside the card, the button included, closes the menu and goes no further.
    event->accept();
    close();
}

void LauncherModeMenuLayer::wheelEvent(QWheelEvent* event)
{
    // Accepting the event keeps it from the view, so nothing behind the open menu scrolls.
    event->accept();
}

} // namespace keldra
