/*
 * Shows proposed actions as clickable rows in up to two groups and starts what a click asks for.
 * setLists stores both lists and rebuild makes every row anew from them, each row carrying its
 * text, its key and its own copy of the entry it stands for. A click runs tap, which opens a draft
 * at once or starts the take callback and opens the resulting task when that finishes. The model
 * answers through signals: the pending key dims a row, an error fills the label at the bottom, and
 * a recorded take rebuilds the rows.
 */
#include "memories/views/MacMemoryPotentialActionsSection.h"

#include "actions/PotentialActionsModel.h"
#include "core/Detached.h"
#include "memories/views/MemoryViewParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal pendingRowOpacity = 0.6;
// The only link from a row widget back to the model's pending key: makeRow writes it and
// applyPending compares it, so both must use this name.
const char* const potentialActionKeyProperty = "potentialActionKey";

// A whole row that clicks; its labels let the mouse through to it.
class PotentialActionRowButton : public QAbstractButton {
public:
    explicit PotentialActionRowButton(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

protected:
    // Draws the hover fill alone; bullet, text, badge and arrow are child widgets that paint
    // themselves over it. A disabled row, whose action is being taken, gets no hover.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse() || !isEnabled())
            return;
        QPainter painter(this);
        QColor hover = Palette::quietFill();
        hover.setAlphaF(0.6f);
        painter.fillRect(rect(), hover);
    }
};

// Without the mouse attribute the label, lying over the button, would be the widget under the
// pointer instead of the row.
QLabel* potentialActionLabel(const QString& objectName, const QFont& font, QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// The section starts without groups; they come with the first setLists. groups_ is made without a
// parent and gets its owner when the column takes it in through addLayout.
MacMemoryPotentialActionsSection::MacMemoryPotentialActionsSection(PotentialActionsModel& model, Take take,
                                                                   OpenTab openTab, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , take_(std::move(take))
    , openTab_(std::move(openTab))
    , groups_(new QVBoxLayout)
    , error_(Labels::plainText(QStringLiteral("memory-potential-actions-error"), Fonts::system(12), this))
{
    setObjectName(QStringLiteral("memory-potential-actions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(memorySectionTitle(QStringLiteral("memory-potential-actions-title"),
                                         QStringLiteral("Potential actions"), this));
    groups_->setContentsMargins(0, 0, 0, 0);
    groups_->setSpacing(12);
    column->addLayout(groups_);
    error_->setWordWrap(true);
    column->addWidget(error_);

    // Colours are resolved when they are set, so the same step runs once now and again at each
    // appearance change.
    const auto paint = [this] { Labels::setTextColor(*error_, Palette::red()); };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, this, paint);
    connect(&model_, &PotentialActionsModel::pendingKeyChanged, this, &MacMemoryPotentialActionsSection::applyPending);
    connect(&model_, &PotentialActionsModel::errorMessageChanged, this, &MacMemoryPotentialActionsSection::applyError);
    // A take recorded here turns its row's badge to "Taken".
    connect(&model_, &PotentialActionsModel::takenHereChanged, this, &MacMemoryPotentialActionsSection::rebuild);
    // The model may already hold an error from before the section existed, and no signal would
    // report it; this also hides the label when there is none.
    applyError();
}

void MacMemoryPotentialActionsSection::setLists(std::vector<APIPotentialActions::Item> items,
                                                std::vector<APIPotentialActions::ThreadSuggestion> suggestions)
{
    // Equal lists keep the rows that are there. The count lets a call through while no group has
    // been made; with two empty lists that rebuild simply adds nothing.
    if (items == items_ && suggestions == suggestions_ && groups_->count() > 0)
        return;
    items_ = std::move(items);
    suggestions_ = std::move(suggestions);
    rebuild();
}

// A draft wins over a take: an item with both a draft and a task shows "Draft", which matches tap,
// where the draft is what opens.
MacMemoryPotentialActionsSection::RowText
MacMemoryPotentialActionsSection::rowText(const APIPotentialActions::Item& item) const
{
    RowText text;
    text.title = item.text;
    if (item.draftAssetId)
        text.badge = QStringLiteral("Draft");
    else if (model_.takenTaskId(item))
        text.badge = QStringLiteral("Taken");
    text.key = PotentialActionsModel::pendingKey(item);
    return text;
}

// The subject becomes the muted prefix: subject "Budget" with the action "Send the figures" reads
// "Budget · Send the figures". No "Taken" badge is worked out here, so the method needs no model
// and can be static.
MacMemoryPotentialActionsSection::RowText
MacMemoryPotentialActionsSection::rowText(const APIPotentialActions::ThreadSuggestion& suggestion)
{
    RowText text;
    text.prefix = suggestion.subject + QStringLiteral(" · ");
    if (suggestion.action) {
        text.title = suggestion.action->title;
        if (suggestion.action->draftAssetId)
            text.badge = QStringLiteral("Draft");
    }
    text.key = PotentialActionsModel::pendingKey(suggestion);
    return text;
}

// The badge replaces the invitation to act: "Draft: Send the figures" with one, "Take action: Send
// the figures" without.
QString MacMemoryPotentialActionsSection::accessibleText(const RowText& text)
{
    const QString label = text.prefix + text.title;
    if (text.badge.isEmpty())
        return QStringLiteral("Take action: ") + label;
    return text.badge + QStringLiteral(": ") + label;
}

void MacMemoryPotentialActionsSection::rebuild()
{
    discardLayoutItems(*groups_);
    // The threads group always has its header, while the meeting group gets one only to set it
    // apart from threads above it; alone it stands directly under the section's title.
    const bool showsThreads = !suggestions_.empty();
    if (showsThreads) {
        QWidget* group = makeGroup(QStringLiteral("In your threads"), true);
        group->setObjectName(QStringLiteral("memory-potential-actions-threads"));
        for (const APIPotentialActions::ThreadSuggestion& suggestion : suggestions_)
            group->layout()->addWidget(makeRow(rowText(suggestion), suggestion, group));
        groups_->addWidget(group);
    }
    if (!items_.empty()) {
        QWidget* group = makeGroup(QStringLiteral("From this meeting"), showsThreads);
        group->setObjectName(QStringLiteral("memory-potential-actions-meeting"));
        for (const APIPotentialActions::Item& item : items_)
            group->layout()->addWidget(makeRow(rowText(item), item, group));
        groups_->addWidget(group);
    }
    // New rows start enabled and undimmed, so a take still running must be marked on them again.
    applyPending();
}

// Returns an empty column that rebuild fills through the widget's layout. Its spacing is zero
// because dividers and the rows' own margins make the distances.
QWidget* MacMemoryPotentialActionsSection::makeGroup(const QString& header, bool showsHeader)
{
    auto* group = new QWidget(this);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (showsHeader) {
        QFont font = Fonts::system(11, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        QLabel* label = Labels::plainText(QStringLiteral("potential-actions-group-header"), font, group);
        label->setText(header.toUpper());
        label->setContentsMargins(0, 0, 0, 6);
        const auto paint = [label] { Labels::setTextColor(*label, Palette::mutedInk()); };
        paint();
        // The label is the connection's context, so the connection ends when a rebuild deletes the
        // label; with the section as context the lambda would go on using a deleted label.
        connect(&Appearance::shared(), &Appearance::changed, label, paint);
        column->addWidget(label);
    }
    return group;
}

// Returns a holder with the optional divider and the button, so the divider lies outside the area
// that clicks and dims.
QWidget* MacMemoryPotentialActionsSection::makeRow(const RowText& text, MemoryActionTap tapped, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->setSpacing(0);
    // Every row of a group but the first follows a divider.
    if (parent->findChildren<PotentialActionRowButton*>().size() > 0)
        holderColumn->addWidget(memoryViewDivider(QStringLiteral("potential-action-divider"), &Palette::faintHairline, holder));

    // Made after the search above, which also looks inside the holders: made earlier, the first
    // row would find itself and get a divider.
    auto* row = new PotentialActionRowButton(holder);
    row->setObjectName(QStringLiteral("potential-action-row"));
    row->setProperty(potentialActionKeyProperty, text.key);
    row->setAccessibleName(accessibleText(text));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->setSpacing(10);
    QLabel* bullet = potentialActionLabel(QStringLiteral("potential-action-bullet"), Fonts::named(QStringLiteral("Charter-Roman"), 15), row);
    bullet->setText(QStringLiteral("•"));
    line->addWidget(bullet, 0, Qt::AlignTop);

    auto* label = new QLabel(row);
    label->setObjectName(QStringLiteral("potential-action-label"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 15));
    // Rich text lets prefix and title have two colours and still wrap as one paragraph.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(label, 1, Qt::AlignTop);

    auto* trailing = new QWidget(row);
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 3, 0, 0);
    trailingLine->setSpacing(6);
    QLabel* badge = potentialActionLabel(QStringLiteral("potential-action-badge"), Fonts::system(12, QFont::Medium), trailing);
    badge->setText(text.badge);
    // A hidden badge takes neither width nor spacing, so the arrow then stands alone.
    badge->setVisible(!text.badge.isEmpty());
    trailingLine->addWidget(badge);
    auto* arrow = new QLabel(trailing);
    arrow->setFixedSize(12, 12);
    trailingLine->addWidget(arrow);
    line->addWidget(trailing, 0, Qt::AlignTop);

    // The texts come from the backend: escaped, never read as markup.
    const auto paint = [label, bullet, badge, arrow, text] {
        // The colours are part of the markup, so the whole text is set again when they change. One
        // arg call with all four values fills the places in a single pass, so a title containing
        // "%1" is not itself replaced.
        label->setText(QStringLiteral("<span style=\"color:%1\">%2</span><span style=\"color:%3\">%4</span>")
                           .arg(Palette::mutedInk().name(), text.prefix.toHtmlEscaped(),
                                Palette::primaryText().name(), text.title.toHtmlEscaped()));
        Labels::setTextColor(*bullet, Palette::faintInk());
        Labels::setTextColor(*badge, Palette::mutedInk());
        arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrow.right"), 12, Palette::mutedInk(), arrow->devicePixelRatioF()));
    };
    paint();
    connect(&Appearance::shared(), &Appearance::changed, row, paint);
    // The row keeps its own copy of the entry, so a click does not depend on positions in the
    // lists.
    connect(row, &QAbstractButton::clicked, this, [this, tapped = std::move(tapped)] { tap(tapped); });
    holderColumn->addWidget(row);
    return holder;
}

// The title chosen here names the tab for a draft as well as for a task.
void MacMemoryPotentialActionsSection::tap(const MemoryActionTap& tapped)
{
    // A draft opens as it is; anything else is taken first, and opens as the task it became.
    std::optional<QString> draft;
    QString title;
    if (const auto* item = std::get_if<APIPotentialActions::Item>(&tapped)) {
        draft = item->draftAssetId;
        title = item->text;
    } else {
        const auto& suggestion = std::get<APIPotentialActions::ThreadSuggestion>(tapped);
        // A suggestion without an action has no title of its own, so its subject names the tab.
        title = suggestion.action ? suggestion.action->title : suggestion.subject;
        if (suggestion.action)
            draft = suggestion.action->draftAssetId;
    }
    // Returns even without an openTab callback: an entry with a draft is never taken.
    if (draft) {
        if (openTab_)
            openTab_(MacSection::write, *draft, title);
        return;
    }
    if (!take_)
        return;
    // The take outlives the section when the tab goes away; it then touches only the app's tabs.
    detach([take = take_, openTab = openTab_, tapped, title]() -> QCoro::Task<void> {
        // Works only on the copies captured above and not on this, since the section may be gone
        // by the time the task resumes.
        auto taking = take(tapped);
        std::optional<QString> taskId = co_await std::move(taking);
        if (taskId && openTab)
            openTab(MacSection::tasks, *taskId, title);
    }, QStringLiteral("MacMemoryPotentialActionsSection"));
}

void MacMemoryPotentialActionsSection::applyPending()
{
    const std::optional<QString>& pending = model_.pendingKey();
    // Finds the rows by the object name makeRow gives them and visits them all, so the row that
    // was pending before is restored in the same pass.
    for (QAbstractButton* row : findChildren<QAbstractButton*>(QStringLiteral("potential-action-row"))) {
        const bool isPending = pending && row->property(potentialActionKeyProperty).toString() == *pending;
        // A disabled button emits no click, so the row cannot start a second take while its first
        // is pending.
        row->setEnabled(!isPending);
        if (isPending) {
            // The row takes ownership of the effect and deletes the one it had; setting null below
            // likewise deletes the dimming.
            auto* dim = new QGraphicsOpacityEffect(row);
            dim->setOpacity(pendingRowOpacity);
            row->setGraphicsEffect(dim);
        } else if (row->graphicsEffect()) {
            row->setGraphicsEffect(nullptr);
        }
    }
}

// Hides the label when there is no message, so that the column keeps no empty line for it.
void MacMemoryPotentialActionsSection::applyError()
{
    const std::optional<QString>& message = model_.errorMessage();
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
}

} // namespace keldra
