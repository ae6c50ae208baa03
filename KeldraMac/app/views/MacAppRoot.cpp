/*
 * Builds the content of one main window: it sets the shared accent, puts the root view in a layout
 * without margins, and follows signals to keep that view's codebase designs and the highlight
 * colour current. Showing the window hands the model the callback that opens another one.
 */
#include "app/views/MacAppRoot.h"

#include "app/AppModel.h"
#include "app/MacViewEnvironment.h"
#include "launch/DirectLaunch.h"
#include "launch/DirectQuitCoordinator.h"
#include "launch/views/StuckServiceAlert.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "window/views/MacRootView.h"

#include <QPointer>
#include <QVBoxLayout>

namespace keldra {

MacAppRoot::MacAppRoot(AppModel& model, std::function<void()> openWindow, QWidget* parent)
    : QWidget(parent), model_(model), openWindow_(std::move(openWindow))
{
    setObjectName(QStringLiteral("app-root"));
    // The palette's accent tints every control and link, before any of them is made.
    Appearance::shared().setAccent(Palette::shared()[Palette::Entry::accent]);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rootView_ = new MacRootView(model.viewEnvironment(), DirectLaunch::shared(), this);
    layout->addWidget(rootView_);
    // The window can come before the program's start, which makes the codebase host.
    connect(&model, &AppModel::depsChanged, rootView_, [this] { rootView_->setCodebase(model_.codebaseDesigns()); });
    applyAccent();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacAppRoot::applyAccent);
    // The coordinator has one such slot, so the newest root's callback replaces an earlier one.
    // The guarded pointer turns null once this root is destroyed, and the alert is then asked for
    // without a window.
    DirectQuitCoordinator::shared().chooseWhenStuck = [root = QPointer<QWidget>(this)] {
        return StuckServiceAlert::ask(root ? root->window() : nullptr);
    };
}

void MacAppRoot::applyAccent()
{
    // Starts from the widget's present palette, so its other colours stay as they are.
    QPalette palette = this->palette();
    const QColor accent = Palette::accent();
    palette.setColor(QPalette::Highlight, accent);
    setPalette(palette);
}

void MacAppRoot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    model_.openMainWindow = openWindow_;
    model_.hideLaunchWindowIfNeeded();
}

} // namespace keldra
