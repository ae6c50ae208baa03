/*
 * Shows the log of questions put to Codex as a list of groups that open and close. While the view
 * is shown, observe() waits for snapshots of the log, builds the groups and passes them to
 * setGroups(), which ends in render(). render() empties the list and buildRows() refills it in
 * batches as the scroll bar nears the end. At most one observation is current, held in
 * observation_: startObserving() does nothing while it is set, so stopObserving() has to come
 * first when the database changes. toggle() only changes expanded_ and renders the same groups
 * again.
 */
#include "codebase/views/CodexActivityView.h"

#include "codebase/CodexActivityLog.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "core/Timestamp.h"
#include "platform/DateFormatter.h"
#include "storage/AppDatabase.h"
#include "storage/ValueObservation.h"
#include "sync/ShapeSyncManager.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Rows made at a time as the list scrolls.
constexpr std::size_t rowBatch = 25;

using SnapshotObservation = ValueObservation<CodexActivityLog::Snapshot>;
using Kind = CodexQuestionGroup::Status::Kind;

// The style hint lets Qt fall back to a fixed-width font where no family has the name "monospace".
QFont monospaced(int points)
{
    QFont font = Fonts::system(points);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    return font;
}

QLabel* textLine(const QString& objectName, const QString& text, const QFont& font, PaletteWidgets::Role colour, QWidget* parent)
{
    QLabel* label = PaletteWidgets::paragraph(objectName, text, font, colour, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A smaller label at the top of a row lowered so that its first baseline meets the larger text's.
void onBaselineOf(QLabel& label, const QFont& larger)
{
    // With ascents of 12 for the larger font and 10 for the label, the label gets a top margin of
    // 2. A label whose own ascent is greater gets 0, not a negative margin.
    label.setContentsMargins(0, std::max(0, QFontMetrics(larger).ascent() - QFontMetrics(label.font()).ascent()), 0, 0);
}

// The open/close chevron as a semibold symbol in the faint ink, redrawn when the appearance changes.
void showChevron(QToolButton& button, bool open)
{
    const QString name = open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
    // The closure stays in the connection below, so it holds its own copy of the name. The
    // reference to the button is good for as long, because the button is the connection's context
    // and ends it when destroyed.
    const auto paint = [&button, name] {
        // The symbol is drawn for the button's pixel ratio and in the ink of the moment, which is
        // why a change of appearance needs a new pixmap.
        button.setIcon(QIcon(Symbols::pixmap(name, QRectF(0, 0, 11, 11), Symbols::Weight::semibold, Palette::faintInk(),
                                             button.devicePixelRatioF())));
    };
    button.setIconSize(QSize(11, 11));
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &button, paint);
}

// Closed groups show a few lines of each text only.
QLabel* limited(QLabel* label, bool open, int lines)
{
    // The limit is a height in the label's own font: a line spacing of 16 and 3 lines give at most
    // 48, and the rest is cut off. An open group's label gets no limit.
    if (!open)
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines);
    return label;
}

// The locale's own hour, minutes and seconds, without a date.
QString timeOfDay(const QDateTime& at)
{
    return date_formatter::fromSkeleton(timestamp::fromQDateTime(at), QStringLiteral("jms"), QTimeZone::systemTimeZone(), QLocale());
}

// The stored milliseconds count from the epoch in UTC; the overload above turns them into the
// system's time zone for display.
QString timeOfDay(std::int64_t atMs)
{
    return timeOfDay(QDateTime::fromMSecsSinceEpoch(atMs, QTimeZone::utc()));
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QFont font = Fonts::system(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    QLabel* label = PaletteWidgets::text(QStringLiteral("codex-heading"), font, &Palette::faintInk, parent);
    label->setText(text.toUpper());
    label->setContentsMargins(0, 4, 0, 0);
    return label;
}

// Returns the palette function, not a colour, so that whoever holds it can ask for the colour when
// it is needed. The switch has no default, which lets the compiler point out a kind that isn't
// listed.
PaletteWidgets::Role tint(Kind kind)
{
    switch (kind) {
    case Kind::failed:
    case Kind::notDelivered:
    case Kind::late:
        return &Palette::danger;
    case Kind::answered:
        return &Palette::accent;
    case Kind::working:
    case Kind::partial:
    case Kind::needsContext:
    case Kind::unknown:
        break;
    }
    return &Palette::mutedInk;
}

// A capsule of the tint at 12 %: a small spinner while working, then the label.
QWidget* statusChip(const CodexQuestionGroup::Status& status, QWidget* parent)
{
    const PaletteWidgets::Role colour = tint(status.kind);
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("codex-status-chip"));
    const QColor fill = colour();
    // An alpha of 31 out of 255 is the 12 %. The selector names the chip, so the background and
    // radius don't pass to the label and spinner inside it.
    chip->setStyleSheet(QStringLiteral("QFrame#codex-status-chip { background: rgba(%1, %2, %3, 31); border-radius: 8px; }")
                            .arg(QString::number(fill.red()), QString::number(fill.green()), QString::number(fill.blue())));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    if (status.kind == Kind::working)
        row->addWidget(PaletteWidgets::spinner(colour, 10, chip), 0, Qt::AlignVCenter);
    QLabel* label = PaletteWidgets::text(QStringLiteral("codex-status"), Fonts::system(10, QFont::DemiBold), colour, chip);
    label->setText(status.label());
    label->setAccessibleName(QObject::tr("Status: %1").arg(status.label()));
    row->addWidget(label, 0, Qt::AlignVCenter);
    return chip;
}

// Closed, the answer is cut to three lines and followed by a count. Open, it is shown in full with
// findings, options, unknowns and questions, where an empty section leaves out its heading too.
QWidget* answerView(const CodexAnswer& answer, bool open, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("codex-answer"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(limited(textLine(QStringLiteral("codex-answer-text"), answer.answer, Fonts::system(13), &Palette::ink, view), open, 3));
    if (!open) {
        // Adds up the citations of all findings: two findings with 2 and 1 of them read as "2
        // findings · 3 code references".
        std::size_t citations = 0;
        for (const CodexAnswer::Finding& finding : answer.findings)
            citations += finding.citations.size();
        column->addWidget(textLine(QStringLiteral("codex-answer-summary"),
                               QObject::tr("%1 findings · %2 code references").arg(answer.findings.size()).arg(citations),
                               Fonts::system(11), &Palette::faintInk, view));
        return view;
    }
    const auto bullets = [&](const QString& title, const QStringList& entries) {
        if (entries.isEmpty())
            return;
        column->addWidget(heading(title, view));
        for (const QString& entry : entries)
            column->addWidget(textLine(QString(), QObject::tr("• %1").arg(entry), Fonts::system(12), &Palette::ink, view));
    };
    if (!answer.findings.empty())
        column->addWidget(heading(QStringLiteral("Findings"), view));
    for (const CodexAnswer::Finding& finding : answer.findings) {
        auto* block = new QVBoxLayout;
        block->setSpacing(3);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        const QFont detailFont = Fonts::system(12);
        QLabel* kind = textLine(QStringLiteral("codex-finding-kind"), finding.kind, Fonts::system(10, QFont::DemiBold), &Palette::accent, view);
        // The kind is set in a smaller font than the detail beside it, so it is lowered to share
        // the detail's first baseline.
        onBaselineOf(*kind, detailFont);
        row->addWidget(kind, 0, Qt::AlignTop);
        row->addWidget(textLine(QStringLiteral("codex-finding-detail"), finding.detail, detailFont, &Palette::ink, view), 1);
        block->addLayout(row);
        // The citations go below the row, not into it, so they start at the left edge under the
        // kind.
        for (const CodexAnswer::Citation& citation : finding.citations)
            block->addWidget(textLine(QStringLiteral("codex-citation"), citation.label(), monospaced(11), &Palette::mutedInk, view));
        column->addLayout(block);
    }
    if (!answer.options.empty())
        column->addWidget(heading(QStringLiteral("Options"), view));
    for (const CodexAnswer::Option& option : answer.options) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(textLine(QStringLiteral("codex-option-approach"), option.approach, Fonts::system(12, QFont::Medium), &Palette::ink, view));
        block->addWidget(textLine(QStringLiteral("codex-option-consequences"), option.consequences, Fonts::system(12), &Palette::mutedInk, view));
        column->addLayout(block);
    }
    bullets(QStringLiteral("Could not determine"), answer.unknowns);
    bullets(QStringLiteral("Asks"), answer.questions);
    return view;
}

} // namespace

CodexActivityView::CodexActivityView(std::shared_ptr<ShapeSyncManager> sync, QWidget* parent)
    : QWidget(parent), sync_(std::move(sync))
{
    setObjectName(QStringLiteral("codex-activity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 56, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = PaletteWidgets::text(QStringLiteral("codex-title"), Fonts::named(QStringLiteral("Charter-Bold"), 20),
                                         &Palette::ink, this);
    title->setText(tr("Codex"));
    title->setAccessibleName(tr("Codex"));
    accessibility::markHeading(title);
    titles->addWidget(title);
    titles->addWidget(PaletteWidgets::paragraph(
        QStringLiteral("codex-subtitle"),
        PlatformWords::local(tr("The questions Keldra asked Codex about your code, and its answers. Kept on this Mac.")), Fonts::system(13),
        &Palette::faintInk, this));
    header->addLayout(titles, 1);
    clear_ = new QPushButton(tr("Clear"), this);
    clear_->setObjectName(QStringLiteral("codex-clear"));
    clear_->setAccessibleName(tr("Clear"));
    clear_->setAutoDefault(false);
    connect(clear_, &QPushButton::clicked, this, &CodexActivityView::clear);
    header->addWidget(clear_, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(PaletteWidgets::divider(&Palette::faintHairline, this));

    auto* body = new QWidget(this);
    // render() picks the page by number: the list must be added first, as 0, and the empty page
    // second, as 1.
    body_ = new QStackedLayout(body);
    scroll_ = new QScrollArea(body);
    scroll_->setObjectName(QStringLiteral("codex-groups"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll_);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(16, 0, 16, 0);
    rows_->setSpacing(0);
    scroll_->setWidget(list);
    body_->addWidget(scroll_);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Scrolling calls this through the value. The range is needed as well: when the first rows
    // don't fill the viewport there is nothing to scroll, and only the range changing after layout
    // brings the next batch.
    connect(bar, &QScrollBar::valueChanged, this, &CodexActivityView::buildWhileNearTheEnd);
    connect(bar, &QScrollBar::rangeChanged, this, &CodexActivityView::buildWhileNearTheEnd);
    auto* empty = new QWidget(body);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch();
    emptyColumn->addWidget(PaletteWidgets::symbol(QStringLiteral("text.bubble"), 32, &Palette::faintFill, empty), 0, Qt::AlignHCenter);
    emptyText_ = PaletteWidgets::text(QStringLiteral("codex-empty"), Fonts::named(QStringLiteral("Charter-Roman"), 15),
                                      &Palette::faintInk, empty);
    emptyColumn->addWidget(emptyText_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    body_->addWidget(empty);
    column->addWidget(body, 1);
    // sync_ may be null; the view then never gets a database and stays on its empty page.
    if (sync_)
        connect(sync_.get(), &ShapeSyncManager::databaseChanged, this, [this] {
            // The old database's pool closes next: its observation ends first.
            stopObserving();
            // A hidden view is left without an observation; showEvent() starts one on the new
            // database.
            if (isVisible())
                startObserving();
        });
    // Sets the empty text, the page and the Clear button before any snapshot has arrived.
    render();
}

CodexActivityView::~CodexActivityView()
{
    stopObserving();
}

// A restore after minimising also comes through here and does no harm: the observation was kept,
// so startObserving() returns at once.
void CodexActivityView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startObserving();
}

// Only a real hide ends the observation; a minimised window keeps following the log.
void CodexActivityView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        stopObserving();
}

void CodexActivityView::startObserving()
{
    if (observation_)
        return;
    // Without a database the groups of an earlier one must not stay on screen, so the list is
    // emptied. observation_ stays unset, and a later call can still start.
    if (!sync_ || !sync_->database()) {
        setGroups({});
        return;
    }
    // The only place where a failure is forgotten: the message about the unreadable log lasts
    // until an observation starts anew.
    failed_ = false;
    // The source is shared with the coroutine, so stopObserving() can drop its own hold at once
    // while the coroutine still reads the stop request.
    observation_ = std::make_shared<std::stop_source>();
    detach(this, [this, database = sync_->database(), stop = observation_](Bound bound) -> QCoro::Task<void> {
        co_await bound(observe(database, stop));
    }, QStringLiteral("CodexActivityView"));
}

void CodexActivityView::stopObserving()
{
    // The request must come before the reset, which gives up the only hold this view has on the
    // source. With nothing running both steps do nothing, so the method can be called at any time.
    if (observation_)
        observation_->request_stop();
    observation_.reset();
}

// A failed read keeps what the list showed; the log is read again only when the view starts anew.
QCoro::Task<void> CodexActivityView::observe(std::shared_ptr<AppDatabase> database, std::shared_ptr<std::stop_source> stop)
{
    auto observation = std::make_shared<SnapshotObservation>(database->dbQueue(), &CodexActivityLog::fetch);
    // Cancels the observation as soon as a stop is requested; the loop condition alone is not
    // looked at while the coroutine waits for a value. If the stop came earlier, the callback runs
    // right here.
    const std::stop_callback stopping(stop->get_token(), [observation] { observation->cancel(); });
    const Bound bound(this);
    while (!stop->stop_requested()) {
        std::shared_ptr<const CodexActivityLog::Snapshot> snapshot;
        std::exception_ptr failure;
        // The failure is put into the exception pointer instead of being thrown, so it can be
        // shown below.
        co_await bound(keepingFailure(nextObservedValue(observation, snapshot), failure));
        if (failure) {
            // groups_ is left as it is. If it holds rows they stay up and the message is not seen,
            // as render() shows the empty page only when there are no groups.
            failed_ = true;
            render();
        }
        // The stop is tested again because it may have come during the wait, and a snapshot of the
        // old database must not replace what is shown now. After a failure observation_ remains
        // set, so only stopObserving() followed by startObserving() reads the log again.
        if (failure || !snapshot || stop->stop_requested())
            co_return;
        setGroups(CodexQuestionGroup::build(snapshot->questions, snapshot->replies));
    }
}

// Removes the log from the database only. groups_ is not touched, so the rows go when the
// observation delivers its next snapshot; if the write fails, the failure is dropped and the list
// stays.
void CodexActivityView::clear()
{
    if (!sync_ || !sync_->database())
        return;
    detach(this, [database = sync_->database()](Bound bound) -> QCoro::Task<void> {
        std::exception_ptr ignored;
        co_await bound(keepingFailure(database->dbQueue()->writeAsync(&CodexActivityLog::clear), ignored));
    }, QStringLiteral("CodexActivityView"));
}

void CodexActivityView::toggle(const QString& id)
{
    // erase() returns how many entries it removed: 1 means the group was open and is now closed, 0
    // means it was closed and is opened.
    if (!expanded_.erase(id))
        expanded_.insert(id);
    render();
}

void CodexActivityView::setGroups(std::vector<CodexQuestionGroup> groups)
{
    groups_ = std::move(groups);
    render();
}

void CodexActivityView::render()
{
    // The rows are made from nothing each time, so what a row shows must come from groups_ and
    // expanded_.
    discardLayoutItems(*rows_);
    clear_->setEnabled(!groups_.empty());
    emptyText_->setText(failed_ ? tr("The log could not be read") : tr("Nothing from Codex yet"));
    body_->setCurrentIndex(groups_.empty() ? 1 : 0);
    // A new snapshot keeps as many rows as were shown, so the place in the list stays.
    const std::size_t shown = std::max(built_, rowBatch);
    // buildRows() counts on from built_, and the layout has just been emptied, so it must start at
    // 0. With 50 rows built before, 50 are asked for again; with none, the first 25.
    built_ = 0;
    buildRows(shown);
}

void CodexActivityView::buildRows(std::size_t count)
{
    // The stretch at the end keeps a short list at the top. It has to go before rows are added, or
    // they would land below it, and a new one is put at the end. takeAt() hands over ownership,
    // hence the delete. After render() has emptied the layout there is none to remove.
    if (QLayoutItem* stretch = rows_->count() > 0 ? rows_->itemAt(rows_->count() - 1) : nullptr; stretch && stretch->spacerItem())
        delete rows_->takeAt(rows_->count() - 1);
    QWidget* list = rows_->parentWidget();
    // With 60 groups, 50 built and 25 asked for, this stops at 60.
    const std::size_t end = std::min(groups_.size(), built_ + count);
    for (; built_ < end; ++built_)
        rows_->addWidget(groupRow(groups_[built_], list));
    rows_->addStretch();
}

// Builds another batch once less than one viewport height is left below. With a maximum of 2000
// and a viewport of 600, a value of 1500 leaves 500 and builds, while 1300 leaves 700 and doesn't.
// The new rows change the range, which calls this again until enough is built or the groups run
// out.
void CodexActivityView::buildWhileNearTheEnd()
{
    const QScrollBar* bar = scroll_->verticalScrollBar();
    if (built_ < groups_.size() && bar->maximum() - bar->value() < scroll_->viewport()->height())
        buildRows(rowBatch);
}

QWidget* CodexActivityView::groupRow(const CodexQuestionGroup& group, QWidget* parent)
{
    // Open groups are remembered by id, not by position, so they stay open when a new snapshot
    // moves them.
    const bool open = expanded_.contains(group.id);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("codex-group"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(groupContent(group, open, row), 1);
    auto* toggle = new QToolButton(row);
    toggle->setObjectName(QStringLiteral("codex-toggle"));
    toggle->setAutoRaise(true);
    toggle->setFixedSize(24, 24);
    showChevron(*toggle, open);
    toggle->setAccessibleName(open ? tr("Show less") : tr("Show all"));
    // The id is copied because a new snapshot replaces the group while the button may still exist.
    // The method needs this-> as the button's variable hides its name.
    connect(toggle, &QToolButton::clicked, this, [this, id = group.id] { this->toggle(id); });
    line->addWidget(toggle, 0, Qt::AlignTop);
    column->addLayout(line);
    column->addWidget(PaletteWidgets::divider(&Palette::faintHairline, row));
    return row;
}

// Puts together the status and time, the question, the status note, the answer or what stands in
// for it, and the progress. An open group shows the texts in full, a closed one cuts them short or
// leaves them out.
QWidget* CodexActivityView::groupContent(const CodexQuestionGroup& group, bool open, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* status = new QHBoxLayout;
    status->setSpacing(8);
    status->addWidget(statusChip(group.status, content));
    if (group.askedAt)
        status->addWidget(textLine(QStringLiteral("codex-asked"), timeOfDay(*group.askedAt), monospaced(11), &Palette::faintInk, content));
    status->addStretch();
    column->addLayout(status);
    const QFont questionFont = Fonts::system(13, QFont::DemiBold);
    column->addWidget(limited(group.question
                                  ? textLine(QStringLiteral("codex-question"), *group.question, questionFont, &Palette::ink, content)
                                  : textLine(QStringLiteral("codex-question"), QStringLiteral("Question not recorded"), questionFont,
                                                   &Palette::faintInk, content),
                              open, 2));
    if (const std::optional<QString> note = group.status.note())
        column->addWidget(textLine(QStringLiteral("codex-note"), *note, Fonts::system(12), &Palette::mutedInk, content));
    // A parsed answer is preferred. The raw final text appears only when there is none and the
    // group is open, with " …" added if the record was truncated.
    if (group.answer)
        column->addWidget(answerView(*group.answer, open, content));
    else if (open && group.rawFinal)
        column->addWidget(textLine(QStringLiteral("codex-raw"),
                                         group.rawFinal->text + (group.rawFinal->truncated ? QStringLiteral(" …") : QString()),
                                         monospaced(12), &Palette::ink, content));
    // A closed group still being worked on shows just its latest progress, cut to two lines;
    // back() needs the test for an empty list.
    if (!open && group.status.kind == Kind::working && !group.progress.empty())
        column->addWidget(limited(textLine(QStringLiteral("codex-last"), group.progress.back().text, Fonts::system(12),
                                                 &Palette::mutedInk, content),
                                  false, 2));
    // An open group lists its progress whatever its status, so the steps can still be read after
    // the answer has come.
    if (open && !group.progress.empty()) {
        column->addWidget(heading(tr("While working"), content));
        for (const CodexReplyRecord& reply : group.progress) {
            auto* progress = new QHBoxLayout;
            progress->setSpacing(8);
            const QFont textFont = Fonts::system(12);
            QLabel* time = textLine(QStringLiteral("codex-progress-time"), timeOfDay(reply.atMs), monospaced(11), &Palette::faintInk, content);
            onBaselineOf(*time, textFont);
            progress->addWidget(time, 0, Qt::AlignTop);
            progress->addWidget(textLine(QStringLiteral("codex-progress"), reply.text, textFont, &Palette::mutedInk, content), 1);
            column->addLayout(progress);
        }
    }
    return content;
}

} // namespace keldra
