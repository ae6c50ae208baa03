/*
 * Builds the panel that explains why a chart has no data: a symbol, a wrapping message and at most
 * one button. The constructor decides whether there is a button, and makeControl turns the issue's
 * action into a run or a restore button whose click calls the matching notebook callback with the
 * cell's id. The contents are built once from the issue, so a changed issue needs a new view.
 */
#include "notebooks/views/ChartReferenceIssueView.h"

#include "notebooks/views/NotebookRunButton.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace keldra {

ChartReferenceIssueView::ChartReferenceIssueView(const ChartReferenceIssue& issue,
                                                 const std::optional<NotebookActions>& actions, QWidget* parent)
    : RoundedPanel(Palette::warmPanelBackground, 1.0, parent)
{
    setObjectName(QStringLiteral("chartReferenceIssue"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("chart.bar.xaxis"), 13, Palette::secondaryLabel, this),
                      0, Qt::AlignTop);
    message_ = PaletteWidgets::text(QStringLiteral("chartReferenceMessage"), Fonts::system(13), Palette::secondaryLabel, this);
    message_->setText(issue.message);
    message_->setWordWrap(true);
    layout->addWidget(message_, 1, Qt::AlignTop);
    if (actions && issue.action) {
        control_ = makeControl(*issue.action, *actions);
        layout->addWidget(control_, 0, Qt::AlignTop);
    }
}

QWidget* ChartReferenceIssueView::makeControl(const ChartReferenceIssue::Action& action,
                                              const NotebookActions& actions)
{
    if (const auto* run = std::get_if<ChartReferenceIssue::Run>(&action)) {
        // Copied out because the click comes after the constructor has returned, when the issue it
        // was given by reference may be gone.
        const QString cellId = run->cellId;
        return new NotebookRunButton(
            actions.runGate, tr("Run the cell that makes this chart's data"),
            [run = actions.run, cellId] {
                if (run)
                    run(cellId);
            },
            actions.fixRunGate, tr("Run"), this);
    }
    // Reached for every action that is not Run. std::get throws std::bad_variant_access for
    // anything but Restore, so a new kind of action needs its own branch above.
    const QString cellId = std::get<ChartReferenceIssue::Restore>(action).cellId;
    QPushButton* button = Labels::plainButton(QStringLiteral("restoreCell"), tr("Restore cell"), Fonts::system(11), this);
    connect(button, &QPushButton::clicked, this, [restore = actions.restore, cellId] {
        if (restore)
            restore(cellId);
    });
    return button;
}

} // namespace keldra
