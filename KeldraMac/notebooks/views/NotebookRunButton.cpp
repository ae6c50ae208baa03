/*
 * A press goes one of two ways, decided by the gate held at that moment: an open gate calls the
 * run callback, a closed one builds a popover around a copy of the gate. Replacing the gate
 * restyles the button but leaves a popover already showing as it was built. The popover deletes
 * itself on close, and the guarded pointer to it then reads as null.
 */
#include "notebooks/views/NotebookRunButton.h"

#include "notebooks/views/NotebookRunGateExplanation.h"
#include "ui/Appearance.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace keldra {

NotebookRunButton::NotebookRunButton(NotebookRunGate gate, QString help, std::function<void()> run,
                                     std::function<void()> fix, const QString& label, QWidget* parent)
    : QToolButton(parent)
    , gate_(std::move(gate))
    , help_(std::move(help))
    , run_(std::move(run))
    , fix_(std::move(fix))
{
    setObjectName(QStringLiteral("notebook-run-button"));
    setText(Labels::menuText(label));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // The effect has to be installed before the first restyle(), which casts graphicsEffect() and
    // uses it without a null check.
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    connect(this, &QToolButton::clicked, this, &NotebookRunButton::pressed);
    connect(&Appearance::shared(), &Appearance::changed, this, &NotebookRunButton::restyle);
    restyle();
}

void NotebookRunButton::setGate(NotebookRunGate gate)
{
    gate_ = std::move(gate);
    restyle();
}

void NotebookRunButton::restyle()
{
    static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(gate_.isOpen() ? 1.0 : closedOpacity);
    setToolTip(Labels::plainToolTip(gate_.tooltip(help_)));
    setAccessibleDescription(gate_.isOpen() ? QString() : gate_.title());
    Labels::setTextColor(*this, Palette::primaryText());
}

bool NotebookRunButton::explaining() const
{
    return popover_ && popover_->isVisible();
}

NotebookRunGateExplanation* NotebookRunButton::explanation() const
{
    return popover_ ? popover_->findChild<NotebookRunGateExplanation*>() : nullptr;
}

void NotebookRunButton::pressed()
{
    if (gate_.isOpen()) {
        if (run_)
            run_();
        return;
    }
    showExplanation();
}

void NotebookRunButton::showExplanation()
{
    if (popover_)
        popover_->deleteLater();
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("run-gate-popover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setAutoFillBackground(true);
    QPalette colours = popover->palette();
    colours.setColor(QPalette::Window, Palette::cardBackground());
    popover->setPalette(colours);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    // The repair closes the popover first, then repairs.
    layout->addWidget(new NotebookRunGateExplanation(gate_, [this, popover] {
        // Closing only schedules the deletion, so this closure and the repair button that called
        // it outlive the call to fix_.
        popover->close();
        if (fix_)
            fix_();
    }, popover));
    popover_ = popover;
    // The size must be settled before the move, which centres on it: under a button 40 wide, a
    // popover 300 wide starts at 20 - 150 = -130, left of the button's edge.
    popover->adjustSize();
    popover->move(mapToGlobal(QPoint(width() / 2 - popover->width() / 2, height())));
    popover->show();
}

} // namespace keldra
