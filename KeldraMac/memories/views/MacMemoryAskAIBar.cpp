/*
 * Lets the user ask a question about one memory, showing either the question field with its
 * controls or a generating row with a stop button. The draft text and the field's height live in
 * the tab state: the field writes them through bindings, and the state's change signals bring them
 * back to the bar. refresh() works out the visible row, the placeholder, the send button and the
 * model label from current state, so handlers change state and leave the widgets to it. Field
 * focus goes through the screen state to the card, which outlines itself accordingly. The chosen
 * model is kept in the defaults and read whenever it is needed.
 */
#include "memories/views/MacMemoryAskAIBar.h"

#include "app/MacWindowDefaults.h"
#include "chat/ChatViewModel.h"
#include "chat/views/ChatModelMenu.h"
#include "chat/views/MacMinimizableChatBar.h"
#include "memories/MemoryDetailViewModel.h"
#include "memories/MemoryTabState.h"
#include "memories/views/MacMemoryScreenState.h"
#include "ui/Appearance.h"
#include "ui/CachedDropShadow.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"
#include "ui/MacComposeTextView.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace keldra {

namespace {

// Send: a paper plane on a capsule, full accent when there is something to send; the change
// between the two eases over 0.15 s.
class AskBarSendButton final : public QAbstractButton {
public:
    // A new widget is enabled and level_ starts at 1, so the two agree before the first change
    // event.
    explicit AskBarSendButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("ask-ai-send"));
        setAccessibleName(tr("Send"));
        setFixedSize(44, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        if (event->type() != QEvent::EnabledChange)
            return;
        // The start is the level as it stands, not 0 or 1, so a change that comes in mid-ease, say
        // at 0.4 on the way up, runs from 0.4 down to 0 without a jump.
        const qreal from = level_;
        const qreal to = isEnabled() ? 1 : 0;
        // Not yet on screen there is nothing to see change.
        const int duration = isVisible() ? motion::quick : 0;
        motion::animate(this, "can-send", duration, Easing::easeInOut(), [this, from, to](qreal progress) {
            level_ = motion::between(from, to, progress);
            update();
        });
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor paleFill = Palette::accent();
        paleFill.setAlphaF(0.12f);
        QColor paleGlyph = Palette::accent();
        paleGlyph.setAlphaF(0.45f);
        // At level 0 this gives the accent at 12 % under a glyph at 45 %, at level 1 the full
        // accent under a white glyph.
        const QColor fill = motion::between(paleFill, Palette::accent(), level_);
        const QColor glyph = motion::between(paleGlyph, Qt::white, level_);
        QPainterPath capsule;
        // A corner radius of half the height makes the ends full half circles: 16 for the fixed
        // height of 32.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, fill);
        painter.drawPixmap(QPointF((width() - 13) / 2.0, (height() - 13) / 2.0),
                           Symbols::pixmap(QStringLiteral("paperplane.fill"), 13, glyph, devicePixelRatioF()));
    }

private:
    // 1 when there is something to send, 0 when not, between the two while the change eases.
    qreal level_ = 1;
};

// Stop: the stop colour on a faint rounded fill of itself.
class AskBarStopButton final : public QAbstractButton {
public:
    explicit AskBarStopButton(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("ask-ai-stop"));
        setText(tr("Stop"));
        setFont(Fonts::system(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const int label = fontMetrics().horizontalAdvance(text());
        // Inset, symbol, gap, label and inset across, so a label 28 wide gives 62. The first three
        // add up to 24, where paintEvent() starts the text; the two must change together.
        return QSize(10 + 10 + 4 + label + 10, std::max(10, fontMetrics().height()) + 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = Palette::red();
        QColor fill = colour;
        fill.setAlphaF(0.1f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, fill);
        painter.drawPixmap(QPointF(10, (height() - 10) / 2.0),
                           Symbols::pixmap(QStringLiteral("stop.fill"), 10, colour, devicePixelRatioF()));
        painter.setPen(colour);
        painter.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// The model menu's label: the provider's badge, the short name and a chevron, all muted, on a pale
// rounded plate; the chevron stands in for the menu arrow.
class AskBarModelButton final : public QToolButton {
public:
    explicit AskBarModelButton(QWidget* parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("ask-ai-model"));
        // A press opens the menu at once, with no separate click action on the button.
        setPopupMode(QToolButton::InstantPopup);
        setFont(Fonts::system(11, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // Must add up the same parts that paintEvent() steps through. For a name 40 wide the
        // content is 10 + 4 + 40 + 4 + 7 = 65, and the two insets make it 81.
        const int content = badgeSide + gap + fontMetrics().horizontalAdvance(text()) + gap + chevronSide;
        return QSize(2 * horizontalInset + content,
                     2 * verticalInset + std::max(badgeSide, fontMetrics().height()));
    }
    // Keeps a layout from squeezing the button below its full name, which paintEvent() draws
    // without eliding.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(plate, Palette::mutedSurface());
        const QColor ink = Palette::mutedInk();
        const qreal middle = height() / 2.0;
        qreal x = horizontalInset;
        // The badge and the name are the button's own icon and text, set by refreshModelLabel().
        // The base class's painting is not called, so nothing but what is drawn here appears.
        painter.drawPixmap(QPointF(x, middle - badgeSide / 2.0), icon().pixmap(QSize(badgeSide, badgeSide)));
        x += badgeSide + gap;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        painter.setPen(ink);
        painter.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + gap;
        painter.drawPixmap(QPointF(x, middle - chevronSide / 2.0),
                           Symbols::pixmap(QStringLiteral("chevron.down"), chevronSide, ink, devicePixelRatioF()));
    }

private:
    static constexpr int badgeSide = 10;
    static constexpr int chevronSide = 7;
    static constexpr int gap = 4;
    static constexpr int horizontalInset = 8;
    static constexpr int verticalInset = 5;
};

// The card's soft shadow: #140A00 at 6 %, blurred over 12 points and 4 points down.
const CachedDropShadow::Look& cardShadow()
{
    // Built on the first call and kept, so the returned reference stays valid. The outline's
    // corner radius of 16 has to match the card that AskBarCard paints, or the shadow would show a
    // different shape.
    static const CachedDropShadow::Look look{
        .kind = QStringLiteral("ask-ai-card"),
        .blurRadius = 12,
        .offset = QPointF(0, 4),
        .colour = QColor(20, 10, 0, int(0.06 * 255)),
        .outline =
            [](QPainter& painter, const QRectF& rect) {
                QPainterPath card;
                card.addRoundedRect(rect, 16, 16);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(card, Qt::black);
            },
    };
    return look;
}

// The bar's card: rounded, outlined in the accent while the question has the focus, over its shadow,
// which it draws in a margin of its own around the card.
class AskBarCard final : public QWidget {
public:
    AskBarCard(MacMemoryScreenState& screen, QWidget* parent) : QWidget(parent), screen_(screen)
    {
        setObjectName(QStringLiteral("ask-ai-card"));
        // The shadow margin on both sides comes on top, so the visible card itself grows to 680 at
        // most.
        setMaximumWidth(680 + 2 * MacMemoryAskAIBar::cardShadowSide);
        // The card keeps no copy of the focus or the colours; paintEvent() reads both, so a
        // repaint is all that either change needs.
        connect(&screen_, &MacMemoryScreenState::isAskAIFocusedChanged, this, qOverload<>(&QWidget::update));
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The visible card is the widget less its shadow margin. When the widget is no larger than
        // that margin nothing is left, and no shadow picture is asked for.
        const QRect shape = rect().marginsRemoved(MacMemoryAskAIBar::cardShadowRoom());
        if (!shape.isEmpty()) {
            painter.drawPixmap(shape.topLeft() + CachedDropShadow::reach(cardShadow(), shape.size()).topLeft(),
                               CachedDropShadow::picture(cardShadow(), shape.size(), devicePixelRatioF()));
        }
        // The 1-point pen is centred on the path, so moving the path in by half a point keeps the
        // whole stroke inside the card and on whole points.
        const QRectF area = QRectF(shape).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(area, 16, 16);
        painter.fillPath(card, Palette::cardBackground());
        QColor outline = Palette::border();
        if (screen_.isAskAIFocused()) {
            outline = Palette::accent();
            outline.setAlphaF(0.4f);
        }
        painter.setPen(QPen(outline, 1));
        painter.drawPath(card);
    }

private:
    MacMemoryScreenState& screen_;
};

} // namespace

// The bar keeps references to the model, the states and the defaults, so they must outlive it.
// Both rows are built before the signals are connected and applyColors() runs, because the
// handlers use the widgets without checking for null.
MacMemoryAskAIBar::MacMemoryAskAIBar(MemoryDetailViewModel& model, MemoryTabState& state, MacMemoryScreenState& screen,
                                     Defaults& defaults, const MacViewEnvironment*, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , state_(state)
    , screen_(screen)
    , defaults_(defaults)
{
    setObjectName(QStringLiteral("ask-ai-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    streamingRow_ = makeStreamingRow();
    inputRows_ = makeInputRows();
    column->addWidget(streamingRow_);
    column->addWidget(inputRows_);

    connect(&state_.chatViewModel(), &ChatViewModel::isStreamingChanged, this, &MacMemoryAskAIBar::refresh);
    // The text also changes from outside the field, as when send() clears it, so the field is
    // refreshed as well as the bar.
    connect(&state_, &MemoryTabState::aiInputTextChanged, this, [this] {
        input_->refresh();
        refresh();
    });
    connect(&state_, &MemoryTabState::askAIContentHeightChanged, this,
            [this] { input_->setFixedHeight(int(std::ceil(state_.askAIContentHeight()))); });
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoryAskAIBar::applyColors);
    applyColors();
    refresh();
}

MacMinimizableChatBar* MacMemoryAskAIBar::makeFloating(MemoryDetailViewModel& model, MemoryTabState& state,
                                                       MacMemoryScreenState& screen, Defaults& defaults,
                                                       const MacViewEnvironment* environment, QWidget* parent)
{
    // The card's shadow margin takes the place of the bar's bottom padding and of part of the room
    // above; the minimise control keeps its place at the card's corner.
    const QMargins room = cardShadowRoom();
    // room is a local, so the builder holds its own copy. The models, states and defaults are held
    // by reference and must still exist when the builder runs.
    return new MacMinimizableChatBar(defaults, 0, QSizeF(-12 - room.right(), -11 + room.top()),
                                     [&, environment, room](QWidget* holder) {
        auto* card = new AskBarCard(screen, holder);
        auto* layout = new QVBoxLayout(card);
        // These are the margins AskBarCard takes off before it paints, so the bar fills exactly
        // the visible card.
        layout->setContentsMargins(room);
        layout->addWidget(new MacMemoryAskAIBar(model, state, screen, defaults, environment, card));
        return card;
    }, parent);
}

// Also sets generating_, which applyColors() needs, and stopButton_. The row's visibility is left
// to refresh().
QWidget* MacMemoryAskAIBar::makeStreamingRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ask-ai-generating-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new ProgressSpinner(Palette::mutedInk(), row, 12));
    generating_ = Labels::plainText(QStringLiteral("ask-ai-generating"), Fonts::system(13), row);
    generating_->setText(tr("Generating..."));
    layout->addWidget(generating_);
    layout->addStretch(1);
    stopButton_ = new AskBarStopButton(row);
    layout->addWidget(stopButton_);
    connect(stopButton_, &QAbstractButton::clicked, this, &MacMemoryAskAIBar::stop);
    return row;
}

QWidget* MacMemoryAskAIBar::makeInputRows()
{
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("ask-ai-input-rows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    // The placeholder lies under the field and takes no clicks.
    auto* field = new QWidget(rows);
    auto* layers = new QGridLayout(field);
    // The field's own inset.
    layers->setContentsMargins(4, 4, 4, 4);
    const QFont font = Fonts::named(QStringLiteral("Charter-Roman"), 15);
    placeholder_ = Labels::plainText(QStringLiteral("ask-ai-placeholder"), font, field);
    placeholder_->setText(tr("Ask AI about this memory..."));
    // 12 points in from the row's edge and 10 down, the field's inset included.
    placeholder_->setContentsMargins(8, 6, 8, 6);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The tab state is the one store for the draft. An edit goes through setAIInputText(), and the
    // change signal it raises updates the placeholder and the send button.
    Binding<QString> text{[this] { return state_.aiInputText(); }, [this](QString value) { state_.setAIInputText(std::move(value)); }};
    // The height takes the same way round: the field reports it to the state, and the handler of
    // askAIContentHeightChanged resizes the field.
    Binding<double> height{[this] { return state_.askAIContentHeight(); },
                           [this](double value) { state_.setAskAIContentHeight(value); }};
    input_ = new MacComposeTextView(std::move(text), std::move(height), font, Palette::shared()[Palette::Entry::ink], 44,
                                    400, [this] {
                                        if (canSend())
                                            send();
                                    },
                                    field);
    input_->setObjectName(QStringLiteral("ask-ai-input"));
    // The signal reports later changes only, so a height the tab state already holds has to be
    // applied here.
    input_->setFixedHeight(int(std::ceil(state_.askAIContentHeight())));
    // Lets eventFilter() see the field's focus changes, which the card's outline depends on.
    input_->installEventFilter(this);
    // Both widgets go into the same grid cell, so they overlap instead of sharing the space.
    layers->addWidget(input_, 0, 0);
    layers->addWidget(placeholder_, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    // The placeholder was made before the field and would be stacked beneath it. Raising it keeps
    // its text in view, while the mouse attribute lets clicks reach the field.
    placeholder_->raise();
    column->addWidget(field);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    modelButton_ = new AskBarModelButton(rows);
    auto* menu = new QMenu(modelButton_);
    // Filling the menu as it opens lets it use the model chosen at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillModelMenu(*menu); });
    modelButton_->setMenu(menu);
    controls->addWidget(modelButton_);
    controls->addStretch(1);
    sendButton_ = new AskBarSendButton(rows);
    connect(sendButton_, &QAbstractButton::clicked, this, &MacMemoryAskAIBar::send);
    controls->addWidget(sendButton_);
    column->addLayout(controls);
    return rows;
}

// Text of spaces or line breaks alone does not count as a question. The send button's state and
// the field's submit callback both rely on this test.
bool MacMemoryAskAIBar::canSend() const
{
    return !state_.aiInputText().trimmed().isEmpty();
}

QString MacMemoryAskAIBar::selectedChatModelId() const
{
    return mac_window_defaults::selectedChatModel.read(defaults_);
}

// The bar does not listen for changes in the defaults, so the label is refreshed here by hand.
void MacMemoryAskAIBar::setSelectedChatModelId(const QString& id)
{
    mac_window_defaults::selectedChatModel.write(defaults_, id);
    refreshModelLabel();
}

ChatModel MacMemoryAskAIBar::currentChatModel() const
{
    return ChatModel::resolve(selectedChatModelId());
}

// The stored id goes with the question as it is stored, even when the menu shows a fallback.
void MacMemoryAskAIBar::send()
{
    // The trimmed copy is taken before the draft is cleared below, so "  Why? " is sent as "Why?".
    // The empty check stands here too, because the button's click arrives without passing through
    // canSend().
    const QString question = state_.aiInputText().trimmed();
    if (question.isEmpty())
        return;
    state_.setAIInputText(QString());
    ChatViewModel& chat = state_.chatViewModel();
    // Every question is about this memory, also after the chat let go of the transcript it sent.
    if (!chat.transcriptId() || chat.transcriptId()->isEmpty())
        chat.setTranscriptId(model_.memoryId());
    chat.sendMessage(question, selectedChatModelId());
}

// The rows are not switched here; they change back when the chat reports through
// isStreamingChanged that streaming has ended.
void MacMemoryAskAIBar::stop()
{
    state_.chatViewModel().stopStreaming(false);
}

void MacMemoryAskAIBar::fillModelMenu(QMenu& menu)
{
    // Passes the resolved id, the one behind the button's label, and not the stored id, which may
    // differ from it.
    chat_model_menu::fill(menu, ChatModel::selectable(), currentChatModel().id,
                          [this](const QString& id) { setSelectedChatModelId(id); });
}

bool MacMemoryAskAIBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only records the focus. The event is passed on, so the field still handles it itself.
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        screen_.setIsAskAIFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void MacMemoryAskAIBar::refresh()
{
    const bool streaming = state_.chatViewModel().isStreaming();
    // One flag drives both rows in opposite ways, so exactly one of them is set to show.
    streamingRow_->setVisible(streaming);
    inputRows_->setVisible(!streaming);
    // Tests the untrimmed text, unlike canSend(): a single space hides the placeholder while the
    // send button stays disabled.
    placeholder_->setVisible(state_.aiInputText().isEmpty());
    sendButton_->setEnabled(canSend());
    sendButton_->update();
    refreshModelLabel();
}

void MacMemoryAskAIBar::refreshModelLabel()
{
    // The name and the badge come from one resolved model, so they cannot disagree.
    const ChatModel model = currentChatModel();
    modelButton_->setText(model.shortName);
    modelButton_->setIcon(chat_model_menu::badge(model.provider));
}

void MacMemoryAskAIBar::applyColors()
{
    // Labels are given their colour once and need it again when the appearance changes; the model
    // button reads the palette as it paints and needs only a repaint.
    Labels::setTextColor(*placeholder_, Palette::mutedInk());
    Labels::setTextColor(*generating_, Palette::mutedInk());
    modelButton_->update();
    refresh();
    update();
}

} // namespace keldra
