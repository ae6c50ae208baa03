/*
 * Shows one debugging tool at a time under a header with a segmented choice. The segments' ids in
 * the button group are the integer values of the modes, which is how a click finds its way to
 * `setMode` and back to a button. `setMode` then swaps the tool in the column, building the new
 * one through `makeTool` and destroying the old one.
 */
#include "logging/views/MacDebugInspectorView.h"

#include "logging/views/MacDebugElectricView.h"
#include "logging/views/MacDebugLocalStoresView.h"
#include "logging/views/MacDebugNetworkView.h"
#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int segmentedWidth = 320;

} // namespace

// The result is both the visible text and the accessible name of a segment, so changing a string
// here changes the interface.
QString MacDebugInspectorView::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::localStores:
        return QStringLiteral("Local Stores");
    case Mode::electric:
        return QStringLiteral("Electric");
    case Mode::network:
        break;
    }
    return QStringLiteral("Network");
}

MacDebugInspectorView::MacDebugInspectorView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent), env_(env)
{
    setObjectName(QStringLiteral("debug-inspector"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(QStringLiteral("Inspector"), this);
    title->setObjectName(QStringLiteral("debug-inspector.title"));
    title->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 18));
    const auto colourTitle = [title] { Labels::setTextColor(*title, Palette::strongSecondaryText()); };
    colourTitle();
    // The label is the connection's context, so the connection ends with the label whose pointer
    // the lambda holds.
    connect(&Appearance::shared(), &Appearance::changed, title, colourTitle);
    header->addWidget(title);
    header->addStretch(1);
    auto* segmented = new QWidget(this);
    segmented->setFixedWidth(segmentedWidth);
    auto* segmentRow = new QHBoxLayout(segmented);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    segments_ = new QButtonGroup(this);
    for (const Mode mode : modes) {
        auto* segment = new QPushButton(rawValue(mode), segmented);
        segment->setObjectName(QStringLiteral("debug-inspector.segment"));
        segment->setAccessibleName(rawValue(mode));
        segment->setCheckable(true);
        segment->setChecked(mode == mode_);
        // One of a segmented choice: read as a button, selected while it is the mode shown.
        ButtonAccessible::describe(*segment);
        // Set by hand because the button was checked before the handler below was connected. From
        // then on that handler keeps the property in step, also for the button that the group
        // unchecks.
        segment->setProperty("selected", mode == mode_);
        connect(segment, &QAbstractButton::toggled, segment, [segment](bool on) { segment->setProperty("selected", on); });
        segments_->addButton(segment, int(mode));
        segmentRow->addWidget(segment, 1);
    }
    // `idClicked` comes only from a user's click, so the `setChecked` in `setMode` does not call
    // back into it.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) { setMode(Mode(id)); });
    header->addWidget(segmented);
    column_->addLayout(header);
    column_->addWidget(PaletteWidgets::divider(&Palette::separator, this));
    tool_ = makeTool(mode_);
    column_->addWidget(tool_, 1);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// Works for clicks and for calls from code. The button is checked first, so the header is right
// even when the mode stays the same; in that case the tool and its state are kept.
void MacDebugInspectorView::setMode(Mode mode)
{
    segments_->button(int(mode))->setChecked(true);
    if (mode == mode_)
        return;
    mode_ = mode;
    // Nothing of the previous tool survives the switch.
    QWidget* next = makeTool(mode);
    column_->replaceWidget(tool_, next);
    // The old tool is deleted only after the new one has taken its place in the column. What was
    // typed into it, such as a filter, goes with it.
    delete tool_;
    tool_ = next;
}

// The new tool is a child of this view, which destroys it if no switch does so earlier.
QWidget* MacDebugInspectorView::makeTool(Mode mode)
{
    switch (mode) {
    case Mode::localStores:
        return new MacDebugLocalStoresView(env_, this);
    case Mode::electric:
        return new MacDebugElectricView(env_, ElectricSyncMonitor::shared(), this);
    case Mode::network:
        break;
    }
    return new MacDebugNetworkView(this);
}

// The colour is chosen at each painting, and the constructor's connection to `Appearance::changed`
// asks for a repaint when it may differ.
void MacDebugInspectorView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Appearance::shared().isDark() ? QColor(0x1C1917) : Palette::windowBackground());
}

} // namespace keldra
