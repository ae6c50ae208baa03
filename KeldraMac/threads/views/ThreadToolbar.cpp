/*
 * Builds the toolbar as one row of controls from a plain set of fields and hands clicks to the
 * functions the owner supplied. Nothing is patched in place: new fields and a change of appearance
 * both lead to a full rebuild, which drops the old controls and lays out new ones from left to
 * right. A click changes nothing here by itself, so a star or sidebar button looks different only
 * once the owner passes new fields. The thumbs alone come and go with the width, which is settled
 * again after each rebuild and each resize.
 */
#include "threads/views/ThreadToolbar.h"

#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/FavoriteStarButton.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/MacMenuItemLabel.h"
#include "ui/MacWorkspaceSubmenu.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace keldra {

namespace {

constexpr int iconSide = 28;
constexpr int iconPoints = 13;
constexpr qreal disabledIconOpacity = 0.35;
constexpr qreal disabledMenuOpacity = 0.40;


// The symbol in its colour, and at the given opacity while disabled.
QIcon toolbarIcon(const QString& symbol, int points, const QColor& color, qreal disabledOpacity)
{
    QIcon icon;
    // One pixmap for each mode: with only the normal one, Qt would make its own greyed version for
    // disabled buttons and the chosen opacity would be lost.
    for (const auto& [mode, tint] : {std::pair{QIcon::Normal, color}, std::pair{QIcon::Disabled, Color::withOpacity(color, disabledOpacity)}})
        icon.addPixmap(Symbols::pixmap(symbol, points, tint, 2.0), mode);
    return icon;
}

QFrame* toolbarDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(18);
    // Coloured through the palette: a style sheet would cost each rebuild a parse and a polish.
    Labels::setTextColor(*line, Palette::separator());
    return line;
}

QPushButton* toolbarLabelledButton(const char* objectName, const QString& title, const QString& symbol, bool prominent,
                            QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    const QColor ink = prominent ? QColor(Qt::white) : Palette::primaryText();
    button->setIcon(toolbarIcon(symbol, iconPoints, ink, disabledIconOpacity));
    button->setFont(Fonts::system(13));
    button->setCursor(Qt::PointingHandCursor);
    // Fixed keeps the button at its full size hint, so the layout's minimum width counts whole
    // labels. fitThumbs relies on that when it measures the row.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the prominent button needs a style sheet. Its disabled background is written as HexArgb
    // because a plain name() would drop the alpha.
    if (prominent)
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                             " padding: 4px 10px; } QPushButton:disabled { background: %2; }")
                                  .arg(Palette::accent().name(), Color::withOpacity(Palette::accent(), 0.4).name(QColor::HexArgb)));
    return button;
}

QToolButton* toolbarIconButton(const char* objectName, const QString& symbol, const QColor& tint, const QString& help,
                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoRaise(true);
    button->setFixedSize(iconSide, iconSide);
    button->setIconSize(QSize(iconPoints, iconPoints));
    button->setIcon(toolbarIcon(symbol, iconPoints, tint, disabledIconOpacity));
    // The button shows no text, so the same words serve as the tool tip and as the name a screen
    // reader speaks.
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Wraps a callback as a click handler that takes no parameters, so the button's checked flag is
// dropped. The callback and its arguments are held by copy: a callback may call setFields, which
// replaces fields_, while the handler is still running. An empty callback makes the click do
// nothing.
template <class Callback, class... Args>
auto calledWith(const Callback& callback, Args... args)
{
    return [callback, args...] {
        if (callback)
            callback(args...);
    };
}

} // namespace

ThreadToolbar::ThreadToolbar(Fields fields, Actions actions, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("thread-toolbar"));
    setFixedHeight(height);
    setAutoFillBackground(true);
    // Colours are baked into the icons and the style sheet when the controls are made, so a change
    // of appearance needs new controls, not just a repaint.
    connect(&Appearance::shared(), &Appearance::changed, this, &ThreadToolbar::rebuild);
    rebuild();
}

void ThreadToolbar::setFields(Fields fields)
{
    fields_ = std::move(fields);
    rebuild();
}

// Without a model the defaults stand: no placement and no reply, which disables compose, the
// moves, the star and the "more" menu. The caller adds the screen's own fields to the result
// before passing it on, or they fall back to their defaults.
ThreadToolbar::Fields ThreadToolbar::fieldsOf(const ThreadDetailViewModel* model)
{
    Fields fields;
    if (!model)
        return fields;
    fields.hasResponse = model->lastResponse().has_value();
    fields.placement = model->placement();
    fields.isFavorite = model->shell().isFavorite;
    return fields;
}

void ThreadToolbar::rebuild()
{
    // The old controls may hold the button whose callback asked for this redraw: let it finish first.
    for (QWidget* old : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        discardWidget(old);
    QPalette background = palette();
    background.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(background);
    // A widget takes no second layout while it has one, so the old row must go before the new one
    // is made. On the first call row_ is null and the delete does nothing.
    delete row_;
    row_ = new QHBoxLayout(this);
    // The screen's toolbar row pads the controls.
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    // Keeps the layout from imposing its own minimum, which would include visible thumbs;
    // minimumSizeHint gives the smaller one.
    row_->setSizeConstraint(QLayout::SetNoConstraint);
    // The old thumbs were discarded above. The pointer must not outlive them, since fitThumbs and
    // minimumSizeHint take null to mean that there are none.
    thumbs_ = nullptr;

    QPushButton* compose = toolbarLabelledButton("thread-compose", QStringLiteral("Compose"), QStringLiteral("square.and.pencil"),
                                          true, this);
    compose->setEnabled(fields_.hasResponse);
    connect(compose, &QPushButton::clicked, this, calledWith(actions_.compose));
    row_->addWidget(compose);
    row_->addWidget(toolbarDivider(this));
    addMoves();
    if (fields_.thumbs) {
        thumbs_ = new ThreadThumbsButtons(fields_.thumbs->direction, ThreadThumbsButtons::Style::toolbar,
                                          fields_.thumbs->onTap, this);
        thumbs_->setContentsMargins(4, 0, 0, 0);
        row_->addWidget(thumbs_);
    }
    row_->addStretch(1);
    addTrailingControls();
    // Runs last because it measures the whole row, trailing controls included.
    fitThumbs();
}

// Picks the moves by comparing an optional: an empty placement equals no value, so it yields
// Resolve, Archive and Do later. An archived Thread gets Resolve and Unarchive, a resolved one
// Unresolve, Archive and Do later. Unresolve and Unarchive both send ThreadMove::dismissed, while
// Archive has a callback of its own.
void ThreadToolbar::addMoves()
{
    const std::optional<Placement> placement = fields_.placement;
    const auto add = [this](const char* objectName, const char* title, const char* symbol, auto action) {
        QPushButton* button = toolbarLabelledButton(objectName, QString::fromLatin1(title), QString::fromLatin1(symbol), false, this);
        button->setEnabled(fields_.hasResponse);
        connect(button, &QPushButton::clicked, this, action);
        row_->addWidget(button);
    };
    if (placement == Placement::resolved)
        add("thread-unresolve", "Unresolve", "arrow.uturn.backward", calledWith(actions_.move, ThreadMove::dismissed));
    else
        add("thread-resolve", "Resolve", "checkmark.circle", calledWith(actions_.move, ThreadMove::resolved));
    if (placement == Placement::archived)
        add("thread-unarchive", "Unarchive", "tray.and.arrow.up", calledWith(actions_.move, ThreadMove::dismissed));
    else
        add("thread-archive", "Archive", "archivebox", calledWith(actions_.archive));
    if (placement != Placement::action && placement != Placement::archived)
        add("thread-later", "Do later", "clock", calledWith(actions_.move, ThreadMove::later));
}

void ThreadToolbar::addTrailingControls()
{
    const struct {
        const char* objectName;
        const char* symbol;
        const char* help;
        // A reference into fields_, good only while this method runs; calledWith copies the id for
        // the click.
        const std::optional<QString>& id;
    } steps[] = {
        {"thread-previous", "chevron.up", "Previous Thread", fields_.neighbours.previous},
        {"thread-next", "chevron.down", "Next Thread", fields_.neighbours.next},
    };
    for (const auto& step : steps) {
        QToolButton* button = toolbarIconButton(step.objectName, QString::fromLatin1(step.symbol), Palette::mutedInk(),
                                         QString::fromLatin1(step.help), this);
        // At either end of the list there is no id on that side, and the button stays in place but
        // disabled.
        button->setEnabled(step.id.has_value());
        connect(button, &QToolButton::clicked, this, calledWith(actions_.openNeighbour, step.id));
        row_->addWidget(button);
    }
    row_->addWidget(toolbarDivider(this));

    const bool favorite = fields_.isFavorite;
    QToolButton* star = toolbarIconButton("thread-favorite", favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
                                   favorite ? FavoriteStarButton::symbolColor(true) : Palette::mutedInk(),
                                   favorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"), this);
    star->setEnabled(fields_.hasResponse);
    connect(star, &QToolButton::clicked, this, calledWith(actions_.toggleFavorite));
    row_->addWidget(star);

    const bool open = fields_.sidebarOpen;
    QToolButton* sidebar = toolbarIconButton("thread-sidebar", QStringLiteral("sidebar.right"),
                                      open ? Palette::accent() : Palette::mutedInk(),
                                      open ? QStringLiteral("Hide sidebar") : QStringLiteral("Show sidebar"), this);
    // Unlike the star and the "more" menu, this button does not wait for a reply.
    connect(sidebar, &QToolButton::clicked, this, calledWith(actions_.toggleSidebar));
    row_->addWidget(sidebar);
    row_->addWidget(makeMoreMenu());
}

QWidget* ThreadToolbar::makeMoreMenu()
{
    auto* more = new QToolButton(this);
    more->setObjectName(QStringLiteral("thread-more"));
    more->setAccessibleName(QStringLiteral("More"));
    more->setAutoRaise(true);
    more->setFixedSize(iconSide, iconSide);
    more->setIconSize(QSize(14, 14));
    more->setIcon(toolbarIcon(QStringLiteral("ellipsis"), 14, Palette::mutedInk(), disabledMenuOpacity));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    more->setEnabled(fields_.hasResponse);

    // setMenu does not take ownership, so the button is made the menu's parent and the menu goes
    // when a rebuild discards the button.
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("thread-more-menu"));
    connect(MacMenuItemLabel{"Copy Link", "link"}.addTo(*menu), &QAction::triggered, more, calledWith(actions_.copyLink));
    MacWorkspaceSubmenu{fields_.workspaces, fields_.currentWorkspaceId,
                        [select = actions_.selectWorkspace](std::optional<QString> workspace) {
                            if (select)
                                select(std::move(workspace));
                        }}
        .addTo(*menu);
    more->setMenu(menu);
    return more;
}

// Takes the thumbs and the one gap they add off the layout's minimum. With a row minimum of 566,
// thumbs of 60 and spacing of 6, the result is 500. If the thumbs counted, a parent layout would
// hold the row at 566 and they would never have to give way. Hidden thumbs are already left out by
// the layout, so they are not taken off twice.
QSize ThreadToolbar::minimumSizeHint() const
{
    QSize least = row_->minimumSize();
    if (thumbs_ && !thumbs_->isHidden())
        least.rwidth() -= thumbs_->minimumSizeHint().width() + row_->spacing();
    return least;
}

void ThreadToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitThumbs();
}

// The thumbs give way when the row is too narrow for them, rather than squeezing the buttons.
void ThreadToolbar::fitThumbs()
{
    if (!thumbs_)
        return;
    // Hidden first so that the layout measures the row without them, and invalidated so that it
    // does not answer from a cached size.
    thumbs_->hide();
    row_->invalidate();
    const int without = row_->minimumSize().width();
    const int needed = without + thumbs_->sizeHint().width() + row_->spacing();
    // With 500 for the other controls, 60 for the thumbs and 6 for the gap, they show from a width
    // of 566 and are hidden at 565.
    thumbs_->setVisible(width() >= needed);
}

} // namespace keldra
