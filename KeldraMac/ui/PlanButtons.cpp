/*
 * Builds the row of plan buttons and the two button kinds that go in it. The primary button keeps
 * two flags, busy and allowed; their setters go through applyState, which derives the enabled
 * state and the spinner's visibility and then has restyle rebuild the icon and the style sheet. A
 * change of appearance goes straight to restyle, since the colours are written into the style
 * sheet as text. Clicks and the keyboard shortcut end in the same clicked signal, which runs the
 * action.
 */
#include "ui/PlanButtons.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

namespace keldra {

namespace {

constexpr int planButtonSpinnerSide = 12;
constexpr int planButtonPadding = 12;

QString planButtonColour(const QColor& colour)
{
    return colour.name(QColor::HexArgb);
}

} // namespace

PlanActions::PlanActions(QWidget* parent)
    : QWidget(parent)
    , layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // This stretch takes the spare width and pushes the buttons to the trailing edge. It has to
    // stay the first item, because insertWidget counts past it.
    layout_->addStretch(1);
}

void PlanActions::addWidget(QWidget* widget)
{
    layout_->addWidget(widget, 0, Qt::AlignVCenter);
}

// The index counts from 0 among the buttons, so 0 lands at layout position 1, right after the
// stretch.
void PlanActions::insertWidget(int index, QWidget* widget)
{
    // Item 0 is the flexible space.
    layout_->insertWidget(index + 1, widget, 0, Qt::AlignVCenter);
}

PlanPrimaryButton::PlanPrimaryButton(const QString& title, std::optional<QString> systemImage, bool isBusy,
                                     bool isEnabled, bool usesDefaultShortcut, std::function<void()> action,
                                     QWidget* parent)
    : QPushButton(title, parent)
    , systemImage_(std::move(systemImage))
    , busy_(isBusy)
    , allowed_(isEnabled)
    , spinner_(new ProgressSpinner(Qt::white, this, planButtonSpinnerSide))
{
    setFont(Fonts::system(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // Calling an empty std::function throws, so without an action the click is left unconnected.
    if (action)
        connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    if (usesDefaultShortcut) {
        // Qt tells the main Return key from the keypad's Enter, so each gets a shortcut of its
        // own.
        for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, &PlanPrimaryButton::pressByKeys);
        }
    }
    connect(&Appearance::shared(), &Appearance::changed, this, &PlanPrimaryButton::restyle);
    applyState();
}

void PlanPrimaryButton::pressByKeys()
{
    // The qualified calls ask for the widget's effective state, which also covers a disabled or
    // hidden ancestor.
    if (!QWidget::isEnabled() || !QWidget::isVisible())
        return;
    // Moving the focus can run other widgets' handlers, and one of them may delete this button.
    // The guarded pointer turns null then, and it is tested first below, before a member is
    // touched.
    const QPointer<PlanPrimaryButton> self(this);
    setFocus(Qt::ShortcutFocusReason);
    // The edit handed over may have remade the buttons or ended the press's reason.
    if (self && QWidget::isEnabled() && QWidget::isVisible())
        click();
}

void PlanPrimaryButton::setBusy(bool busy)
{
    // An unchanged flag returns early, which spares a rebuild of the style sheet.
    if (busy_ == busy)
        return;
    busy_ = busy;
    applyState();
}

void PlanPrimaryButton::setAllowsPress(bool allowed)
{
    if (allowed_ == allowed)
        return;
    allowed_ = allowed;
    applyState();
}

void PlanPrimaryButton::setTitle(const QString& title)
{
    setText(title);
}

void PlanPrimaryButton::applyState()
{
    // Both flags count, so the end of a busy spell does not enable a button that is not allowed:
    // with allowed false, busy going from true to false leaves it disabled.
    setEnabled(allowed_ && !busy_);
    spinner_->setVisible(busy_);
    restyle();
}

void PlanPrimaryButton::restyle()
{
    const bool showsSymbol = !busy_ && systemImage_ && Symbols::exists(*systemImage_);
    // White on the accent, in both appearances.
    const QColor ink = Qt::white;
    setIcon(showsSymbol ? Symbols::icon(*systemImage_, 13, ink) : QIcon());
    spinner_->setTint(ink);
    // The spinner sits in the left padding, before the title.
    const int left = busy_ ? planButtonPadding + planButtonSpinnerSide + 6 : planButtonPadding;
    placeSpinner();
    // The disabled fill is the accent at 45 % of full opacity. A busy button shows it too, as busy
    // disables it.
    QColor faded = Palette::accent();
    faded.setAlphaF(0.45);
    // The left padding is 12 at rest and 12 + 12 + 6 = 30 while busy, so the title clears the
    // spinner. Each arg call fills the lowest markers still open, so the calls must keep the order
    // %1 and %2, %3, %4, %5.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                 " padding: 5px %3px 5px %4px; }"
                                 "QPushButton:disabled { background: %5; }")
                      .arg(planButtonColour(Palette::accent()), planButtonColour(ink))
                      .arg(planButtonPadding)
                      .arg(left)
                      .arg(planButtonColour(faded)));
}

// The spinner is in no layout and its place depends on the height, so it is set again at each
// resize.
void PlanPrimaryButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void PlanPrimaryButton::placeSpinner()
{
    // At a height of 28 the top is (28 - 12) / 2 = 8.
    spinner_->move(planButtonPadding, (height() - planButtonSpinnerSide) / 2);
}

PlanSecondaryButton::PlanSecondaryButton(const QString& title, std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent)
{
    setFont(Fonts::system(13));
    setCursor(Qt::PointingHandCursor);
    if (action)
        connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    connect(&Appearance::shared(), &Appearance::changed, this, &PlanSecondaryButton::restyle);
    restyle();
}

void PlanSecondaryButton::restyle()
{
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                 " padding: 4px 12px; }")
                      .arg(planButtonColour(Palette::controlBackground()), planButtonColour(Palette::label()),
                           planButtonColour(Palette::border())));
}

} // namespace keldra
