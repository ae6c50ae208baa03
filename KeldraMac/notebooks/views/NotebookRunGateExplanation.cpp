/*
 * The constructor lays out everything once from its own copy of the gate, and nothing is refreshed
 * later, so a changed gate needs a new widget. A click on the repair button goes straight to the
 * callback handed in, which may be empty.
 */
#include "notebooks/views/NotebookRunGateExplanation.h"

#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

NotebookRunGateExplanation::NotebookRunGateExplanation(NotebookRunGate gate, std::function<void()> fix, QWidget* parent)
    : QWidget(parent)
    , gate_(std::move(gate))
{
    setObjectName(QStringLiteral("run-gate-explanation"));
    // Here width is the class's constant of 300, which hides QWidget::width(). Fixing it gives the
    // wrapped explanation a known line length.
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(PaletteWidgets::symbol(gate_.symbol(), 13, Palette::label, this));
    QLabel* title = PaletteWidgets::text(QStringLiteral("run-gate-title"), Fonts::system(13, QFont::DemiBold),
                                         Palette::label, this);
    title->setText(gate_.title());
    heading->addWidget(title, 1);
    column->addLayout(heading);

    QLabel* explanation = PaletteWidgets::text(QStringLiteral("run-gate-explanation-text"), Fonts::system(12),
                                               Palette::secondaryLabel, this);
    explanation->setWordWrap(true);
    explanation->setText(gate_.explanation());
    column->addWidget(explanation);

    // An empty repair title means no button is made, and the callback is then dropped unused.
    if (const QString repair = gate_.repairTitle(); !repair.isEmpty()) {
        auto* button = new QPushButton(Labels::menuText(repair), this);
        button->setObjectName(QStringLiteral("run-gate-repair"));
        button->setFont(Fonts::system(11));
        button->setCursor(Qt::PointingHandCursor);
        // The accent is written into the sheet as a plain colour name, so the button keeps the
        // colour it was built with.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                             " border-radius: 5px; padding: 3px 10px; }")
                                  .arg(Palette::accent().name()));
        connect(button, &QPushButton::clicked, this, [fix = std::move(fix)] {
            if (fix)
                fix();
        });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
}

} // namespace keldra
