/*
 * Builds the whole guide as one vertical column in the constructor, which then stays as built. The
 * constructor adds the sections from top to bottom and skips those the guide lacks, and the add
 * functions append their own nested column to the one passed in. They read guide_ or references
 * into it, so it is stored before any of them runs. Widgets are children of the view or of a
 * container within it, and Qt deletes them with it.
 */
#include "codebase/views/AssistantGuideView.h"

#include "codebase/views/AssistantTerminalSetupView.h"
#include "codebase/views/AssistantValueRow.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Puts the weight last with a default, so ordinary text can leave it out. Callers pass an empty
// object name for text that gets no name of its own.
QLabel* paragraph(const QString& objectName, const QString& text, qreal size, PaletteWidgets::Role colour,
                  QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(size, weight), colour, parent);
}

// The returned layout has no parent yet. The caller has to hand it to addLayout or setLayout,
// which takes ownership; otherwise it would leak.
QVBoxLayout* stack(int spacing)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// The guide parameter is moved from in the initialiser list, so the body has to read guide_ and
// not guide.
AssistantGuideView::AssistantGuideView(AssistantGuide guide, std::optional<QString> toolPath, QWidget* parent)
    : QWidget(parent)
    , guide_(std::move(guide))
{
    setObjectName(QStringLiteral("assistant-guide"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(paragraph(QStringLiteral("assistant-guide-summary"), guide_.summary, 13, &Palette::label, this));
    // Tests only whether a notice is present: one that holds an empty text would still add a
    // paragraph.
    if (guide_.apiNotice)
        column->addWidget(paragraph(QStringLiteral("assistant-guide-api-notice"), *guide_.apiNotice, 12,
                                    &Palette::secondaryLabel, this));
    addSteps(*column);
    // The terminal setup depends on both conditions, so a terminal assistant without commands does
    // not get it, and toolPath then goes unused.
    if (!guide_.commands.isEmpty()) {
        addCommands(*column, guide_.commands);
        if (assistant_host::runsInTerminal(guide_.host))
            column->addWidget(new AssistantTerminalSetupView(guide_, guide_.server, toolPath, this));
    }
    if (guide_.connectorURL) {
        QVBoxLayout* connector = stack(4);
        connector->addWidget(paragraph(QString(), tr("Connector URL"), 11, &Palette::label, this, QFont::DemiBold));
        connector->addWidget(new AssistantValueRow(*guide_.connectorURL, *guide_.connectorURL, tr("connector URL"), true, this));
        column->addLayout(connector);
    }
    if (guide_.note)
        column->addWidget(paragraph(QStringLiteral("assistant-guide-note"), *guide_.note, 12, &Palette::secondaryLabel, this));
    if (guide_.fallback)
        addFallback(*column, *guide_.fallback);
    if (guide_.morningTask)
        addMorningTask(*column, *guide_.morningTask);
}

// Each step reads as one: "Step 2: Paste the connector URL below."
void AssistantGuideView::addSteps(QVBoxLayout& column)
{
    QVBoxLayout* steps = stack(8);
    for (int i = 0; i < guide_.steps.size(); ++i) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("assistant-guide-step"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel* mark = PaletteWidgets::equalDigits(QStringLiteral("assistant-guide-step-number"),
                                                   Fonts::system(12, QFont::DemiBold), &Palette::label, row);
        // The index starts at 0, so the first step shows "1." and its accessible name below uses
        // the same i + 1.
        mark->setText(QString::number(i + 1) + u'.');
        QLabel* text = paragraph(QString(), guide_.steps[i], 13, &Palette::label, row);
        // On the text's first baseline: both are drawn from their tops, and the smaller number
        // drops by the difference of the ascents.
        mark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // With ascents of 13 for the text and 12 for the number, the number gets a top margin of
        // 1. The max keeps the margin from going negative if the number's font is ever the taller
        // one. The metrics are read once, so the offset does not follow a later font change.
        mark->setContentsMargins(0, std::max(0, text->fontMetrics().ascent() - mark->fontMetrics().ascent()), 0, 0);
        line->addWidget(mark, 0, Qt::AlignTop);
        // The stretch of 1 gives the text all the width that the number leaves.
        line->addWidget(text, 1);
        // The number is filled in before the step's text, so a marker such as %1 inside that text
        // is not taken for a placeholder.
        row->setAccessibleName(tr("Step %1: %2").arg(i + 1).arg(guide_.steps[i]));
        // The row is read once, by its name; its parts are not read again on their own.
        for (QWidget* part : {static_cast<QWidget*>(mark), static_cast<QWidget*>(text)})
            accessibility::setHidden(part, true);
        steps->addWidget(row);
    }
    column.addLayout(steps);
}

void AssistantGuideView::addCommands(QVBoxLayout& column, const QStringList& commands)
{
    QVBoxLayout* rows = stack(4);
    for (const QString& command : commands)
        rows->addWidget(new AssistantValueRow(command, command, tr("command"), true, this));
    column.addLayout(rows);
}

// Collapsed each time the guide is shown; opening it is not kept.
void AssistantGuideView::addFallback(QVBoxLayout& column, const AssistantGuide::Fallback& fallback)
{
    // A widget and not a bare layout, because a widget can be shown or hidden as a whole. It has
    // to exist before the disclosure that receives it.
    auto* content = new QWidget(this);
    QVBoxLayout* inner = stack(8);
    content->setLayout(inner);
    // The gap of 8 under the disclosure sits inside the content, and the group's own spacing is 0,
    // so the gap goes away when the content is hidden.
    inner->setContentsMargins(0, 8, 0, 0);
    for (const QString& command : fallback.commands)
        inner->addWidget(new AssistantValueRow(command, command, tr("command"), true, content));
    inner->addWidget(paragraph(QString(), fallback.note, 12, &Palette::secondaryLabel, content));
    QVBoxLayout* group = stack(0);
    group->addWidget(assistantDisclosure(QStringLiteral("assistant-guide-fallback"), fallback.title, *content, this), 0,
                     Qt::AlignLeft);
    // Added after the disclosure so that it opens beneath it.
    group->addWidget(content);
    column.addLayout(group);
}

void AssistantGuideView::addMorningTask(QVBoxLayout& column, const AssistantGuide::MorningTask& task)
{
    QVBoxLayout* group = stack(4);
    group->addWidget(paragraph(QString(), task.title, 12, &Palette::label, this, QFont::DemiBold));
    group->addWidget(paragraph(QString(),
                               tr("Optional, once the plugin is installed: paste this into %1 and it creates the task.")
                                   .arg(assistant_host::title(guide_.host)),
                               12, &Palette::secondaryLabel, this));
    // The row gets the request text itself, while the title and explanations around it are
    // ordinary paragraphs.
    group->addWidget(new AssistantValueRow(task.request, task.request, tr("request"), true, this));
    group->addWidget(paragraph(QString(), task.note, 12, &Palette::secondaryLabel, this));
    column.addLayout(group);
}

} // namespace keldra
