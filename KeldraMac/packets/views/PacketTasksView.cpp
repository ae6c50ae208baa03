/*
 * Builds a scrolling checklist from a parsed tasks file and passes ticks on to the editing
 * actions. The constructor lays out a lasting frame, a notice line above a content column;
 * setInputs() stores new input and rebuild() empties and refills just that column. A tick runs
 * toggle(), which awaits the setTask action and shows its answer as the notice, and changes
 * neither the stored structure nor the row. New check marks therefore come with the next
 * setInputs().
 */
#include "packets/views/PacketTasksView.h"

#include "core/Detached.h"
#include "packets/PacketPresentation.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/MarkdownText.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace keldra {

PacketTasksView::PacketTasksView(PacketFileStructure structure, std::optional<PacketEditingActions> editing,
                                 QWidget* parent)
    : QWidget(parent)
    , structure_(std::move(structure))
    , editing_(std::move(editing))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("packet-tasks"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    inner_ = new QWidget(scroll);
    auto* column = new QVBoxLayout(inner_);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(16);
    // The notice sits beside content_, not in it, so rebuild() leaves the label and its text
    // alone.
    noticeText_ = packet_views::label(QStringLiteral("packet-task-notice"), QString(), Fonts::system(12), Palette::red, inner_, true);
    noticeText_->hide();
    column->addWidget(noticeText_);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(16);
    column->addLayout(content_);
    // The stretch takes up spare height, so a short list stays at the top.
    column->addStretch(1);
    scroll->setWidget(inner_);
    // Comes last, since rebuild() needs both inner_ and content_.
    rebuild();
}

void PacketTasksView::setInputs(PacketFileStructure structure, std::optional<PacketEditingActions> editing)
{
    structure_ = std::move(structure);
    editing_ = std::move(editing);
    rebuild();
}

void PacketTasksView::rebuild()
{
    // The column is emptied first, or the rows of the former input would stay above the new ones.
    packet_views::clear(*content_);
    if (!structure_.preamble.body.isEmpty())
        content_->addWidget(new MarkdownText({.content = structure_.preamble.body, .useSerif = true, .lineSpacing = 4}, inner_));
    const auto addRows = [&](QVBoxLayout& rows, const std::vector<PacketTaskItem>& tasks) {
        rows.setSpacing(8);
        for (const PacketTaskItem& task : tasks)
            rows.addWidget(makeRow(task, inner_));
    };
    if (const std::vector<PacketTaskItem> loose = ungroupedTasks(structure_); !loose.empty()) {
        auto* rows = new QVBoxLayout;
        addRows(*rows, loose);
        content_->addLayout(rows);
    }
    // A section without matching tasks still shows its title.
    for (const PacketSection& section : structure_.sections) {
        auto* block = new QVBoxLayout;
        block->setSpacing(8);
        block->addWidget(packet_views::label(QStringLiteral("packet-task-section"), section.title,
                                             Fonts::system(16, QFont::DemiBold), Palette::primaryText, inner_, true));
        auto* rows = new QVBoxLayout;
        addRows(*rows, sectionTasks(structure_, section));
        block->addLayout(rows);
        content_->addLayout(block);
    }
}

// Keeps the file's order. A structure without a task list gives an empty result, just like an
// empty list.
std::vector<PacketTaskItem> PacketTasksView::ungroupedTasks(const PacketFileStructure& structure)
{
    std::vector<PacketTaskItem> result;
    for (const PacketTaskItem& task : structure.tasks.value_or(std::vector<PacketTaskItem>{}))
        if (!task.group)
            result.push_back(task);
    return result;
}

std::vector<PacketTaskItem> PacketTasksView::sectionTasks(const PacketFileStructure& structure, const PacketSection& section)
{
    const std::optional<qint64> group = leadingGroupNumber(section.title);
    std::vector<PacketTaskItem> result;
    // Must come before the comparison: two empty optionals are equal, so a title without a number
    // would otherwise collect the very tasks that ungroupedTasks() already lists.
    if (!group)
        return result;
    // With a title whose leading number is 2, the tasks of group 2 are picked, in the file's
    // order. Two sections with the same number would both list them.
    for (const PacketTaskItem& task : structure.tasks.value_or(std::vector<PacketTaskItem>{}))
        if (task.group == group)
            result.push_back(task);
    return result;
}

// An override wins in both directions: a task done in the file with an override of false shows as
// not done. Overrides are keyed by id, so a task without one keeps the file's state.
bool PacketTasksView::isDone(const PacketTaskItem& task) const
{
    if (task.taskID && editing_) {
        const auto found = editing_->taskOverrides.find(*task.taskID);
        if (found != editing_->taskOverrides.end())
            return found->second;
    }
    return task.done;
}

// The isDone argument is the state the row shows now, so the action is asked for the opposite:
// true requests false. Without an id, editing actions or a setTask function the call does nothing.
void PacketTasksView::toggle(const PacketTaskItem& task, bool isDone)
{
    if (!task.taskID || !editing_ || !editing_->setTask)
        return;
    // Held here: the tick hands this view new actions before it answers.
    detach(
        this,
        [this, setTask = editing_->setTask, id = *task.taskID, done = !isDone](Bound bound) -> QCoro::Task<void> {
            setNotice(co_await bound(setTask(id, done)));
        },
        QStringLiteral("PacketTasksView"));
}

// No value hides the label and so clears the message of an earlier tick. The accessible name is
// set along with the text, so a screen reader reads the same words.
void PacketTasksView::setNotice(std::optional<QString> notice)
{
    notice_ = std::move(notice);
    noticeText_->setText(notice_.value_or(QString()));
    noticeText_->setAccessibleName(noticeText_->text());
    noticeText_->setVisible(notice_.has_value());
}

QWidget* PacketTasksView::makeRow(const PacketTaskItem& task, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Read once per row: the icon, the accessible name, the strike-out and the click handler share
    // it, so a click asks for the opposite of what this row shows, even if the overrides change
    // before the queued call runs.
    const bool done = isDone(task);
    auto* box = new QPushButton(row);
    box->setObjectName(QStringLiteral("packet-task-") + task.taskID.value_or(task.title));
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    box->setIcon(Symbols::icon(done ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 14,
                               done ? Palette::accent() : Palette::secondaryText()));
    box->setAccessibleName(done ? tr("Mark %1 not done").arg(task.title) : tr("Mark %1 done").arg(task.title));
    // These are conditions toggle() checks as well, so a read-only list or a task without an id
    // shows its box but takes no click.
    box->setEnabled(editing_.has_value() && task.taskID.has_value());
    // Queued: the tick changes the overrides, and with them these rows, this box among them.
    connect(box, &QPushButton::clicked, this, [this, task, done] { toggle(task, done); }, Qt::QueuedConnection);
    line->addWidget(box, 0, Qt::AlignTop);
    // The id 1.2 with the title "Write tests" reads "1.2 Write tests".
    const QString text = task.taskID ? *task.taskID + u' ' + task.title : task.title;
    QLabel* label = packet_views::label(QStringLiteral("packet-task-text"), text, Fonts::system(13),
                                        done ? Palette::secondaryText : Palette::primaryText, row, true);
    QFont font = label->font();
    font.setStrikeOut(done);
    label->setFont(font);
    line->addWidget(label, 1);
    return row;
}

} // namespace keldra
