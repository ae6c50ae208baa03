/*
 * Builds the compose card of a chat and swaps its parts as state changes. rebuildFace chooses
 * between a streaming row with Stop and a column that holds the text field, an optional strip of
 * attachment chips and a bottom area: tool row, recording bar or error row. View-model signals
 * rebuild only the strip or the bottom area, while the caller reports text, focus, streaming and
 * model through refresh, setStreaming and setSelectedModel. Pointers to the parts are nulled when
 * their face goes, so the methods test them to learn what is on screen.
 */
#include "chat/views/MacInteractiveIslandView.h"

#include "recording/views/MacVoiceRecordingBar.h"
#include "speech/ChatVoiceInputViewModel.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/KeptPixmap.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Motion.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"
#include "ui/MacComposeTextView.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <optional>

namespace keldra {

namespace {

// The margins around the card also hold its shadow, which paintEvent lets reach 6 points past each
// side, 2 above and 10 below. Margins smaller than that would cut it off at the island's edge.
// fitToolGroup subtracts the side margin as well when it works out the room for the tools.
constexpr int islandOuterSide = 24;
constexpr int islandOuterTop = 8;
constexpr int islandOuterBottom = 16;
constexpr qreal islandCardRadius = 16;
// The widest a chip's label may get before it is elided; the full text stays in the tooltip and
// the accessible name.
constexpr int islandChipLabelWidth = 240;

// A function rather than a constant, so that each face built after an appearance change asks for
// the colour again.
QColor islandRed()
{
    return SystemColors::red().current();
}

// Takes a face out of the island now and frees it once the event that replaced it has finished:
// replacing usually happens inside a click on one of its own buttons.
void discardIslandFace(QWidget*& widget)
{
    // The caller's pointer is taken by reference and nulled here, so code that runs before the
    // replacement is stored finds no face instead of one that is on its way out.
    discardWidget(widget);
    widget = nullptr;
}

// The rounded card: island background, a 1-point outline that turns accent while focused.
class IslandCardFrame : public QWidget {
public:
    explicit IslandCardFrame(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("compose-island-card"));
    }

    // refresh and the constructor both end up here through updateCardBorder, often with nothing
    // changed, so an equal value returns before asking for a repaint.
    void setFocused(bool focused)
    {
        if (focused == focused_)
            return;
        focused_ = focused;
        update();
    }
    bool isFocused() const { return focused_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor outline = focused_ ? Palette::accent() : Palette::border();
        // Scales the alpha the accent already has instead of overwriting it: an opaque accent ends
        // at 0.4, one at 0.5 would end at 0.2.
        if (focused_)
            outline.setAlphaF(0.4 * outline.alphaF());
        RoundedRectPixmap{.size = QSizeF(size()),
                          .radius = islandCardRadius,
                          .fill = Palette::panelBackground(),
                          .outline = outline,
                          .fillsToEdge = false}
            .draw(painter);
    }

private:
    bool focused_ = false;
};

// One attached file or note: chip fill, rounded, outlined.
class IslandChipFrame : public QWidget {
public:
    IslandChipFrame(bool failed, QWidget* parent)
        : QWidget(parent)
        , failed_(failed)
    {
    }

protected:
    // The failed flag is fixed for the life of the chip. A file that fails later gets a new chip,
    // because filesChanged rebuilds the whole strip.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = failed_ ? islandRed() : Palette::border();
        if (failed_)
            outline.setAlphaF(0.3);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(Palette::mutedSurface());
        // A 1-point pen is centred on its path, so the path is inset by half a point to keep the
        // whole stroke inside the widget. On a chip 100 wide the path runs from 0.5 to 99.5 and
        // the ink from 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    bool failed_;
};

// The start and end colours of the dot in the model menu button. Only two provider strings are
// matched, exactly and in lower case; every other value, an empty one included, takes the blue
// pair.
std::pair<QColor, QColor> providerGradient(const QString& provider)
{
    if (provider == QLatin1String("anthropic"))
        return {SystemColors::orange().current(), islandRed()};
    if (provider == QLatin1String("google"))
        return {SystemColors::green().current(), Color(QColor(48, 176, 199), QColor(64, 200, 224)).current()};
    return {Palette::lightBlue(), Palette::strongBlue()};
}

// The model menu's face: the provider's dot, the model's short name when there is room, a chevron.
class IslandModelMenuButton : public QToolButton {
public:
    explicit IslandModelMenuButton(QWidget* parent)
        : QToolButton(parent)
    {
        setObjectName(QStringLiteral("model-menu"));
        setPopupMode(QToolButton::InstantPopup);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    // The name's length feeds sizeHint and the size policy is fixed, so the layout must be told
    // through updateGeometry; update alone would repaint the new name in the old width.
    void setModel(const ChatModel& model)
    {
        model_ = model;
        setToolTip(tr("Model: ") + model.name);
        setAccessibleName(tr("Model: ") + model.name);
        updateGeometry();
        update();
    }

    void setShowsName(bool showsName)
    {
        if (showsName == showsName_)
            return;
        showsName_ = showsName;
        updateGeometry();
        update();
    }
    bool showsName() const { return showsName_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(nameFont());
        // Left padding, dot, gap, chevron and right padding make 32 points, and a shown name adds
        // its own width and a second gap. A name 50 points wide gives 32 + 50 + 3 = 85. paintEvent
        // places its parts with the same numbers, so the two must change together.
        qreal width = 6 + 10 + 3 + 7 + 6;
        if (showsName_)
            width += metrics.horizontalAdvance(model_.shortName) + 3;
        return {int(std::ceil(width)), int(std::ceil(std::max<qreal>(10, metrics.height()) + 8))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::mutedSurface());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);

        const qreal midY = height() / 2.0;
        const QRectF dot(6, midY - 5, 10, 10);
        const auto [from, to] = providerGradient(model_.provider);
        QLinearGradient gradient(dot.topLeft(), dot.bottomRight());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.setBrush(gradient);
        painter.drawEllipse(dot);

        // x walks along the widths that sizeHint added up. The dot ends at 16, so the name, or the
        // chevron when there is no name, starts at 19; a 50-point name moves the chevron to 72,
        // which ends at 79 and leaves the 6 points of right padding.
        qreal x = dot.right() + 3;
        if (showsName_) {
            painter.setFont(nameFont());
            painter.setPen(Palette::bodyInk());
            const qreal nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(model_.shortName);
            // The text rectangle is one point wider than the measured name, which gives the last
            // glyph some slack at the clip edge. The extra point is not added to x, so the chevron
            // stays where sizeHint expects it.
            painter.drawText(QRectF(x, 0, nameWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, model_.shortName);
            x += nameWidth + 3;
        }
        const QPixmap chevron =
            Symbols::pixmap(QStringLiteral("chevron.down"), 7, Palette::faintInk(), devicePixelRatioF());
        painter.drawPixmap(QRectF(x, midY - 3.5, 7, 7), chevron, chevron.rect());
    }

private:
    static QFont nameFont() { return Fonts::system(11, QFont::Medium); }

    ChatModel model_;
    bool showsName_ = true;
};

// The send button: a capsule, accent with a white plane when there is something to send. Its
// colours move between the two looks over 0.15 seconds.
class IslandSendButton : public QAbstractButton {
public:
    static constexpr int fadeMilliseconds = 150;

    explicit IslandSendButton(QWidget* parent)
        : QAbstractButton(parent)
        , fade_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("send-button"));
        setToolTip(tr("Send"));
        setAccessibleName(tr("Send"));
        setFixedSize(44, 32);
        // A click on Send leaves the keyboard focus where it was, so the text field does not lose
        // it to the button.
        setFocusPolicy(Qt::NoFocus);
        fade_->setObjectName(QStringLiteral("send-fade"));
        fade_->setDuration(fadeMilliseconds);
        fade_->setEasingCurve(Easing::easeInOut());
        // sendable_ is the single value that paintEvent reads. The animation only moves it and
        // asks for a repaint, so a jump without animation can set it directly.
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            sendable_ = value.toReal();
            update();
        });
    }

protected:
    // A button not yet on screen takes its look at once.
    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        if (event->type() != QEvent::EnabledChange)
            return;
        // Qt also sends EnabledChange when an ancestor is disabled or enabled, and isEnabled takes
        // the ancestors into account, so the look follows the button's effective state.
        const qreal target = isEnabled() ? 1 : 0;
        fade_->stop();
        if (!isVisible() || MotionPreference::shared().reduceMotion()) {
            sendable_ = target;
            update();
            return;
        }
        // Starts from the look on screen, not from 0 or 1. If the button is disabled while it is
        // still at 0.6 on its way up, it fades from 0.6 down to 0 without a jump.
        fade_->setStartValue(sendable_);
        fade_->setEndValue(target);
        fade_->start();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // At 0 this is the muted surface with a plane in 45 percent accent, at 1 the accent with a
        // white plane, and values between blend both pairs by the same share.
        painter.setBrush(motion::between(Palette::mutedSurface(), Palette::accent(), sendable_));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        QColor waiting = Palette::accent();
        waiting.setAlphaF(0.45 * waiting.alphaF());
        const QColor glyphColour = motion::between(waiting, Qt::white, sendable_);
        const QPixmap glyph = Symbols::pixmap(QStringLiteral("paperplane.fill"), 13, glyphColour, devicePixelRatioF());
        painter.drawPixmap(QRectF(QPointF(width() / 2.0 - 6.5, height() / 2.0 - 6.5), QSizeF(13, 13)), glyph, glyph.rect());
    }

private:
    QVariantAnimation* fade_;
    // Starts at 1 because a new widget is enabled. If updateSendState then disables it before it
    // is shown, changeEvent sets 0 at once with no fade.
    qreal sendable_ = 1;
};

// A vertical line 18 points tall with 6 points on each side.
class IslandToolDivider : public QWidget {
public:
    explicit IslandToolDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(13, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(6, 0, 1, height()), Palette::border());
    }
};

// A flat island button: no panel or border, its label in one colour within its padding, on an
// optional rounded fill. It paints itself where a style sheet would do the same: Qt parses a sheet
// for every button it is set on, and a tool row is built with every chat screen.
class IslandButton final : public QToolButton {
public:
    // The colours and padding of one button. The padding lies around the label inside the button's
    // rectangle, so it enlarges both the fill and the clickable area; the default fill is
    // transparent, and paintEvent then draws no background.
    struct Look {
        QColor text;
        int vertical = 0;
        int horizontal = 0;
        QColor fill = Qt::transparent;
        qreal radius = 0;
    };

    using QToolButton::QToolButton;

    void setLook(const Look& look)
    {
        look_ = look;
        updateGeometry();
        update();
    }

    // The label's own size as QToolButton measures it, with the three points Qt's style sheets add
    // to a tool button's contents, and the padding.
    QSize sizeHint() const override
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        QSize label = option.toolButtonStyle == Qt::ToolButtonTextOnly ? QSize() : option.iconSize;
        if (option.toolButtonStyle != Qt::ToolButtonIconOnly) {
            QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
            // The allowance of two spaces and the 4 points between icon and text below follow
            // QToolButton's own measure. With a 13-point icon, text 22 wide and a space of 3, the
            // label is 13 + 4 + 28 = 45 wide; with the 3 extra points and a horizontal padding of
            // 10 on each side the hint is 68.
            text.rwidth() += fontMetrics().horizontalAdvance(u' ') * 2;
            label = option.toolButtonStyle == Qt::ToolButtonTextBesideIcon
                ? QSize(label.width() + 4 + text.width(), std::max(label.height(), text.height()))
                : text;
        }
        return label + QSize(3, 3) + QSize(2 * look_.horizontal, 2 * look_.vertical);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (look_.fill.alpha() > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(look_.fill);
            painter.drawRoundedRect(QRectF(rect()), look_.radius, look_.radius);
        }
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Takes off the padding that sizeHint added, so the style lays the label out in the inner
        // rectangle. ButtonText then colours the text only; the icons used here are already
        // coloured when they are made.
        option.rect = rect().adjusted(look_.horizontal, look_.vertical, -look_.horizontal, -look_.vertical);
        option.palette.setBrush(QPalette::ButtonText, look_.text);
        style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, this);
    }

private:
    Look look_;
};

// Makes a flat button that runs the given action on a click; an empty action makes the click do
// nothing. The action is held by value in the connection, so a button keeps the callback it was
// built with until its row is built again.
IslandButton* makePlainButton(const QString& objectName, QWidget* parent, std::function<void()> action)
{
    auto* button = new IslandButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, parent, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QLabel* makeLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Labels show file names, note titles and error messages. Plain text stops QLabel from
    // detecting markup in them, so a name such as "<b>a</b>" appears as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// Works on a copy of the widget's palette and changes one role, so the other roles stay as they
// were. The colour is fixed from then on, which is why applyColors has to build the faces anew.
void setIslandTextColour(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

MacInteractiveIslandView::MacInteractiveIslandView(Binding<QString> text, Binding<bool> isFocused, bool isStreaming,
                                                   ChatModel selectedModel, MacComposeAttachmentsViewModel& attachments,
                                                   ChatVoiceInputViewModel& voiceVM, Actions actions, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , isFocused_(std::move(isFocused))
    , isStreaming_(isStreaming)
    , selectedModel_(std::move(selectedModel))
    , attachments_(&attachments)
    , voiceVM_(&voiceVM)
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("compose-island"));
    // Takes all the width on offer but never more height than the content asks for, so the island
    // grows with its text field and strip and not with spare room in the chat.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(islandOuterSide, islandOuterTop, islandOuterSide, islandOuterBottom);
    outer->setSpacing(0);
    card_ = new IslandCardFrame(this);
    outer->addWidget(card_);
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(0);

    // The card and its layout must exist before rebuildFace runs, since every face is made as a
    // child of the card. updateCardBorder is called separately at the end because rebuildFace does
    // not touch the outline.
    connect(&attachments, &MacComposeAttachmentsViewModel::filesChanged, this, &MacInteractiveIslandView::rebuildAttachments);
    connect(&attachments, &MacComposeAttachmentsViewModel::notesChanged, this, &MacInteractiveIslandView::rebuildAttachments);
    connect(&voiceVM, &ChatVoiceInputViewModel::stateChanged, this, &MacInteractiveIslandView::rebuildVoiceArea);
    connect(&voiceVM, &ChatVoiceInputViewModel::audioLevelChanged, this, &MacInteractiveIslandView::updateVoiceValues);
    connect(&voiceVM, &ChatVoiceInputViewModel::durationChanged, this, &MacInteractiveIslandView::updateVoiceValues);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacInteractiveIslandView::applyColors);
    rebuildFace();
    updateCardBorder();
}

// Text that is only spaces or line breaks does not count, but one file or note is enough without
// any text. Files are counted and their state is not looked at, so one still processing or one
// with an error counts too.
bool MacInteractiveIslandView::canSend(const QString& text, const MacComposeAttachmentsViewModel& attachments)
{
    return !text.trimmed().isEmpty() || !attachments.files().empty() || !attachments.notes().empty();
}

bool MacInteractiveIslandView::canSend() const
{
    return attachments_ && canSend(text_.get(), *attachments_);
}

// The first case that applies wins: error, then progress, data cell, cut notice and finally the
// bare name. A file with both an error and a progress value therefore shows just the error.
QString MacInteractiveIslandView::fileChipLabel(const MacComposeAttachmentsViewModel::FileAttachment& file)
{
    if (file.error)
        return file.filename + QStringLiteral(": ") + *file.error;
    if (file.progress) {
        // The producer keeps it within 0 to 1; anything else shows as 0.
        const double fraction = std::isfinite(*file.progress) ? std::clamp(*file.progress, 0.0, 1.0) : 0.0;
        return file.filename + u' ' + QString::number(std::lround(fraction * 100)) + u'%';
    }
    if (file.dataCell)
        return file.filename + QStringLiteral(" \u2192 #") + *file.dataCell;
    if (file.cutNotice)
        return file.filename + QStringLiteral(" (") + *file.cutNotice + u')';
    return file.filename;
}

// Pulls the current values out of the two bindings, for changes made outside the field. While
// streaming there is no field, placeholder or send button, so only the outline can change.
void MacInteractiveIslandView::refresh()
{
    if (textView_)
        textView_->refresh();
    if (placeholder_)
        placeholder_->setVisible(text_.get().isEmpty());
    updateSendState();
    updateCardBorder();
}

void MacInteractiveIslandView::setTextFocused(bool focused)
{
    // While an answer streams there is no field: the island holds the focus and hands it to the
    // field that comes back.
    QWidget* target = textView_ ? static_cast<QWidget*>(textView_) : this;
    // Focus is cleared only if the target holds it, so a late request to unfocus cannot disturb
    // another widget that the user has moved to.
    if (focused)
        target->setFocus(Qt::OtherFocusReason);
    else if (target->hasFocus())
        target->clearFocus();
}

void MacInteractiveIslandView::setStreaming(bool isStreaming)
{
    if (isStreaming == isStreaming_)
        return;
    isStreaming_ = isStreaming;
    rebuildFace();
}

// The chat screen hands the model over on every show; the same model leaves the row as built.
void MacInteractiveIslandView::setSelectedModel(ChatModel model)
{
    // While recording, transcribing, showing an error or streaming there is no tool row to update.
    // The stored model is enough then, as makeToolRow reads it when the row comes back.
    if (model == selectedModel_)
        return;
    selectedModel_ = std::move(model);
    if (voiceArea_ && voiceArea_ == toolRow_)
        rebuildVoiceArea();
}

// Replaces everything inside the card, for a change of streaming or of appearance. A typical
// round: the user sends while typing, the focus moves to the island, the streaming row appears,
// and when the answer ends the new field takes the focus from the island.
void MacInteractiveIslandView::rebuildFace()
{
    // A field that goes with its face would pass the focus down the window's focus chain; the
    // island keeps it instead, so that typing resumes in the next field unless the user moved on.
    if (textView_ && window()->focusWidget() == textView_)
        setFocus(Qt::OtherFocusReason);
    // All these point into the face about to go. Nulling the strip and the bottom area here also
    // keeps the rebuild calls below from discarding them a second time, and it must happen before
    // the new face is made, since makeComposeColumn sets several of these again.
    textView_ = nullptr;
    placeholder_ = nullptr;
    attachmentStrip_ = nullptr;
    voiceArea_ = nullptr;
    recordingBar_ = nullptr;
    toolRow_ = nullptr;
    toolGroup_ = nullptr;
    fileButton_ = notesButton_ = modelMenu_ = nullptr;
    sendButton_ = nullptr;
    composeLayout_ = nullptr;
    discardIslandFace(face_);
    face_ = isStreaming_ ? makeStreamingRow() : makeComposeColumn();
    cardLayout_->addWidget(face_);
    // The strip goes in before the bottom area, when the column holds just the text area, and then
    // the bottom area is appended after it.
    if (!isStreaming_) {
        rebuildAttachments();
        rebuildVoiceArea();
    }
    // Only if the island still holds the focus is it passed on; a user who has clicked elsewhere
    // during the stream keeps their place.
    if (textView_ && window()->focusWidget() == this)
        textView_->setFocus(Qt::OtherFocusReason);
}

QWidget* MacInteractiveIslandView::makeStreamingRow()
{
    auto* row = new QWidget(card_);
    row->setObjectName(QStringLiteral("streaming-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new ProgressSpinner(Palette::mutedInk(), row, 12));
    auto* generating = makeLabel(tr("Generating..."), Fonts::system(13), row);
    generating->setObjectName(QStringLiteral("generating-label"));
    setIslandTextColour(generating, Palette::mutedInk());
    layout->addWidget(generating);
    layout->addStretch(1);

    auto* stop = makePlainButton(QStringLiteral("stop-button"), row, actions_.onStop);
    stop->setText(tr("Stop"));
    stop->setFont(Fonts::system(12, QFont::Medium));
    stop->setIcon(Symbols::icon(QStringLiteral("stop.fill"), 10, islandRed()));
    stop->setIconSize(QSize(10, 10));
    stop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QColor fill = islandRed();
    fill.setAlphaF(0.1);
    stop->setLook({.text = islandRed(), .vertical = 5, .horizontal = 10, .fill = fill, .radius = 6});
    layout->addWidget(stop);
    return row;
}

QWidget* MacInteractiveIslandView::makeComposeColumn()
{
    auto* column = new QWidget(card_);
    column->setObjectName(QStringLiteral("compose-column"));
    composeLayout_ = new QVBoxLayout(column);
    composeLayout_->setContentsMargins(0, 0, 0, 0);
    composeLayout_->setSpacing(0);
    composeLayout_->addWidget(makeTextArea());
    return column;
}

// The placeholder and the field's holder share one grid cell, so they overlap instead of sitting
// side by side. The holder is created later and therefore lies on top, where it gets the clicks.
QWidget* MacInteractiveIslandView::makeTextArea()
{
    auto* area = new QWidget(card_);
    auto* layers = new QGridLayout(area);
    layers->setContentsMargins(24, 16, 24, 8);
    layers->setSpacing(0);

    const QFont messageFont = Fonts::named(QStringLiteral("Charter-Roman"), 15);
    placeholder_ = makeLabel(tr("What will you get done today?"), messageFont, area);
    placeholder_->setObjectName(QStringLiteral("compose-placeholder"));
    placeholder_->setContentsMargins(16, 14, 16, 14);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A narrow island cuts the placeholder rather than refusing to narrow.
    placeholder_->setMinimumWidth(1);
    setIslandTextColour(placeholder_, Palette::faintInk());
    layers->addWidget(placeholder_, 0, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* holder = new QWidget(area);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(8, 6, 8, 6);
    // A replaced face lives on until its deferred deletion, which may come after the island's:
    // its field reaches the island only while the island is there.
    const QPointer<MacInteractiveIslandView> island(this);
    Binding<QString> text{[island] { return island ? island->text_.get() : QString(); },
        [island](QString value) {
            if (!island)
                return;
            island->text_.set(std::move(value));
            island->textChangedByUser();
        }};
    // The field reports the height of its content through this binding and the island answers by
    // fixing the field's height, rounded up so that the last line is not cut: 61.2 becomes 62.
    Binding<double> height{[island] { return island ? island->composeContentHeight_ : 0.0; },
        [island](double value) {
            if (!island)
                return;
            island->composeContentHeight_ = value;
            if (island->textView_)
                island->textView_->setFixedHeight(int(std::ceil(value)));
        }};
    // This callback does not go through the send button, so it has to ask canSend itself. The
    // button's own click needs no such test, because a disabled button emits no click.
    textView_ = new MacComposeTextView(std::move(text), std::move(height), messageFont,
        Palette::shared()[Palette::Entry::ink], 44, 400, [this] {
            if (canSend() && actions_.onSend)
                actions_.onSend();
        },
        holder);
    // The height outlives the field it came from, so a field built after a stream or an appearance
    // change opens at the last known height.
    textView_->setFixedHeight(int(std::ceil(composeContentHeight_)));
    holderLayout->addWidget(textView_);
    layers->addWidget(holder, 0, 0);
    placeholder_->setVisible(text_.get().isEmpty());
    return area;
}

// The field made this change itself, so unlike refresh nothing is written back to it; only what
// depends on the text is brought up to date.
void MacInteractiveIslandView::textChangedByUser()
{
    if (placeholder_)
        placeholder_->setVisible(text_.get().isEmpty());
    updateSendState();
}

void MacInteractiveIslandView::rebuildAttachments()
{
    // Done before the early returns, because removing the last attachment leaves no strip to build
    // but may still have to disable Send.
    updateSendState();
    if (!composeLayout_ || !attachments_)
        return;
    discardIslandFace(attachmentStrip_);
    if (attachments_->files().empty() && attachments_->notes().empty())
        return;

    auto* scroll = new QScrollArea(card_);
    scroll->setObjectName(QStringLiteral("attachment-strip"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The three selectors reach the scroll area, its viewport and the row of chips, so the card's
    // background shows through between the chips. The chips are one level deeper and paint their
    // own fill.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget "
                                        "{ background: transparent; }"));
    auto* row = new QWidget(scroll);
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 4, 24, 4);
    layout->setSpacing(8);

    // Builds one chip from its mark, label and remove button. The mark arrives without a parent
    // and is adopted by the chip here, which then owns it.
    const auto addChip = [&](const QString& objectName, const QString& label, bool failed, QWidget* mark,
                             std::function<void()> remove) {
        auto* chip = new IslandChipFrame(failed, row);
        chip->setObjectName(objectName);
        auto* chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(8, 4, 8, 4);
        chipLayout->setSpacing(4);
        mark->setParent(chip);
        chipLayout->addWidget(mark);
        const QFont font = Fonts::system(11, QFont::Medium);
        auto* text = makeLabel(QFontMetrics(font).elidedText(label, Qt::ElideRight, islandChipLabelWidth), font, chip);
        text->setObjectName(QStringLiteral("chip-label"));
        text->setToolTip(label);
        text->setAccessibleName(label);
        setIslandTextColour(text, failed ? islandRed() : Palette::labelGrey());
        chipLayout->addWidget(text);
        auto* removeButton = makePlainButton(QStringLiteral("chip-remove"), chip, std::move(remove));
        removeButton->setIcon(Symbols::icon(QStringLiteral("xmark"), 8, Palette::faintInk()));
        removeButton->setIconSize(QSize(8, 8));
        removeButton->setAccessibleName(tr("Remove"));
        removeButton->setLook({.text = Palette::faintInk()});
        chipLayout->addWidget(removeButton);
        layout->addWidget(chip);
    };
    const auto symbolMark = [](const QString& symbol, const QColor& color) {
        auto* mark = new QLabel;
        mark->setPixmap(Symbols::pixmap(symbol, 10, color, mark->devicePixelRatioF()));
        mark->setFixedSize(10, 10);
        return mark;
    };

    // Each remove action holds this guarded pointer and the id, not a reference to the list entry.
    // Removing changes the list the entry came from, and a click after the model is gone does
    // nothing.
    QPointer<MacComposeAttachmentsViewModel> model = attachments_;
    for (const auto& file : attachments_->files()) {
        const bool failed = file.error.has_value();
        // A file being processed shows a spinner whatever its other fields say. Otherwise the
        // symbol tells a data cell from a plain file and turns red on an error.
        QWidget* mark = file.isProcessing
            ? static_cast<QWidget*>(new ProgressSpinner(Palette::accent(), nullptr, 10))
            : symbolMark(file.dataCell ? QStringLiteral("tablecells") : QStringLiteral("paperclip"),
                         failed ? islandRed() : Palette::accent());
        addChip(
            QStringLiteral("file-chip-") + file.id, fileChipLabel(file), failed, mark,
            [model, id = file.id] {
                if (model)
                    model->removeFile(id);
            });
    }
    for (const auto& note : attachments_->notes()) {
        addChip(QStringLiteral("note-chip-") + note.id, note.title, false,
            symbolMark(QStringLiteral("doc.text"), Palette::accent()), [model, id = note.id] {
                if (model)
                    model->removeNote(id);
            });
    }
    // The scroll area does not resize its widget, so the row must be given its own size once all
    // chips are in. More chips than fit make it wider than the strip, which scrolls without
    // showing bars; the strip's height is fixed to the row's.
    row->adjustSize();
    scroll->setWidget(row);
    scroll->setFixedHeight(row->sizeHint().height());
    attachmentStrip_ = scroll;
    // Index 1 is directly below the text area. With the bottom area already in place, the strip
    // pushes it down to index 2.
    composeLayout_->insertWidget(1, scroll);
}

// Runs on each change of dictation state and when the model or the face changes. While streaming
// there is no column and it returns; rebuildFace calls it again when the column is back, so a
// state that changed meanwhile is picked up then.
void MacInteractiveIslandView::rebuildVoiceArea()
{
    if (!composeLayout_ || !voiceVM_)
        return;
    recordingBar_ = nullptr;
    toolRow_ = nullptr;
    toolGroup_ = nullptr;
    fileButton_ = notesButton_ = modelMenu_ = nullptr;
    sendButton_ = nullptr;
    discardIslandFace(voiceArea_);

    using Kind = ChatVoiceInputViewModel::State::Kind;
    const auto& state = voiceVM_->state();
    // voiceArea_ was nulled just above and is added to the layout just below, so every kind must
    // set it; a new kind needs its own case.
    switch (state.kind) {
    case Kind::recording:
    case Kind::transcribing:
        recordingBar_ = new MacVoiceRecordingBar(voiceVM_->audioLevel(), voiceVM_->duration(),
            state.kind == Kind::transcribing, actions_.onMicCancel, actions_.onMicStop, card_);
        voiceArea_ = recordingBar_;
        break;
    case Kind::error:
        voiceArea_ = makeErrorRow(state.message);
        break;
    case Kind::idle:
        voiceArea_ = makeToolRow();
        break;
    }
    composeLayout_->addWidget(voiceArea_);
    updateSendState();
    // A view not yet given its size fits the group once it gets it.
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        fitToolGroup();
}

// Level and duration are written into the existing bar. Going through rebuildVoiceArea instead
// would replace the bar, and the buttons under the pointer with it, at every change.
void MacInteractiveIslandView::updateVoiceValues()
{
    if (recordingBar_ && voiceVM_) {
        recordingBar_->setValues(voiceVM_->audioLevel(), voiceVM_->duration(),
            voiceVM_->state().kind == ChatVoiceInputViewModel::State::Kind::transcribing);
    }
}

QWidget* MacInteractiveIslandView::makeErrorRow(const QString& message)
{
    auto* row = new QWidget(card_);
    row->setObjectName(QStringLiteral("dictation-error-row"));
    row->setFixedHeight(44);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 12, islandRed(), icon->devicePixelRatioF()));
    icon->setFixedSize(12, 12);
    layout->addWidget(icon);
    auto* text = makeLabel(message, Fonts::system(12, QFont::Medium), row);
    text->setObjectName(QStringLiteral("dictation-error-message"));
    setIslandTextColour(text, Palette::labelGrey());
    layout->addWidget(text);
    layout->addStretch(1);
    // Dismiss uses the same callback as cancelling a recording; the row goes when the view model
    // then reports another state.
    auto* dismiss = makePlainButton(QStringLiteral("dismiss-button"), row, actions_.onMicCancel);
    dismiss->setText(tr("Dismiss"));
    dismiss->setFont(Fonts::system(11, QFont::Medium));
    dismiss->setLook({.text = Palette::mutedInk()});
    layout->addWidget(dismiss);
    return row;
}

// Lays out the tool group on the left and Dictate and Send on the right. The group's buttons are
// stored in members because applyToolVariant changes their form as the island's width changes.
QWidget* MacInteractiveIslandView::makeToolRow()
{
    auto* row = new QWidget(card_);
    row->setObjectName(QStringLiteral("tool-row"));
    // The 8 points are the bottom margin set below, which leaves 44 for the buttons.
    row->setFixedHeight(44 + 8);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(24, 0, 24, 8);
    layout->setSpacing(4);

    toolGroup_ = new QWidget(row);
    // The island's own minimum must not be the widest form, or it could never narrow to the others.
    toolGroup_->setMinimumWidth(1);
    auto* group = new QHBoxLayout(toolGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(4);
    const auto toolButton = [&](const QString& objectName, const QString& symbol, const QString& title,
                                const QString& tooltip, std::function<void()> action) {
        auto* button = makePlainButton(objectName, toolGroup_, std::move(action));
        button->setIcon(Symbols::icon(symbol, 13, Palette::mutedInk()));
        button->setIconSize(QSize(13, 13));
        button->setText(title);
        button->setToolTip(tooltip);
        button->setAccessibleName(title);
        button->setFont(Fonts::system(12, QFont::Medium));
        group->addWidget(button);
        return button;
    };
    fileButton_ = toolButton(QStringLiteral("file-button"), QStringLiteral("paperclip"), tr("File"), tr("Attach a file"),
        actions_.onFileTap);
    notesButton_ = toolButton(QStringLiteral("notes-button"), QStringLiteral("doc.text"), tr("Notes"), tr("Attach notes"),
        actions_.onNotesTap);
    group->addWidget(new IslandToolDivider(toolGroup_));

    auto* model = new IslandModelMenuButton(toolGroup_);
    model->setModel(selectedModel_);
    auto* menu = new QMenu(model);
    menu->setObjectName(QStringLiteral("model-menu-list"));
    menu->setTitle(tr("Model"));
    // Its eighteen entries are made when it first opens: most compose islands never open it.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        if (menu->isEmpty())
            fillModelMenu(*menu);
    });
    model->setMenu(menu);
    modelMenu_ = model;
    group->addWidget(model);
    layout->addWidget(toolGroup_, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    auto* dictate = makePlainButton(QStringLiteral("dictate-button"), row, actions_.onMicTap);
    dictate->setIcon(Symbols::icon(QStringLiteral("mic.fill"), 15, Palette::faintInk()));
    dictate->setIconSize(QSize(15, 15));
    dictate->setToolTip(tr("Dictate"));
    dictate->setAccessibleName(tr("Dictate"));
    dictate->setLook({.text = Palette::faintInk(), .vertical = 8, .horizontal = 8});
    layout->addWidget(dictate, 0, Qt::AlignVCenter);

    auto* send = new IslandSendButton(row);
    connect(send, &QAbstractButton::clicked, this, [this] {
        if (actions_.onSend)
            actions_.onSend();
    });
    sendButton_ = send;
    layout->addWidget(send, 0, Qt::AlignVCenter);
    toolRow_ = row;
    // Comes after all three group buttons are stored, since applyToolVariant uses them without a
    // test once toolGroup_ is set. The variant last in use carries over to the new row, and
    // fitToolGroup corrects it if the width calls for another.
    applyToolVariant(toolVariant_);
    return row;
}

// Lists the selectable models under their provider in the order of the table; a model whose
// provider is not in the table is left out. The check mark is set from selectedModel_ at this
// moment and does not go stale, since setSelectedModel replaces the tool row and its menu.
void MacInteractiveIslandView::fillModelMenu(QMenu& menu)
{
    auto* choices = new QActionGroup(&menu);
    choices->setExclusive(true);
    const std::pair<QString, QString> sections[] = {
        {tr("OpenAI"), QStringLiteral("openai")},
        {tr("Anthropic"), QStringLiteral("anthropic")},
        {tr("Google"), QStringLiteral("google")},
    };
    for (const auto& [title, provider] : sections) {
        menu.addSection(title);
        for (const ChatModel& entry : ChatModel::selectable()) {
            if (entry.provider != provider)
                continue;
            QAction* action = menu.addAction(Labels::menuText(entry.name));
            action->setObjectName(entry.id);
            action->setCheckable(true);
            action->setChecked(entry.id == selectedModel_.id);
            choices->addAction(action);
            connect(action, &QAction::triggered, this, [this, id = entry.id] {
                if (actions_.onSelectModel)
                    actions_.onSelectModel(id);
            });
        }
    }
}

// setEnabled makes the button fade only when the state really changes, so this may be called after
// every keystroke.
void MacInteractiveIslandView::updateSendState()
{
    if (!sendButton_)
        return;
    sendButton_->setEnabled(canSend());
    sendButton_->update();
}

// Gives the tools one of three forms: titles on the buttons, icons with the model's name, or icons
// alone. The casts rely on makeToolRow creating the file and notes buttons as IslandButton and the
// menu as IslandModelMenuButton.
void MacInteractiveIslandView::applyToolVariant(ToolVariant variant)
{
    toolVariant_ = variant;
    if (!toolGroup_)
        return;
    const bool labelled = variant == ToolVariant::labelled;
    for (QToolButton* button : {fileButton_, notesButton_}) {
        button->setToolButtonStyle(labelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        static_cast<IslandButton*>(button)->setLook(
            {.text = Palette::mutedInk(), .vertical = 6, .horizontal = labelled ? 10 : 8});
    }
    static_cast<IslandModelMenuButton*>(modelMenu_)->setShowsName(variant != ToolVariant::iconsOnly);
    // The layout keeps its last size hint. fitToolGroup measures the group right after this call,
    // before any posted layout request is handled, and would otherwise read the width of the
    // previous form.
    toolGroup_->layout()->invalidate();
}

// Picks the widest form of the tools that fits the island's present width. Dictate is found by its
// object name, so that name must stay the same as in makeToolRow.
void MacInteractiveIslandView::fitToolGroup()
{
    if (!toolRow_)
        return;
    // What the row leaves the group: its padding, Dictate, Send and the spacing between them.
    const auto* dictate = toolRow_->findChild<QToolButton*>(QStringLiteral("dictate-button"));
    // The 48 is the tool row's two side margins, 44 the width of Send and 3 * 4 the spacing.
    // Dictate asks for 15 + 3 + 16 = 34, so an island 600 wide leaves 600 - 48 - 48 - 34 - 44 - 12
    // = 414 points for the group.
    const int available = width() - 2 * islandOuterSide - 48 - dictate->sizeHint().width() - 44 - 3 * 4;
    // Goes from widest to narrowest and stops at the first that fits. Each form has to be applied
    // before it can be measured, and if none fits the last one, icons only, stays.
    for (const ToolVariant variant : {ToolVariant::labelled, ToolVariant::iconsWithModelName, ToolVariant::iconsOnly}) {
        applyToolVariant(variant);
        if (toolGroup_->sizeHint().width() <= available)
            return;
    }
}

void MacInteractiveIslandView::updateCardBorder()
{
    // The getter may be unset, and the card then counts as unfocused. The text binding has no such
    // test, so its getter must be set.
    static_cast<IslandCardFrame*>(card_)->setFocused(isFocused_.get ? isFocused_.get() : false);
}

void MacInteractiveIslandView::applyColors()
{
    // Faces take their colours when built; build them again in the new appearance.
    rebuildFace();
    update();
}

void MacInteractiveIslandView::resizeEvent(QResizeEvent* event)
{
    // Each new width is fitted again, including the first one, for which rebuildVoiceArea skips
    // the fitting.
    QWidget::resizeEvent(event);
    fitToolGroup();
}

void MacInteractiveIslandView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor page = Palette::pageBackground();
    // Keeps 97 percent of the page colour's alpha, so a trace of what lies behind the island shows
    // through.
    page.setAlphaF(0.97 * page.alphaF());
    painter.fillRect(rect(), page);

    // A soft shadow 4 points below the card, spread over a 12-point blur: the same at every paint of
    // a card of this size, so drawn from a kept pixmap.
    constexpr int rings = 6;
    constexpr qreal widest = 12.0 / 2;
    const QRect card = card_->geometry().translated(0, 4);
    // The pixmap is larger than the card by the widest ring on every side: a card of 300 by 100
    // needs 312 by 112.
    const QRectF area(0, 0, card.width() + 2 * widest, card.height() + 2 * widest);
    const QPixmap shadow = keptPixmap(QStringLiteral("compose-island-shadow"), area.size().toSize(),
        devicePixelRatioF(), [&](QPainter& onto) {
            onto.setRenderHint(QPainter::Antialiasing);
            onto.setPen(Qt::NoPen);
            // The blur is imitated by six faint shapes laid over each other. Each has alpha 255 *
            // 0.06 / 6 = 2.55, rounded to 3, so the outermost band has one layer and the area by
            // the card all six. The drawing uses only constants and the size; a palette colour
            // here could stay behind in the kept pixmap after the appearance changes.
            onto.setBrush(QColor(20, 10, 0, int(std::lround(255 * 0.06 / rings))));
            const QRectF shape = area.adjusted(widest, widest, -widest, -widest);
            for (int ring = rings; ring >= 1; --ring) {
                // For rings 6 down to 1 the spread comes out as 6, 5, 4, 3, 2 and 1 points. The
                // radius grows by the same amount, from 17 to 22, which keeps the corners
                // concentric with the card's.
                const qreal spread = 12.0 * ring / rings / 2;
                const qreal radius = islandCardRadius + spread;
                onto.drawRoundedRect(shape.adjusted(-spread, -spread, spread, spread), radius, radius);
            }
        });
    // An opaque card hides the shadow inside its outline: only the band around it is copied.
    if (Palette::panelBackground().alpha() == 255) {
        // Two overlapping rectangles are cut out of the clip, one inset by 16 at the sides and one
        // by 16 at top and bottom. Together they form a cross that spares the four 16-point corner
        // squares, where the shadow shows outside the rounding. The 1-point inset leaves the
        // outline's edge in the clip.
        const QRect inside = card_->geometry();
        const int corner = int(std::ceil(islandCardRadius));
        painter.setClipRegion(QRegion(rect()) - QRegion(inside.adjusted(corner, 1, -corner, -1))
            - QRegion(inside.adjusted(1, corner, -1, -corner)));
    }
    // card is already moved down by 4 points, and the pixmap begins a further 6 up and left of it,
    // which puts its top 2 points above the real card.
    painter.drawPixmap(QPointF(card.topLeft()) - QPointF(widest, widest), shadow);
}

} // namespace keldra
