/*
 * Builds ready-styled labels, buttons, notices, busy bars and margin holders as free functions
 * that keep no state of their own. Both public button builders go through accentButton, which sets
 * the look and ties a click to the caller's callback, and noticeRow is in turn put together from
 * text and textButton. Palette colours and pixmaps are read once, while a widget is built, so a
 * widget made here keeps them until its caller builds a new one.
 */
#include "email/views/EmailDetailParts.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra::EmailDetailParts {

namespace {

// Written as #AARRGGBB, alpha first, so a translucent palette colour keeps its alpha in a style
// sheet; opaque red gives #ffff0000.
QString cssColour(const QColor& colour)
{
    return colour.name(QColor::HexArgb);
}

} // namespace

QLabel* text(const QString& content, const QFont& font, const QColor& colour, QWidget* parent, bool selectable)
{
    QLabel* label = Labels::plainText(QString(), font, parent);
    label->setText(content);
    label->setWordWrap(true);
    Labels::setTextColor(*label, colour);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

namespace {

// The action must hold a callable, since a click on an empty std::function throws.
QPushButton* accentButton(const QString& title, const QFont& font, int verticalPadding, int leadingPadding,
                          std::function<void()> action, QWidget* parent)
{
    auto* button = new QPushButton(Labels::menuText(title), parent);
    // Assistive tools get the title as passed in, not the form that menuText returns for display.
    button->setAccessibleName(title);
    button->setFlat(true);
    // Pressed only: inside a sheet's dialog it would otherwise take a Return.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    // The first arg call fills %1 and %2 together; the next two fill %3, in both its places, and
    // then %4. For actionRow this gives a padding of 4px 0 4px 30px.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: %3px 0 %3px %4px; text-align: left; }"
                                         " QPushButton:disabled { color: %2; }")
                              .arg(cssColour(Palette::accent()), cssColour(Palette::faintInk()))
                              .arg(verticalPadding)
                              .arg(leadingPadding));
    // The button is also the context object, so the connection and the action stored in it go when
    // the button does.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

} // namespace

QPushButton* actionRow(const QString& symbol, const QString& title, std::function<void()> action, QWidget* parent)
{
    // The symbol stands centred in a frame of its own width before the title, 8 points apart.
    constexpr int symbolFrame = 22;
    constexpr int spacing = 8;
    // The title is the button's own text, pushed right by 22 + 8 = 30 pixels to leave room for the
    // symbol, which is a separate label laid over the button.
    QPushButton* button = accentButton(title, Fonts::system(15, QFont::Medium), 4, symbolFrame + spacing, std::move(action), parent);
    button->setObjectName(QStringLiteral("emailActionRow"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(button);
    mark->setObjectName(QStringLiteral("emailActionSymbol"));
    mark->setFixedWidth(symbolFrame);
    mark->setAlignment(Qt::AlignCenter);
    mark->setPixmap(Symbols::pixmap(symbol, 16, Palette::accent(), button->devicePixelRatioF()));
    // Mouse events pass through the mark to the button beneath, so the symbol belongs to the same
    // click target as the title.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return button;
}

QPushButton* textButton(const QString& title, const QFont& font, std::function<void()> action, QWidget* parent)
{
    QPushButton* button = accentButton(title, font, 0, 0, std::move(action), parent);
    button->setObjectName(QStringLiteral("emailTextButton"));
    return button;
}

QWidget* noticeRow(const QString& symbol, const QString& content, const QString& buttonTitle,
                   std::function<void()> action, QWidget* parent)
{
    auto* notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("emailNotice"));
    notice->setAttribute(Qt::WA_StyledBackground);
    // The rule selects by object name, so the fill and rounded corners stay on the notice and are
    // not taken up by its child widgets.
    notice->setStyleSheet(QStringLiteral("#emailNotice { background: %1; border-radius: 10px; }")
                              .arg(cssColour(Palette::mutedSurface())));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* icon = new QLabel(notice);
    icon->setPixmap(Symbols::pixmap(symbol, 14, Palette::accent(), notice->devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(text(content, Fonts::system(12), Palette::labelGrey(), notice));
    // With an empty title no button is made and the action is dropped unused.
    if (!buttonTitle.isEmpty())
        column->addWidget(textButton(buttonTitle, Fonts::system(12, QFont::DemiBold), std::move(action), notice), 0, Qt::AlignLeft);
    // The stretch gives the column all the width the icon leaves, and the text wraps inside it.
    row->addLayout(column, 1);
    return notice;
}

QWidget* progress(const QString& accessibleName, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A minimum and maximum that are both 0 put QProgressBar into its busy state, with no
    // percentage to report.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    bar->setAccessibleName(accessibleName);
    return bar;
}

QWidget* padded(QWidget* content, int left, int top, int right, int bottom)
{
    // The holder starts without a parent, so the caller must place it or delete it. Adding the
    // content to the layout makes it the holder's child, and it is then destroyed with the holder.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(content);
    return holder;
}

} // namespace keldra::EmailDetailParts
