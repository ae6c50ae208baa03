/*
 * Shows one email as a card that unfolds from a one-line preview to the whole text. The row's
 * widgets are made once; after that each change goes into message_ or state_ first and refresh
 * copies it to the widgets. A click on the button runs toggle, which may start a read that ends
 * later, updates the state, redraws and then emits bodyReadEnded. The card's background and the
 * timeline connector are not widgets: paintEvent draws them under the children.
 */
#include "threads/views/ThreadUnreadMailRow.h"

#include "core/Detached.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int connectorWidth = 8;
constexpr int connectorGap = 8;
constexpr int connectorTop = 6;
constexpr int cardPadding = 12;
constexpr int cardRadius = 16;

// The read ends with no body when loadBody fails: the row treats every trouble alike.
QCoro::Task<void> readBody(ThreadUnreadMailRow::LoadBody loadBody, std::optional<QString>& result)
{
    try {
        result = co_await loadBody();
    } catch (...) {
        result.reset();
    }
}

} // namespace

ThreadUnreadMailRow::ThreadUnreadMailRow(APIThreadIncomingMessage message, LoadBody loadBody,
                                         std::function<void()> onOpen, std::function<void()> onRemove,
                                         QWidget* parent)
    : QWidget(parent), message_(std::move(message)), loadBody_(std::move(loadBody)), onOpen_(std::move(onOpen)),
      onRemove_(std::move(onRemove))
{
    setObjectName(QStringLiteral("thread-new-email-row"));

    card_ = new QWidget(this);
    auto* card = new QVBoxLayout(card_);
    card->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    card->setSpacing(4);
    // The header is built with card_ as its parent and sets newMark_, so it comes after card_ and
    // before refresh.
    card->addWidget(makeHeader());

    text_ = Labels::plainText(QStringLiteral("thread-new-email-text"),
                              Fonts::named(QStringLiteral("Charter-Roman"), 14), card_);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Together with the Ignored policy set in refresh, this lets a long preview be cut off at the
    // card's edge rather than widen the row.
    text_->setMinimumWidth(1);
    PaletteWidgets::followTextColour(*text_, Palette::ink);
    card->addWidget(text_);

    more_ = new QToolButton(card_);
    more_->setObjectName(QStringLiteral("thread-new-email-more"));
    more_->setAutoRaise(true);
    more_->setFont(Fonts::system(11, QFont::DemiBold));
    connect(more_, &QToolButton::clicked, this, &ThreadUnreadMailRow::toggle);
    card->addWidget(more_, 0, Qt::AlignLeading);

    failure_ = Labels::plainText(QStringLiteral("thread-new-email-failed"), Fonts::system(11), card_);
    failure_->setText(QStringLiteral("Couldn't read the whole email right now."));
    PaletteWidgets::followTextColour(*failure_, Palette::secondaryText);
    card->addWidget(failure_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The connector is painted in a spacer column; a layout puts no spacing next to a spacer, so
    // the column holds the gap to the card itself.
    row->setSpacing(0);
    row->addSpacing(connectorWidth + connectorGap);
    row->addWidget(card_, 1, Qt::AlignTop);
    // Sets the texts and visibility that depend on state, and needs every widget above to exist.
    refresh();
}

// Sender, symbol and date are read from the message once, here; of the header's parts only the
// "New" mark is updated later. A message without a sent time gets no date.
QWidget* ThreadUnreadMailRow::makeHeader()
{
    auto* header = new QWidget(card_);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);

    const QFont senderFont = Fonts::system(11, QFont::DemiBold);
    const QString symbol = message_.isSent ? QStringLiteral("arrowshape.turn.up.left") : QStringLiteral("envelope");
    line->addWidget(PaletteWidgets::symbol(symbol, 11, Palette::ink, header));
    QLabel* sender = Labels::plainText(QStringLiteral("thread-new-email-sender"), senderFont, header);
    sender->setText(message_.senderLabel());
    PaletteWidgets::followTextColour(*sender, Palette::ink);
    line->addWidget(sender);

    newMark_ = Labels::plainText(QStringLiteral("thread-new-email-new"), Fonts::system(9, QFont::Bold), header);
    newMark_->setText(QStringLiteral("New"));
    PaletteWidgets::followTextColour(*newMark_, Palette::accent);
    line->addWidget(newMark_);
    line->addStretch(1);

    if (message_.sentAt) {
        QLabel* date = Labels::plainText(QStringLiteral("thread-new-email-date"), Fonts::system(10), header);
        date->setText(date_formatter::abbreviatedDateShortTime(*message_.sentAt, QTimeZone::systemTimeZone(), QLocale()));
        PaletteWidgets::followTextColour(*date, Palette::secondaryText);
        line->addWidget(date);
    }
    // The button exists only when there is a function to call, which is why its handler calls
    // onRemove_ without a check.
    if (onRemove_) {
        auto* remove = new QToolButton(header);
        remove->setObjectName(QStringLiteral("thread-new-email-remove"));
        remove->setAutoRaise(true);
        const auto paintRemove = [remove] {
            remove->setIcon(Symbols::icon(QStringLiteral("xmark"), 9, Palette::secondaryText()));
        };
        paintRemove();
        connect(&Appearance::shared(), &Appearance::changed, remove, paintRemove);
        remove->setToolTip(QStringLiteral("Remove from this Thread"));
        remove->setAccessibleName(QStringLiteral("Remove from this Thread"));
        connect(remove, &QToolButton::clicked, this, [this] { onRemove_(); });
        line->addWidget(remove);
    }
    return header;
}

void ThreadUnreadMailRow::setMessageState(APIThreadIncomingMessage::State state)
{
    message_.state = state;
    refresh();
}

void ThreadUnreadMailRow::toggle()
{
    // The button is disabled during a read, but toggle is public and can be called directly, so a
    // second read is stopped here too.
    if (state_.loading())
        return;
    // Asked before state_.toggle() changes the answer: onOpen_ runs when the row unfolds, each
    // time, and not when it folds.
    if (!state_.expanded() && onOpen_)
        onOpen_();
    // The state decides whether a read is needed; any other result only changes what refresh
    // shows.
    if (state_.toggle() == UnreadMailRowState::Toggle::read)
        loadFullBody();
    refresh();
}

void ThreadUnreadMailRow::loadFullBody()
{
    detach(
        this,
        [this](Bound bound) -> QCoro::Task<void> {
            // Lives in this coroutine's frame, where readBody writes to it through a reference.
            std::optional<QString> result;
            auto reading = readBody(loadBody_, result);
            co_await bound(std::move(reading));
            // The state is updated and drawn before the signal, so a listener that asks for
            // state() or displayText() sees the finished read. A failed read takes the same path
            // with an empty result.
            state_.finishRead(std::move(result));
            refresh();
            emit bodyReadEnded();
        },
        QStringLiteral("ThreadUnreadMailRow"));
}

void ThreadUnreadMailRow::refresh()
{
    // Both are needed: while the body is still loading, or after a read that gave none, the row
    // may be expanded but keeps the one-line form.
    const bool showsBody = state_.expanded() && state_.body();
    const QString text = displayText();
    // Folded, the preview is one line: breaks inside it read as spaces.
    text_->setText(showsBody ? text : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    text_->setWordWrap(showsBody);
    text_->setSizePolicy(showsBody ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
    more_->setText(state_.buttonTitle());
    more_->setEnabled(!state_.loading());
    failure_->setVisible(state_.failed());
    newMark_->setVisible(message_.state == APIThreadIncomingMessage::State::new_);
}

void ThreadUnreadMailRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor connector = Palette::faintInk();
    painter.setPen(Qt::NoPen);
    painter.setBrush(connector);
    // The dot fills x 0 to 8 and y 6 to 14. The line is 1 wide and centred under it, from x 3.5 to
    // 4.5, and runs from y 14 to the row's bottom: 86 high in a row of 100.
    painter.drawEllipse(QRectF(0, connectorTop, connectorWidth, connectorWidth));
    painter.fillRect(QRectF(connectorWidth / 2.0 - 0.5, connectorTop + connectorWidth, 1,
                            height() - connectorTop - connectorWidth),
                     connector);

    QPainterPath card;
    // Inset by half a pixel so that the one-pixel border, which is centred on the path, stays
    // inside the card's rectangle.
    card.addRoundedRect(QRectF(card_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    painter.fillPath(card, Palette::cardBackground());
    painter.strokePath(card, QPen(Palette::cardBorder(), 1));
}

} // namespace keldra
