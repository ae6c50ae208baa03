/*
 * Shows one conversation as a scrolling column and keeps it in step with its chat: refresh() takes
 * the newest window of sections, reuses the widgets of ids already on screen, builds the rest and
 * puts them in order. Signals of the chat and the tab lead to refresh(), refreshError() or
 * scrollToBottom(). entries_ finds a section's widgets by id while order_ holds their sequence,
 * and both are replaced together. followsBottom_ ties the scroll bar to the end while the content
 * grows. The child widgets have to exist before the first refresh, so the constructor runs it near
 * its end.
 */
#include "chat/views/MacChatMessageList.h"

#include "chat/ChatTabState.h"
#include "chat/ChatViewModel.h"
#include "chat/views/MacAssetCard.h"
#include "chat/views/MacChatMessageRow.h"
#include "chat/views/MacDateDivider.h"
#include "chat/views/MacRenderedSection.h"
#include "chat/views/MacSkeletonMessages.h"
#include "ui/Appearance.h"
#include "ui/CachedDropShadow.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/KeptPixmap.h"
#include "ui/LayoutItems.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace keldra {

namespace {

constexpr int rowFadeMs = 200;
constexpr int scrollToBottomMs = 250;
// Within this distance of the end the list counts as at the bottom and keeps to it as it grows.
constexpr int bottomSlack = 4;

// The colour is a function and not a value, so a palette colour is read when the face is painted
// and can differ after an appearance change.
struct SuggestionTile {
    QColor (*colour)();
    const char* symbol;
    const char* title;
    const char* subtitle;
};

QColor importTileColour()
{
    return QColor(217, 119, 6);
}

QColor connectTileColour()
{
    return QColor(45, 106, 79);
}

constexpr SuggestionTile suggestionTiles[] = {
    {&Palette::accent, "bolt.fill", "Quick capture", "Voice note or jot something down"},
    {&importTileColour, "doc.fill", "Import file", "Upload documents or PDFs"},
    {&connectTileColour, "app.connected.to.app.below.fill", "Connect app", "Link your favorite services"},
};

// One suggestion of the empty state: a tinted symbol square over a serif title and a short line,
// on a card with a faint shadow. It carries no action.
class ChatSuggestionTile : public QAbstractButton {
public:
    // The button's text and accessible description double as the drawn strings: paintFace() and
    // the pixmap key read them back, so both have to be set here.
    ChatSuggestionTile(const SuggestionTile& tile, QWidget* parent)
        : QAbstractButton(parent)
        , tile_(tile)
    {
        setObjectName(QStringLiteral("chat-suggestion-tile"));
        setText(tr(tile.title));
        setAccessibleName(text());
        setAccessibleDescription(tr(tile.subtitle));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        new CachedDropShadow({.kind = QStringLiteral("chat-suggestion-tile"),
                              .blurRadius = 8,
                              .offset = QPointF(0, 2),
                              .colour = QColor::fromRgbF(20 / 255.0, 10 / 255.0, 0, 0.04),
                              .outline = [](QPainter& painter, const QRectF& rect) {
                                  // The path lies half a pixel inside the rect; stroking it with a
                                  // 1-pixel pen as well as filling it brings the shadow's shape
                                  // out to the card's full edge.
                                  painter.setRenderHint(QPainter::Antialiasing);
                                  const QPainterPath card = cardPath(rect);
                                  painter.fillPath(card, Qt::black);
                                  painter.setPen(QPen(Qt::black, 1));
                                  painter.drawPath(card);
                              }},
                             this);
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    // The height adds up what paintFace() draws from top to bottom, with room for two subtitle
    // lines. With a title line of 18 and subtitle lines of 14 it is 16 + 36 + 8 + 18 + 8 + 28 + 16
    // = 130. The vertical policy is Fixed, so this is also the height the tile gets.
    QSize sizeHint() const override
    {
        return {160, tilePadding + tileSquare + tileGap + QFontMetrics(titleFont()).height() + tileGap
                         + 2 * QFontMetrics(subtitleFont()).height() + tilePadding};
    }

protected:
    // Every chat's empty state shows the same three tiles: their faces are painted once per size and
    // appearance and kept.
    void paintEvent(QPaintEvent*) override
    {
        // The key holds what changes the face besides size and pixel ratio, which are passed
        // separately. Anything new that paintFace() depends on has to go into it, or an outdated
        // picture would be drawn.
        const QString key = QStringLiteral("chat-suggestion-tile:") + text() + u':'
            + QString::number(int(Appearance::shared().isDark()));
        QPainter(this).drawPixmap(0, 0, keptPixmap(key, size(), devicePixelRatioF(), [this](QPainter& painter) {
            paintFace(painter);
        }));
    }

private:
    void paintFace(QPainter& painter) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        RoundedRectPixmap{.size = QSizeF(size()),
                          .radius = cardRadius,
                          .fill = Palette::panelBackground(),
                          .outline = Palette::border(),
                          .fillsToEdge = false}
            .draw(painter);

        const QColor colour = tile_.colour();
        QColor wash = colour;
        wash.setAlphaF(0.1);
        const QRect square(tilePadding, tilePadding, tileSquare, tileSquare);
        QPainterPath squarePath;
        squarePath.addRoundedRect(square, 10, 10);
        painter.fillPath(squarePath, wash);
        const QPixmap symbol =
            Symbols::pixmap(QString::fromLatin1(tile_.symbol), 16, colour, devicePixelRatioF());
        const QSize symbolSize = symbol.deviceIndependentSize().toSize();
        // QRect::center() rounds down for an even side, hence the + 1. The square spans 16 to 51,
        // so its centre is 33; a symbol 16 wide starts at 33 - 8 + 1 = 26, leaving 10 on either
        // side.
        painter.drawPixmap(square.center().x() - symbolSize.width() / 2 + 1,
                           square.center().y() - symbolSize.height() / 2 + 1, symbol);

        const int width = this->width() - 2 * tilePadding;
        // QRect::bottom() is the last row inside the rect, so + 1 steps past it: 51 + 1 + 8 puts
        // the title at 60.
        int y = square.bottom() + 1 + tileGap;
        const int titleHeight = QFontMetrics(titleFont()).height();
        painter.setFont(titleFont());
        painter.setPen(Palette::primaryText());
        // The title has one line and is cut with an ellipsis, while the subtitle below wraps
        // within the two lines that sizeHint() reserves.
        painter.drawText(QRect(tilePadding, y, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(titleFont()).elidedText(text(), Qt::ElideRight, width));
        y += titleHeight + tileGap;
        painter.setFont(subtitleFont());
        painter.setPen(Palette::mutedInk());
        painter.drawText(QRect(tilePadding, y, width, 2 * QFontMetrics(subtitleFont()).height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, accessibleDescription());
    }

    static constexpr qreal cardRadius = 16;

    // The inset of half a pixel centres a 1-pixel outline on whole pixels, so it stays within the
    // rect and is not blurred over two rows.
    static QPainterPath cardPath(const QRectF& rect)
    {
        QPainterPath card;
        card.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
        return card;
    }

    static constexpr int tilePadding = 16;
    static constexpr int tileSquare = 36;
    static constexpr int tileGap = 8;

    static QFont titleFont() { return Fonts::named(QStringLiteral("Charter-Bold"), 14); }
    static QFont subtitleFont() { return Fonts::system(11); }

    SuggestionTile tile_;
};

// A label in a palette colour that follows the appearance.
QLabel* listLabel(const QString& name, const QString& text, const QFont& font, PaletteWidgets::Role colour,
                  QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(name, font, colour, parent);
    label->setText(text);
    return label;
}

// A rounded fill of red at 8 %, behind the error row.
class ErrorBannerFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Palette::red();
        fill.setAlphaF(0.08);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, fill);
    }
};

} // namespace

// The column of a conversation's dividers and rows, each as wide as the column, a fixed gap apart.
// A box layout asks every row again for its least height at each pass, which for a row of text
// means laying the text out anew; this column asks only for a row's height at the column's width,
// which the row's item keeps until the row itself changes. A new section is then measured alone.
class ChatSectionColumn : public QLayout {
public:
    // The margins have to stay zero: heightForWidth(), measure() and setGeometry() work on the
    // full rect and do not take margins into account.
    ChatSectionColumn(QWidget* parent, int spacing)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(spacing);
    }

    // Only the layout items belong to the layout. The widgets are children of the parent widget
    // and are deleted with it.
    ~ChatSectionColumn() override
    {
        for (QLayoutItem* item : items_)
            delete item;
    }

    // Takes any index: a negative one means the front and one past the end means the back.
    // QWidgetItemV2 is the item that remembers measured heights by width, which the column counts
    // on to avoid laying text out again.
    void insertWidget(int index, QWidget* widget)
    {
        addChildWidget(widget);
        items_.insert(items_.begin() + std::clamp<qsizetype>(index, 0, qsizetype(items_.size())), new QWidgetItemV2(widget));
        invalidate();
    }

    void addItem(QLayoutItem* item) override
    {
        items_.push_back(item);
        invalidate();
    }

    int count() const override { return int(items_.size()); }

    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
    }

    // The caller owns the returned item and deletes it; its widget stays alive and remains a child
    // of the parent.
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem* item = items_[std::size_t(index)];
        items_.erase(items_.begin() + index);
        invalidate();
        return item;
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }

    // Hidden widgets make their item empty and add neither height nor gap. Shown items of 40, 60
    // and 20 with a spacing of 10 give 120 + 2 * 10 = 140; with nothing shown the result is 0, as
    // the number of gaps is kept from going negative.
    int heightForWidth(int width) const override
    {
        int height = 0;
        int shown = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            height += itemHeight(item, width);
            ++shown;
        }
        return height + std::max(shown - 1, 0) * spacing();
    }

    QSize sizeHint() const override { return measure(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return measure(&QLayoutItem::minimumSize); }

    // Skips the same items and uses the same itemHeight() as heightForWidth(), so the last row
    // ends where the announced height does. A change to one needs the same change in the other.
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        int y = rect.top();
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const int height = itemHeight(item, rect.width());
            // An item whose place did not change is left alone.
            item->setGeometry(QRect(rect.left(), y, rect.width(), height));
            y += height + spacing();
        }
    }

private:
    // An item without a height for its width gets its preferred height, held to its maximum and
    // then its minimum; the minimum wins if the two conflict.
    static int itemHeight(QLayoutItem* item, int width)
    {
        if (item->hasHeightForWidth())
            return item->heightForWidth(width);
        return std::max(item->minimumSize().height(), std::min(item->sizeHint().height(), item->maximumSize().height()));
    }

    // Serves both sizeHint() and minimumSize(), picked by the member pointer: the widest item sets
    // the width, and the heights and gaps add up.
    QSize measure(QSize (QLayoutItem::*size)() const) const
    {
        QSize total(0, 0);
        int shown = 0;
        for (QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const QSize one = (item->*size)();
            total = {std::max(total.width(), one.width()), total.height() + one.height()};
            ++shown;
        }
        return {total.width(), total.height() + std::max(shown - 1, 0) * spacing()};
    }

    std::vector<QLayoutItem*> items_;
};

MacChatMessageList::MacChatMessageList(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , chat_(inputs_.chat)
    , scrollArea_(new QScrollArea(this))
    , content_(new QWidget)
    , column_(new QVBoxLayout(content_))
{
    setObjectName(QStringLiteral("chat-message-list"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollArea_);
    scrollArea_->setObjectName(QStringLiteral("chat-message-scroll"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so rows wrap to it and no horizontal bar is needed.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->viewport()->setAutoFillBackground(false);
    content_->setObjectName(QStringLiteral("chat-message-column"));
    scrollArea_->setWidget(content_);
    // Set after setWidget, which turns it on: the screen's page background shows through the list.
    content_->setAutoFillBackground(false);

    column_->setContentsMargins(inputs_.margins);
    column_->setSpacing(inputs_.spacing);

    // A caller's own empty state replaces the built-in one. Either way it is a child of content_,
    // and refresh() shows or hides it.
    emptyState_ = inputs_.emptyState ? inputs_.emptyState(content_) : makeEmptyState();
    column_->addWidget(emptyState_);

    auto* older = new QPushButton(tr("Load older messages"), content_);
    older->setObjectName(QStringLiteral("chat-load-older"));
    older->setFlat(true);
    older->setCursor(Qt::PointingHandCursor);
    older->setFont(Fonts::system(12, QFont::Medium));
    older->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The style sheet holds the accent as fixed text, so it has to be built again whenever the
    // appearance changes.
    const auto paintOlder = [older] {
        older->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                                            "padding-top: 4px; }")
                                 .arg(Palette::accent().name(QColor::HexArgb)));
    };
    paintOlder();
    connect(&Appearance::shared(), &Appearance::changed, older, paintOlder);
    connect(older, &QPushButton::clicked, this, &MacChatMessageList::loadOlderSections);
    loadOlderButton_ = older;
    column_->addWidget(older);

    skeleton_ = new MacSkeletonMessages(content_);
    column_->addWidget(skeleton_);

    // Dividers and rows have a widget and layout of their own, so indexes in sectionsColumn_ count
    // only them and are not shifted by the empty state, the button or the skeleton.
    sectionsArea_ = new QWidget(content_);
    sectionsArea_->setObjectName(QStringLiteral("chat-sections"));
    sectionsColumn_ = new ChatSectionColumn(sectionsArea_, inputs_.spacing);
    column_->addWidget(sectionsArea_);

    codexSlot_ = new QWidget(content_);
    codexSlot_->setObjectName(QStringLiteral("chat-codex-slot"));
    auto* codexLayout = new QVBoxLayout(codexSlot_);
    codexLayout->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(codexSlot_);

    errorBanner_ = makeErrorBanner();
    column_->addWidget(errorBanner_);

    // Marks the end of the real content for scrollToBottom(). The stretch after it takes up spare
    // height when the conversation is shorter than the viewport, which keeps the rows at the top.
    bottomAnchor_ = new QWidget(content_);
    bottomAnchor_->setObjectName(inputs_.bottomAnchorId);
    bottomAnchor_->setFixedHeight(1);
    bottomAnchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column_->addWidget(bottomAnchor_);
    column_->addStretch(1);

    // Starts at the end and keeps to it while the content grows, unless the user scrolled up.
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    // When content grows, the range changes while the value stays, so the flag still tells where
    // the list was before. At value 500 of 500, growth to 620 finds the flag set and moves the bar
    // to 620. At value 495 the flag is off, because 495 is below 500 - 4, and the reader's place
    // is kept.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followsBottom_ = value >= bar->maximum() - bottomSlack; });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsBottom_)
            bar->setValue(maximum);
    });
    // Only the user's gestures trigger slider actions; setting the value does not.
    connect(bar, &QScrollBar::actionTriggered, this, &MacChatMessageList::userScrolled);

    if (chat_) {
        ChatViewModel* chat = chat_;
        connect(chat, &ChatViewModel::sectionsChanged, this, &MacChatMessageList::refresh);
        connect(chat, &ChatViewModel::isLoadingHistoryChanged, this, &MacChatMessageList::refresh);
        connect(chat, &ChatViewModel::errorChanged, this, &MacChatMessageList::refreshError);
        connect(chat, &ChatViewModel::scrollRevisionChanged, this, [this] { scrollToBottom(true); });
        connect(chat, &ChatViewModel::isStreamingChanged, this, [this] {
            // The signal comes for both directions; only the end of an answer scrolls here.
            if (chat_ && !chat_->isStreaming())
                scrollToBottom(true);
        });
    }
    if (inputs_.tab)
        connect(inputs_.tab, &ChatTabState::visibleSectionsCountChanged, this, &MacChatMessageList::refresh);
    refresh();
    refreshError();
    // Set after the first refresh, so that the rows built by it skip the fade in
    // refreshSections().
    built_ = true;
}

// Keeps the newest sections, which are at the end: of 50 sections and a count of 20, numbers 31 to
// 50 remain. A negative count is taken as 0 and gives an empty list; a count above the size gives
// them all.
std::vector<DisplaySection> MacChatMessageList::visibleSections(const std::vector<DisplaySection>& sections, int count)
{
    const std::size_t shown = static_cast<std::size_t>(std::max(count, 0));
    if (sections.size() <= shown)
        return sections;
    return {sections.end() - static_cast<std::ptrdiff_t>(shown), sections.end()};
}

// The counterpart of visibleSections(): 50 sections with a count of 20 leave 30 hidden, and 10
// sections leave 0 instead of -10.
int MacChatMessageList::hiddenSectionCount(std::size_t sectionCount, int count)
{
    return std::max(static_cast<int>(sectionCount) - count, 0);
}

// A conversation can have a settled id, a pending one, both or neither; the settled one comes
// first.
std::vector<QString> MacChatMessageList::codexSessionIDs(const ChatViewModel& chat)
{
    std::vector<QString> ids;
    if (chat.conversationId())
        ids.push_back(*chat.conversationId());
    if (chat.pendingConversationId())
        ids.push_back(*chat.pendingConversationId());
    return ids;
}

// A section source passed in the inputs takes precedence over the chat and is shown whole, without
// the window. Without a tab to hold the count, the window has its initial size.
std::vector<DisplaySection> MacChatMessageList::visibleSections() const
{
    if (inputs_.sections)
        return inputs_.sections();
    if (!chat_)
        return {};
    return visibleSections(chat_->sections(), inputs_.tab ? inputs_.tab->visibleSectionsCount()
                                                          : ChatTabState::initialVisibleSections);
}

// Has to choose the count the same way as visibleSections(), or the button for older messages
// would disagree with the rows. A source from the inputs is not windowed, so nothing is hidden
// then.
int MacChatMessageList::hiddenSectionCount() const
{
    if (!chat_ || inputs_.sections)
        return 0;
    return hiddenSectionCount(chat_->sections().size(), inputs_.tab ? inputs_.tab->visibleSectionsCount()
                                                                    : ChatTabState::initialVisibleSections);
}

std::vector<MacRenderedSection> MacChatMessageList::renderedSections() const
{
    return keldra::renderedSections(visibleSections());
}

// Only widens the tab's window by a page. The rows follow through the tab's
// visibleSectionsCountChanged signal, which is connected to refresh().
void MacChatMessageList::loadOlderSections()
{
    if (inputs_.tab)
        inputs_.tab->setVisibleSectionsCount(inputs_.tab->visibleSectionsCount() + inputs_.sectionPageSize);
}

void MacChatMessageList::scrollToBottom(bool animated)
{
    // Deferred one turn so that the new content is laid out first.
    QTimer::singleShot(0, this, [this, animated] {
        ++scrollsToBottom_;
        // Records what was asked for: it stays true even where reduced motion or a hidden list
        // turns the scroll into a jump below.
        lastScrollAnimated_ = animated;
        followsBottom_ = true;
        content_->adjustSize();
        QScrollBar* bar = scrollArea_->verticalScrollBar();
        const int anchorBottom = bottomAnchor_->geometry().bottom() + inputs_.margins.bottom();
        // Puts the anchor and the bottom margin at the viewport's lower edge: an anchor bottom of
        // 1180 with a margin of 20 and a viewport of 700 gives 500. For content shorter than the
        // viewport the result is negative and is clamped to the bar's minimum.
        const int target = std::clamp(anchorBottom - scrollArea_->viewport()->height(), bar->minimum(), bar->maximum());
        // Animations are children of the bar, so an earlier one is found here and stopped;
        // otherwise two would set the value in turn.
        for (auto* running : bar->findChildren<QPropertyAnimation*>())
            running->stop();
        if (!animated || MotionPreference::shared().reduceMotion() || !isVisible()) {
            bar->setValue(target);
            return;
        }
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(scrollToBottomMs);
        animation->setEasingCurve(Easing::easeOut());
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Measured from the bar itself and not taken from followsBottom_, which scrollToBottom() already
// sets before an animated scroll has arrived.
bool MacChatMessageList::isAtBottom() const
{
    const QScrollBar* bar = scrollArea_->verticalScrollBar();
    return bar->value() >= bar->maximum() - bottomSlack;
}

QString MacChatMessageList::errorText() const
{
    return errorLabel_ ? errorLabel_->text() : QString();
}

std::vector<QString> MacChatMessageList::shownSectionIds() const
{
    return order_;
}

// A section's row is either a message row or an asset card, held in the same field. The cast gives
// null for the other kind, so this and assetCard() never both return a widget for one id.
MacChatMessageRow* MacChatMessageList::messageRow(const QString& sectionId) const
{
    const auto found = entries_.find(sectionId);
    return found == entries_.end() ? nullptr : qobject_cast<MacChatMessageRow*>(found->second.row);
}

MacAssetCard* MacChatMessageList::assetCard(const QString& sectionId) const
{
    const auto found = entries_.find(sectionId);
    return found == entries_.end() ? nullptr : qobject_cast<MacAssetCard*>(found->second.row);
}

MacDateDivider* MacChatMessageList::dateDivider(const QString& sectionId) const
{
    const auto found = entries_.find(sectionId);
    return found == entries_.end() ? nullptr : found->second.divider;
}

QWidget* MacChatMessageList::makeEmptyState()
{
    auto* state = new QWidget(content_);
    state->setObjectName(QStringLiteral("chat-empty-state"));
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(0, 0, 0, 0);
    // A box layout puts no spacing after a spacer, so each fixed gap carries the 12 that follows it.
    constexpr int spacing = 12;
    column->setSpacing(spacing);
    column->addSpacing(60 + spacing);
    QLabel* symbol = PaletteWidgets::symbol(QStringLiteral("bubble.left.and.bubble.right"), 32, &Palette::accent, state);
    symbol->setObjectName(QStringLiteral("chat-empty-symbol"));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel* title = listLabel(QStringLiteral("chat-empty-title"), tr("Start a conversation"),
                              Fonts::named(QStringLiteral("Charter-Bold"), 20), &Palette::headingInk, state);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* subtitle = listLabel(QStringLiteral("chat-empty-subtitle"), tr("Ask anything or pick a suggestion below"),
                                 Fonts::named(QStringLiteral("Charter-Roman"), 14), &Palette::faintInk, state);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(20 + spacing);
    auto* tiles = new QHBoxLayout;
    tiles->setContentsMargins(16, 0, 16, 0);
    tiles->setSpacing(12);
    for (const SuggestionTile& tile : suggestionTiles)
        tiles->addWidget(new ChatSuggestionTile(tile, state));
    column->addLayout(tiles);
    column->addStretch(1);
    return state;
}

// Also creates errorLabel_, so it has to run before refreshError(). The label starts empty, and
// its text can be selected with the mouse for copying.
QWidget* MacChatMessageList::makeErrorBanner()
{
    auto* banner = new ErrorBannerFrame(content_);
    banner->setObjectName(QStringLiteral("chat-error-banner"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle.fill"), 13, &Palette::red, banner), 0,
                   Qt::AlignVCenter);
    errorLabel_ = listLabel(QStringLiteral("chat-error-text"), {}, Fonts::system(12), &Palette::secondaryLabel, banner);
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(errorLabel_, 1, Qt::AlignVCenter);
    return banner;
}

QWidget* MacChatMessageList::makeSectionView(const DisplaySection& section)
{
    if (const auto* card = section.as<DisplaySection::AssetCard>()) {
        // Stays empty when there is nothing to open. Otherwise it holds its own copies of the
        // handler and the id, so it does not depend on the section, which may be replaced while
        // the card lives.
        std::function<void()> open;
        // Only a card that names its document can open it.
        if (card->assetId && !card->assetId->isEmpty() && inputs_.openAsset)
            open = [openAsset = inputs_.openAsset, id = *card->assetId] { openAsset(id); };
        return new MacAssetCard(card->assetId, card->kind, card->goal, std::move(open), sectionsArea_);
    }
    return new MacChatMessageRow(section, sectionsArea_);
}

void MacChatMessageList::updateSectionView(Entry& entry, const DisplaySection& section)
{
    // An unchanged section costs only the comparison. This matters because refresh() runs over
    // every visible section each time the chat's sections change.
    if (entry.section == section)
        return;
    auto* row = qobject_cast<MacChatMessageRow*>(entry.row);
    entry.section = section;
    // Only a message row that still shows a message is updated in place. An asset card whose
    // content changed is rebuilt below, just like a section that changed kind.
    if (row && !section.as<DisplaySection::AssetCard>()) {
        row->setSection(section);
        return;
    }
    // A section that changed case gets a new widget in the old one's place.
    QWidget* replacement = makeSectionView(section);
    // The new row goes in before the old one is removed, while the old index is still known. With
    // the old row at 5, the new one takes 5 and pushes it to 6; removing the old one then leaves
    // the new one in place.
    if (const int index = sectionsColumn_->indexOf(entry.row); index >= 0)
        sectionsColumn_->insertWidget(index, replacement);
    discard(entry.row);
    entry.row = replacement;
    replacement->show();
}

void MacChatMessageList::refresh()
{
    const bool loading = chat_ && chat_->isLoadingHistory();
    const bool empty = visibleSections().empty();
    // While history loads, the skeleton stands in for the empty state, so an empty chat does not
    // offer suggestions before its messages arrive.
    emptyState_->setVisible(empty && !loading);
    skeleton_->setVisible(loading);
    loadOlderButton_->setVisible(hiddenSectionCount() >= 1);
    refreshSections();
    if (chat_) {
        // The Codex activity reads the ids itself; they are kept on the slot for whoever fills it.
        QStringList ids;
        for (const QString& id : codexSessionIDs(*chat_))
            ids << id;
        codexSlot_->setProperty("sessionIDs", ids);
    }
}

void MacChatMessageList::refreshSections()
{
    // Sections keep their widgets by id, and the column is only touched where it changes: a new last
    // section adds its widgets at the end and leaves every other row, and its layout, alone.
    const std::vector<MacRenderedSection> rendered = renderedSections();
    // Entries still in use move from entries_ to this map as they are met, so what remains in
    // entries_ after the loop is no longer shown.
    std::map<QString, Entry> kept;
    std::vector<QString> order;
    order.reserve(rendered.size());
    std::vector<QWidget*> added;
    for (const MacRenderedSection& shown : rendered) {
        const QString& id = shown.id();
        const auto found = entries_.find(id);
        const bool isNew = found == entries_.end();
        Entry entry = isNew ? Entry{shown.section, nullptr, makeSectionView(shown.section)} : std::move(found->second);
        // Noted separately because new rows are shown and faded in only after they have their
        // place in the column.
        if (isNew)
            added.push_back(entry.row);
        else {
            entries_.erase(found);
            updateSectionView(entry, shown.section);
        }
        updateDivider(entry, shown);
        order.push_back(id);
        kept.emplace(id, std::move(entry));
    }
    // Sections that left the window or the conversation.
    for (auto& [id, gone] : entries_) {
        // Has to happen before the placing below: with the departed widgets gone, the column holds
        // only widgets that are still wanted.
        discard(gone.divider);
        discard(gone.row);
    }
    entries_ = std::move(kept);
    order_ = std::move(order);

    // Walks order_, since the map is sorted by id and not by position. A divider takes the index
    // just before its row: sections A and B with a divider on A use 0 for the divider, 1 for A and
    // 2 for B.
    int index = 0;
    for (const QString& id : order_) {
        const Entry& entry = entries_.at(id);
        if (entry.divider) {
            placeAt(index++, entry.divider);
            if (entry.divider->isHidden())
                entry.divider->show();
        }
        placeAt(index++, entry.row);
    }
    for (QWidget* row : added) {
        row->show();
        // New rows fade in; the first build of the list shows at once.
        if (built_) {
            // The first call makes the row transparent at once, giving the second a start of 0 to
            // rise from.
            fade::to(row, 0, 0);
            fade::to(row, 1, rowFadeMs, {}, Easing::easeIn());
        }
    }
    sectionsArea_->setVisible(!order_.empty());
}

// Leaves the entry with a divider exactly when the section should show one. An existing divider
// with the right date is kept, so it does not flicker or move on each refresh.
void MacChatMessageList::updateDivider(Entry& entry, const MacRenderedSection& shown)
{
    // A divider shows its section's date: a section whose date moved gets a new one.
    if (entry.divider && (!shown.showDateDivider || entry.divider->date() != shown.section.date())) {
        discard(entry.divider);
        entry.divider = nullptr;
    }
    // Shown once it has its place in the column.
    if (shown.showDateDivider && !entry.divider)
        entry.divider = new MacDateDivider(shown.section.date(), sectionsArea_);
}

// Called with rising indexes, so everything before index is already in place and a misplaced
// widget can only be further back. Taking it out therefore does not shift the index it goes to. It
// has to leave its old item first, or the layout would hold it twice.
void MacChatMessageList::placeAt(int index, QWidget* widget)
{
    if (QLayoutItem* there = sectionsColumn_->itemAt(index); there && there->widget() == widget)
        return;
    if (const int from = sectionsColumn_->indexOf(widget); from >= 0)
        delete sectionsColumn_->takeAt(from);
    sectionsColumn_->insertWidget(index, widget);
}

// Accepts null, as a section may have no divider. Deleting the layout item does not delete the
// widget, so the widget is handed on separately once the column no longer refers to it.
void MacChatMessageList::discard(QWidget* widget)
{
    if (!widget)
        return;
    if (const int index = sectionsColumn_->indexOf(widget); index >= 0)
        delete sectionsColumn_->takeAt(index);
    discardWidget(widget);
}

// The banner depends on whether there is an error, not on its text: an error with an empty text
// still shows it, and only the absence of an error, or of a chat, hides it.
void MacChatMessageList::refreshError()
{
    const std::optional<QString> error = chat_ ? chat_->error() : std::nullopt;
    errorLabel_->setText(error.value_or(QString()));
    errorBanner_->setVisible(error.has_value());
}

} // namespace keldra
