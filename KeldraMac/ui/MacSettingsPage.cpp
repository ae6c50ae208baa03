/*
 * Builds a settings page from a fixed title bar, a painted divider and a scroll area around the
 * content. fillWithCard() wraps a single card and installs such a page in a pane. The divider has
 * no widget: the layout leaves a gap for it and paintEvent() works out the same position from the
 * title's geometry, so the two must change together.
 */
#include "ui/MacSettingsPage.h"

#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/SystemColors.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int columnWidth = 520;
constexpr int inset = 16;
// Room on the trailing side of the title for the panel's close button.
constexpr int closeButtonRoom = 56;

QWidget* scrollingColumn(QWidget* content)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(holder);
    column->setObjectName(QStringLiteral("settings.page.column"));
    // The limit includes both margins: 520 + 32 = 552, which leaves the content at most 520.
    column->setMaximumWidth(columnWidth + 2 * inset);
    auto* items = new QVBoxLayout(column);
    items->setContentsMargins(inset, inset, inset, inset);
    items->setSpacing(16);
    if (content)
        items->addWidget(content);
    items->addStretch(1);
    row->addWidget(column, 1);
    // Takes the width the column cannot use once it reaches its maximum, so the column stays at
    // the leading edge.
    row->addStretch(0);
    return holder;
}

} // namespace

MacSettingsPage::MacSettingsPage(QString title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , content_(content)
    , titleLabel_(new QLabel(this))
{
    titleLabel_->setObjectName(QStringLiteral("settings.page.title"));
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setText(title_);
    titleLabel_->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 20));
    accessibility::markHeading(titleLabel_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings.page.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the column follow the viewport's width; with the horizontal bar off, a wider column
    // could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(scrollingColumn(content_));
    // Must come after setWidget(), which turns the background fill on.
    scroll->widget()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(inset, inset, closeButtonRoom, inset);
    titleBar->addWidget(titleLabel_, 1);
    layout->addLayout(titleBar);
    layout->addSpacing(1); // the divider, painted
    layout->addWidget(scroll, 1);

    restyle();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacSettingsPage::restyle);
}

// The pane must not have a layout yet, and it owns the page returned. The page's content() is the
// wrapper made here, not the card.
MacSettingsPage* MacSettingsPage::fillWithCard(QWidget& pane, QString title, QWidget* card)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(card);
    column->addStretch();
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new MacSettingsPage(std::move(title), content, &pane);
    layout->addWidget(page);
    return page;
}

void MacSettingsPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // QRect::bottom() is the last row inside, hence the + 1: a title at y = 16 with height 24
    // gives 39 + 1 + 16 = 56, just below the title bar.
    const int dividerTop = titleLabel_->geometry().bottom() + 1 + inset;
    painter.fillRect(QRect(0, dividerTop, width(), 1), SystemColors::separator().current());
}

void MacSettingsPage::restyle()
{
    // The label keeps the colour it was given, so it is set again; the divider's is read while
    // painting.
    Labels::setTextColor(*titleLabel_, Palette::ink());
    update();
}

} // namespace keldra
