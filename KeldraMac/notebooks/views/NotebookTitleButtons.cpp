/*
 * Keeps the outline switch and the Run All button in step with the chrome's current editor,
 * notebook and Python state. Signals from the chrome, the service and the appearance lead to one
 * of the render methods, which read the state anew instead of taking it from the signal. The
 * editor can be replaced, so follow moves the one connection that depends on it before rendering.
 * Clicks ask the chrome for its editor at that moment, and the outline button is redrawn through
 * the editor's signal.
 */
#include "notebooks/views/NotebookTitleButtons.h"

#include "notebooks/NotebookChrome.h"
#include "notebooks/NotebookEditor.h"
#include "notebooks/NotebookRunGate.h"
#include "notebooks/SandcellService.h"
#include "notebooks/views/NotebookRunButton.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace keldra {

namespace {

constexpr int titleButtonSide = 28;
constexpr int titleSymbolSize = 13;

QString titleButtonStyle(const std::optional<QColor>& fill)
{
    // The fill is written with its alpha, which a plain RGB name would drop, turning the faint
    // highlight into a solid one.
    const QString background = fill ? fill->name(QColor::HexArgb) : QStringLiteral("transparent");
    return QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; }").arg(background);
}

// The tint is drawn into the icon and the fill written into the style sheet, so both must be set
// again when state or appearance changes; the render methods do so on each call.
void styleTitleButton(QToolButton& button, const QString& symbol, const QColor& tint, const std::optional<QColor>& fill)
{
    button.setFixedSize(titleButtonSide, titleButtonSide);
    button.setIconSize(QSize(titleSymbolSize, titleSymbolSize));
    button.setIcon(Symbols::icon(symbol, titleSymbolSize, tint));
    button.setToolButtonStyle(Qt::ToolButtonIconOnly);
    button.setStyleSheet(titleButtonStyle(fill));
}

} // namespace

const QString NotebookTitleButtons::runAllHelp =
    QStringLiteral("Run every runnable cell in order (Restart and Run All is in the \u2026 menu)");

NotebookTitleButtons::NotebookTitleButtons(NotebookChrome& chrome, SandcellService* service, QWidget* parent)
    : QWidget(parent), chrome_(chrome), service_(service ? *service : SandcellService::shared())
{
    setObjectName(QStringLiteral("notebook-title-buttons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    outline_ = new QToolButton(this);
    outline_->setObjectName(QStringLiteral("notebook-outline-button"));
    outline_->setAccessibleName(tr("Outline"));
    outline_->setCursor(Qt::PointingHandCursor);
    connect(outline_, &QToolButton::clicked, this, &NotebookTitleButtons::toggleOutline);
    row->addWidget(outline_, 0, Qt::AlignVCenter);

    connect(&chrome_, &NotebookChrome::editorChanged, this, &NotebookTitleButtons::follow);
    connect(&chrome_, &NotebookChrome::notebookIdChanged, this, &NotebookTitleButtons::render);
    connect(&chrome_, &NotebookChrome::hasRunnableCellsChanged, this, &NotebookTitleButtons::render);
    connect(&service_, &SandcellService::setupChanged, this, &NotebookTitleButtons::renderRunAll);
    connect(&service_, &SandcellService::notebooksChanged, this, &NotebookTitleButtons::renderRunAll);
    connect(&Appearance::shared(), &Appearance::changed, this, &NotebookTitleButtons::render);
    follow();
}

NotebookRunButton* NotebookTitleButtons::runAllButton() const
{
    return runAll_;
}

void NotebookTitleButtons::follow()
{
    // On the first call, from the constructor, there is no connection yet and this does nothing.
    // Later it keeps a replaced editor from still triggering renderOutline.
    disconnect(editorWatch_);
    if (NotebookEditor* editor = chrome_.editor())
        editorWatch_ = connect(editor, &NotebookEditor::showsOutlineChanged, this, &NotebookTitleButtons::renderOutline);
    render();
}

void NotebookTitleButtons::toggleOutline()
{
    // Nothing is redrawn here: the editor's showsOutlineChanged leads to renderOutline.
    if (NotebookEditor* editor = chrome_.editor())
        editor->setShowsOutline(!editor->showsOutline());
}

void NotebookTitleButtons::render()
{
    renderOutline();
    renderRunAll();
}

void NotebookTitleButtons::renderOutline()
{
    // Without an editor the switch stays in place, drawn as off.
    const bool shows = chrome_.editor() && chrome_.editor()->showsOutline();
    std::optional<QColor> fill;
    if (shows) {
        fill = Palette::warmAccent();
        fill->setAlphaF(0.1f);
    }
    styleTitleButton(*outline_, QStringLiteral("sidebar.left"), shows ? Palette::warmAccent() : Palette::mutedForeground(),
                     fill);
    outline_->setToolTip(shows ? tr("Hide the outline") : tr("Show the outline"));
}

void NotebookTitleButtons::renderRunAll()
{
    const bool offered = chrome_.hasRunnableCells() && chrome_.editor();
    if (!offered) {
        // Deleting the button also clears the QPointer, so runAllButton returns null and the next
        // offer builds a new one. Deleting a null pointer is harmless.
        delete runAll_;
        return;
    }
    const std::optional<QString>& id = chrome_.notebookId();
    // While the notebook has no id there is no Python state to ask for, and the gate counts as
    // ready.
    NotebookRunGate gate = id ? NotebookRunGate::forState(service_.pythonState(*id)) : NotebookRunGate{NotebookRunGate::Kind::ready};
    if (runAll_) {
        // An existing button is kept and given the new gate, so its handlers must not hold on to
        // an editor or id; they look both up when called.
        runAll_->setGate(std::move(gate));
    } else {
        // The first handler runs the cells, the second applies the fix of the gate the button
        // holds at that time, which may be newer than the one passed here.
        runAll_ = new NotebookRunButton(
            std::move(gate), runAllHelp,
            [this] {
                if (NotebookEditor* editor = chrome_.editor())
                    editor->runEverything(false);
            },
            [this] {
                if (const std::optional<QString>& notebookId = chrome_.notebookId())
                    runAll_->gate().fix(service_, *notebookId);
            },
            tr("Run All"), this);
        runAll_->setObjectName(QStringLiteral("notebook-run-all-button"));
        runAll_->setAccessibleName(tr("Run All"));
        layout()->addWidget(runAll_);
    }
    // Done for new and kept buttons alike, as render also runs on appearance changes.
    styleTitleButton(*runAll_, QStringLiteral("play.fill"), Palette::mutedForeground(), std::nullopt);
}

} // namespace keldra
