/*
 * Turns one display row of a chat message into widgets and keeps them in step with the row's
 * value. form() chooses the shape, and rebuild() empties the column through clear() and fills it
 * anew. For the tool, progress and notebook cards setRow() avoids that by passing the new value to
 * the widget already there. Pointers to parts are set only for the form on screen and are null
 * otherwise, which is what the tests on them rely on. A notebook card opens its tab through the
 * AppState that provideAppState() left on a widget further up.
 */
#include "chat/views/MacDisplayRow.h"

#include "app/AppState.h"
#include "chat/views/AgentProgressView.h"
#include "chat/views/ChatBubble.h"
#include "chat/views/ChatMarkdownText.h"
#include "chat/views/MacToolUseRow.h"
#include "chat/views/NotebookCardView.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/MarkdownStyle.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace keldra {

namespace {

constexpr char appStateProperty[] = "keldraAppState";
constexpr int numberMarkerWidth = 20;
constexpr int bulletMarkerWidth = 10;
constexpr qreal headingTracking = 0.5;

const QString reasoningLabel = QStringLiteral("Reasoning");
const QString questionLabel = QStringLiteral("Question");
const QString responseLabel = QStringLiteral("Response");

// A header that is all button: its labels let clicks through, and it draws no chrome of its own.
class ReasoningHeaderButton : public QAbstractButton {
public:
    explicit ReasoningHeaderButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The header is as large as its row of labels asks; before a layout is installed, the invalid
    // size states no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // QAbstractButton leaves this method pure virtual, so a body is required even though the child
    // labels do all the painting.
    void paintEvent(QPaintEvent*) override {}
};

// The first line of the reasoning as typed, cut with an ellipsis to the width it is given; an
// ellipsis also says that more lines follow.
class ReasoningPreviewLabel : public QLabel {
public:
    ReasoningPreviewLabel(QString content, QWidget* parent)
        : QLabel(parent)
        , content_(std::move(content))
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // The ignored width lets the layout make the label narrower than its text, which the
        // cutting in fit() depends on.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        fit();
    }

    const QString& content() const { return content_; }

    QSize sizeHint() const override
    {
        // Measured from the uncut line, since the text on show already depends on the current
        // width.
        return {fontMetrics().horizontalAdvance(firstLine()), fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        // The constructor cuts the text with the font it finds, and buildReasoning() sets another
        // one afterwards, so the cut has to be made again for the new letter widths.
        if (event->type() == QEvent::FontChange)
            fit();
    }

private:
    QString firstLine() const
    {
        const qsizetype end = content_.indexOf(u'\n');
        // "First\nSecond" becomes "First…", while a text without a line break is returned as it
        // is.
        return end < 0 ? content_ : content_.left(end) + QStringLiteral("\u2026");
    }

    void fit()
    {
        // The cut starts from the full first line each time, so a label that grows wider gets its
        // lost letters back. A width of 0 is raised to 1.
        const QString shown = fontMetrics().elidedText(firstLine(), Qt::ElideRight, std::max(width(), 1));
        if (shown != text())
            setText(shown);
    }

    QString content_;
};

// A Markdown view in another font than the shared default, kept when the appearance rebuilds it.
void followMarkdownFont(MarkdownText& text, const QFont& font)
{
    MarkdownText* target = &text;
    const auto apply = [target, font] {
        target->setFont(font);
        target->updateGeometry();
    };
    apply();
    // The closure holds its own copy of the font. The view is the connection's context, so the
    // connection ends when a rebuilt row's old view is deleted.
    QObject::connect(&Appearance::shared(), &Appearance::changed, target, apply);
}

QFont markdownBodyFont()
{
    return MarkdownText::style({}).font(MarkdownRole::body);
}

QLabel* passThroughLabel(const QString& name, const QFont& font, PaletteWidgets::Role colour, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(name, font, colour, parent);
    label->setTextFormat(Qt::PlainText);
    // Without this the label would take the press itself and the header button beneath would miss
    // the click.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

MacDisplayRow::MacDisplayRow(DisplayRow row, QWidget* parent)
    : QWidget(parent)
    , row_(std::move(row))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("chat-display-row"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(partSpacing);
    // The chevron is a pixmap with its colour drawn in, so it must be painted again for a new
    // appearance. Only an answer's reasoning row has one, hence the test.
    connect(&Appearance::shared(), &Appearance::changed, this, [this] {
        if (chevron_)
            paintChevron();
    });
    rebuild();
}

MacDisplayRow::Form MacDisplayRow::form(const DisplayRow& row)
{
    if (const auto* text = row.as<DisplayRow::Text>()) {
        // Labels are compared exactly and untranslated: "Reasoning" gives the folding form, while
        // "reasoning" would be shown as plain text.
        if (text->label == reasoningLabel)
            return Form::reasoning;
        if (text->label == questionLabel)
            return Form::question;
        return Form::text;
    }
    if (row.as<DisplayRow::BulletList>())
        return Form::bulletList;
    if (row.as<DisplayRow::NumberedList>())
        return Form::numberedList;
    if (row.as<DisplayRow::Instructions>())
        return Form::instructions;
    if (row.as<DisplayRow::ToolUse>())
        return Form::toolUse;
    if (row.as<DisplayRow::AgentProgressRow>())
        return Form::agentProgress;
    // Whatever matched nothing above counts as a notebook card, and rebuild() then dereferences it
    // as one. A new kind of row therefore needs its own branch before this line.
    return Form::notebookCard;
}

void MacDisplayRow::setRow(DisplayRow row)
{
    if (row == row_)
        return;
    // This has to be worked out before the move below, as it needs the old row's id and form.
    const bool sameRow = row.id() == row_.id() && form(row) == form(row_);
    row_ = std::move(row);
    // Reasoning that changes within the same row stays unfolded, while a different row starts
    // folded.
    if (!sameRow)
        isReasoningExpanded_ = false;
    // The cards keep their own state (the tool card's fold) when given the new value.
    if (sameRow && toolUse_) {
        // The same form and an existing tool card together mean that the new row holds tools, so
        // the pointer can be dereferenced; the two cases below rest on the same reasoning.
        toolUse_->setTools(row_.as<DisplayRow::ToolUse>()->tools);
        return;
    }
    if (sameRow && agentProgress_) {
        agentProgress_->setProgress(row_.as<DisplayRow::AgentProgressRow>()->progress);
        return;
    }
    if (sameRow && notebookCard_) {
        const auto* notebook = row_.as<DisplayRow::NotebookCardRow>();
        notebookCard_->setCard(notebook->card);
        notebookCard_->setProgress(notebook->progress);
        return;
    }
    // Text, list and instruction rows are not updated in place, so any change to them builds the
    // parts again.
    rebuild();
}

void MacDisplayRow::clear()
{
    // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
    // so the two are dealt with separately.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            retireMessagePart(widget);
        // The lines of a list are layouts nested in the column. Their markers and texts are
        // children of this row, not of the line, so each is retired before the line itself is
        // deleted as the item.
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* part = inner->takeAt(0)) {
                if (QWidget* widget = part->widget())
                    retireMessagePart(widget);
                delete part;
            }
        }
        delete item;
    }
    // Retired parts must no longer be reachable: setRow(), the appearance handler and a running
    // chevron turn all decide by these pointers.
    heading_ = nullptr;
    reasoningHeader_ = nullptr;
    chevron_ = nullptr;
    reasoningPreview_ = nullptr;
    markdown_ = nullptr;
    instructions_ = nullptr;
    listMarkers_.clear();
    listItems_.clear();
    toolUse_ = nullptr;
    agentProgress_ = nullptr;
    notebookCard_ = nullptr;
}

void MacDisplayRow::rebuild()
{
    clear();
    switch (form(row_)) {
    case Form::reasoning:
        buildReasoning(row_.as<DisplayRow::Text>()->content);
        break;
    case Form::question: {
        const auto* text = row_.as<DisplayRow::Text>();
        addHeading(text->label, true);
        QFont italic = markdownBodyFont();
        italic.setItalic(true);
        // The italic font goes through followMarkdownFont() so that it survives a change of
        // appearance.
        followMarkdownFont(*addMarkdown(text->content, column_), italic);
        break;
    }
    case Form::text: {
        const auto* text = row_.as<DisplayRow::Text>();
        if (showsHeading(*text))
            addHeading(text->label, true);
        addMarkdown(text->content, column_);
        break;
    }
    case Form::bulletList: {
        const auto* list = row_.as<DisplayRow::BulletList>();
        buildList(list->label, list->items, false);
        break;
    }
    case Form::numberedList: {
        const auto* list = row_.as<DisplayRow::NumberedList>();
        buildList(list->label, list->items, true);
        break;
    }
    case Form::instructions: {
        const auto* text = row_.as<DisplayRow::Instructions>();
        addHeading(text->label, false);
        instructions_ = PaletteWidgets::text(QStringLiteral("chat-row-instructions"), Fonts::system(12),
                                             &Palette::faintInk, this);
        instructions_->setTextFormat(Qt::PlainText);
        instructions_->setWordWrap(true);
        instructions_->setText(text->content);
        instructions_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        leaveContextMenuToMessage(*instructions_);
        column_->addWidget(instructions_);
        break;
    }
    case Form::toolUse:
        toolUse_ = new MacToolUseRow(row_.as<DisplayRow::ToolUse>()->tools, this);
        column_->addWidget(toolUse_);
        break;
    case Form::agentProgress:
        agentProgress_ = new AgentProgressView(row_.as<DisplayRow::AgentProgressRow>()->progress, this);
        column_->addWidget(agentProgress_);
        break;
    case Form::notebookCard: {
        const auto* notebook = row_.as<DisplayRow::NotebookCardRow>();
        // The callback reads row_ at the time of the click, so a card updated in place by setRow()
        // opens its current notebook.
        notebookCard_ = new NotebookCardView(notebook->card, notebook->progress, [this] { openNotebook(); }, this);
        column_->addWidget(notebookCard_);
        break;
    }
    }
    updateGeometry();
}

bool MacDisplayRow::showsHeading(const DisplayRow::Text& text)
{
    // Only the exact label "Response" is left out; the text then stands in the column without a
    // heading.
    return text.label != responseLabel;
}

QFont MacDisplayRow::headingFont(bool tracking)
{
    QFont font = Fonts::system(11, QFont::Medium);
    if (tracking)
        font.setLetterSpacing(QFont::AbsoluteSpacing, headingTracking);
    return font;
}

QLabel* MacDisplayRow::addHeading(const QString& label, bool tracking)
{
    heading_ =
        PaletteWidgets::text(QStringLiteral("chat-row-heading"), headingFont(tracking), &Palette::mutedInk, this);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    heading_->setText(label);
    column_->addWidget(heading_);
    return heading_;
}

MarkdownText* MacDisplayRow::addMarkdown(const QString& content, QLayout* into)
{
    MarkdownText* text = new ChatMarkdownText(content, this);
    text->setObjectName(QStringLiteral("chat-row-markdown"));
    into->addWidget(text);
    // Only a view placed straight in the column becomes markdown_. List items go into lines of
    // their own, and buildList() collects them in listItems_.
    if (into == column_)
        markdown_ = text;
    return text;
}

void MacDisplayRow::buildReasoning(const QString& content)
{
    auto* header = new ReasoningHeaderButton(this);
    header->setObjectName(QStringLiteral("chat-reasoning-header"));
    // The button has no text of its own, so assistive tools get the name from here.
    header->setAccessibleName(tr("Reasoning"));
    reasoningHeader_ = header;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    QFont titleFont = Fonts::system(11, QFont::Medium);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, headingTracking);
    QLabel* title = passThroughLabel(QStringLiteral("chat-reasoning-title"), titleFont, &Palette::mutedInk, header);
    title->setText(tr("Reasoning"));
    line->addWidget(title, 0, Qt::AlignVCenter);
    chevron_ = new QLabel(header);
    chevron_->setObjectName(QStringLiteral("chat-reasoning-chevron"));
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The angle jumps to its final value here; toggleReasoning() puts the old one back afterwards
    // if the turn is to be animated.
    chevronAngle_ = isReasoningExpanded_ ? 90 : 0;
    paintChevron();
    line->addWidget(chevron_, 0, Qt::AlignVCenter);
    if (!isReasoningExpanded_) {
        auto* preview = new ReasoningPreviewLabel(content, header);
        preview->setObjectName(QStringLiteral("chat-reasoning-preview"));
        preview->setFont(Fonts::system(11));
        preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        PaletteWidgets::followTextColour(*preview, &Palette::faintInk);
        reasoningPreview_ = preview;
        line->addWidget(preview, 1, Qt::AlignVCenter);
    } else {
        // With the preview gone, the stretch takes up the free width and keeps the title and
        // chevron at the left.
        line->addStretch(1);
    }
    connect(header, &QAbstractButton::clicked, this, &MacDisplayRow::toggleReasoning);
    column_->addWidget(header);

    if (isReasoningExpanded_) {
        MarkdownText* body = addMarkdown(content, column_);
        followMarkdownFont(*body, Fonts::system(12));
        PaletteWidgets::followTextColour(*body, &Palette::mutedInk);
    }
}

void MacDisplayRow::toggleReasoning()
{
    if (form(row_) != Form::reasoning)
        return;
    // Taken before rebuild() overwrites it. A second click halfway through opening finds about 45
    // here and turns from there back to 0 instead of jumping to 90 first.
    const qreal from = chevronAngle_;
    isReasoningExpanded_ = !isReasoningExpanded_;
    rebuild();
    // rebuild() has already drawn the chevron at its final angle, so nothing is left to do without
    // motion.
    if (MotionPreference::shared().reduceMotion())
        return;
    // The chevron turns over the same short ease as the fold.
    const qreal to = chevronAngle_;
    // Going back to the old angle before the next paint keeps the final position from flashing up
    // ahead of the turn.
    chevronAngle_ = from;
    paintChevron();
    auto* turn = new QVariantAnimation(this);
    turn->setDuration(150);
    turn->setEasingCurve(Easing::easeInOut());
    turn->setStartValue(from);
    turn->setEndValue(to);
    QLabel* chevron = chevron_;
    connect(turn, &QVariantAnimation::valueChanged, chevron, [this, chevron](const QVariant& angle) {
        // A rebuild during the turn replaces the chevron while this animation, a child of the row,
        // runs on. The comparison stops it from changing the angle of the new chevron.
        if (chevron != chevron_)
            return;
        chevronAngle_ = angle.toReal();
        paintChevron();
    });
    turn->start(QAbstractAnimation::DeleteWhenStopped);
}

void MacDisplayRow::paintChevron()
{
    // The caller must make sure that chevron_ is set. The pixmap is made for the label's pixel
    // ratio.
    chevron_->setPixmap(Symbols::turnedPixmap(QStringLiteral("chevron.right"), 9, Palette::faintInk(), chevronAngle_,
                                              chevron_->devicePixelRatioF()));
}

void MacDisplayRow::buildList(const QString& label, const std::vector<QString>& items, bool numbered)
{
    addHeading(label, false);
    const QFont markerFont = charterFont(QFont::Normal, 14);
    int position = 0;
    for (const QString& item : items) {
        ++position;
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel* marker = PaletteWidgets::text(QStringLiteral("chat-list-marker"), markerFont, &Palette::mutedInk, this);
        marker->setTextFormat(Qt::PlainText);
        // Numbers come from the order of the items, starting at "1.", so each rebuild counts
        // afresh.
        marker->setText(numbered ? tr("%1.").arg(position) : QStringLiteral("\u2022"));
        // A fixed width lines up the item texts: with the spacing of 8 they start 28 pixels from
        // the left in a numbered list and 18 in a bulleted one.
        marker->setFixedWidth(numbered ? numberMarkerWidth : bulletMarkerWidth);
        marker->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        line->addWidget(marker, 0, Qt::AlignTop);
        listMarkers_.push_back(marker);
        listItems_.push_back(addMarkdown(item, line));
        column_->addLayout(line);
    }
}

void MacDisplayRow::openNotebook()
{
    const auto* notebook = row_.as<DisplayRow::NotebookCardRow>();
    if (!notebook)
        return;
    // When no widget above provides an AppState, the click does nothing.
    if (AppState* state = appState())
        state->openTab(MacSection::write, notebook->card.notebookAssetId, notebook->card.title, MacViewHint::default_);
}

void MacDisplayRow::provideAppState(QWidget& holder, AppState& appState)
{
    // Stored as a plain QObject pointer, which QVariant handles without registering a type;
    // appState() casts it back.
    holder.setProperty(appStateProperty, QVariant::fromValue(static_cast<QObject*>(&appState)));
    QWidget* target = &holder;
    // Setting an invalid value removes the dynamic property, so no row finds a pointer to a
    // destroyed state. The holder is the context, which ends the connection if the holder goes
    // first.
    QObject::connect(&appState, &QObject::destroyed, target, [target] { target->setProperty(appStateProperty, {}); });
}

AppState* MacDisplayRow::appState() const
{
    // The search starts at the row itself and the nearest provider wins. It is made anew for each
    // call, so a row moved under another parent finds the state provided there.
    for (const QWidget* widget = this; widget; widget = widget->parentWidget()) {
        const QVariant provided = widget->property(appStateProperty);
        if (provided.isValid())
            return qobject_cast<AppState*>(provided.value<QObject*>());
    }
    return nullptr;
}

} // namespace keldra
