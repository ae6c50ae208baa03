/*
 * Shows the state of a notebook's Python in one row, with the buttons that act on it. The row is
 * never updated in place: signals from the service, the setup store and the appearance, and a
 * change in active runs, lead to render(), which discards the row and builds a new one from the
 * service's current answers. Up to three parts stand side by side, namely the state, a notice and
 * the hint that the setup changed. Presses go back to the service or the repairs, and their effect
 * returns through the same signals.
 */
#include "notebooks/views/SandcellStatus.h"

#include "core/PlatformWords.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/SandcellRepairs.h"
#include "notebooks/SandcellService.h"
#include "notebooks/SetupProgressText.h"
#include "platform/FileTypes.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace keldra {

namespace {

constexpr int statusSpacing = 8;
// The bar takes whole numbers, so the fraction is spread over this many steps, finer than its
// width of 80 points can show.
constexpr int progressSteps = 1000;

QFont statusFont()
{
    return Fonts::system(12);
}

QColor statusInk(bool warning)
{
    return warning ? Palette::accent() : Palette::mutedInk();
}

// The notice asks for the width of its words on one line, so that the row is sized from them and
// "OK" follows right after; a narrower row cuts it at the tail, down to its minimum.
class NoticeLabel : public LineLimitedLabel {
public:
    NoticeLabel(QWidget* parent) : LineLimitedLabel(1, parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Measures the full text, not a shortened one, so a notice that has been cut still asks for
    // its whole width and grows back when there is room. The advance is rounded up, as 143.2 to
    // 144, because a width just short of the words would cut them. The label's margin counts on
    // both sides.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int words = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText())));
        return {words + margins.left() + margins.right() + 2 * margin(),
                fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin()};
    }
};

} // namespace

SandcellStatus::SandcellStatus(QString notebookId, bool hasActiveRuns, QWidget* parent, SandcellService* service)
    : QWidget(parent)
    , notebookId_(std::move(notebookId))
    , hasActiveRuns_(hasActiveRuns)
    , service_(service ? *service : SandcellService::shared())
{
    setObjectName(QStringLiteral("sandcell-status"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&service_, &SandcellService::setupChanged, this, &SandcellStatus::render);
    connect(&service_, &SandcellService::notebooksChanged, this, &SandcellStatus::render);
    // This signal names its notebook, so notices for others don't rebuild the row.
    connect(&service_, &SandcellService::noticesChanged, this, [this](const QString& id) {
        if (id == notebookId_)
            render();
    });
    // The hint to restart compares the running Python with the setup, so an edit to the setup
    // alone can make it appear or go.
    connect(&service_.setupStore(), &NotebookSetupStore::setupChanged, this, &SandcellStatus::render);
    // Some colours below are resolved once, when an item is built, so a new appearance needs a new
    // row.
    connect(&Appearance::shared(), &Appearance::changed, this, &SandcellStatus::render);
    render();
}

void SandcellStatus::setHasActiveRuns(bool active)
{
    if (hasActiveRuns_ == active)
        return;
    hasActiveRuns_ = active;
    render();
}

// row_ and items_ refer to the current row only, and the add methods below rely on both being set
// here first. Pointers to a row's widgets must not be kept across calls.
void SandcellStatus::render()
{
    // A press may be what changed the state: the old row goes once its signal has returned.
    if (row_) {
        discardWidget(row_);
    }
    row_ = new QWidget(this);
    items_ = new QHBoxLayout(row_);
    items_->setContentsMargins(0, 0, 0, 0);
    items_->setSpacing(statusSpacing);
    layout()->addWidget(row_);

    addStateItem(service_.pythonState(notebookId_));
    // The notice and the hint don't depend on the kind of state; either can follow any of them.
    if (const std::optional<QString> notice = service_.notice(notebookId_))
        addNotice(*notice);
    if (service_.needsRestart(notebookId_, service_.setupStore().setup()))
        addSetupChanged();
    // The stretch takes the spare width, which keeps the items together at the leading edge.
    items_->addStretch(1);
    // A child created while its parent is already visible starts out hidden.
    row_->show();
}

// Adds the items for one kind of state. Which fields of the state are read depends on the kind:
// the message for failures, the byte counts for setup, the packages for installing. There is no
// default branch, so a kind without a case would add nothing.
void SandcellStatus::addStateItem(const NotebookPythonState& state)
{
    using Kind = NotebookPythonState::Kind;
    switch (state.kind) {
    case Kind::needsSetup: {
        QPushButton* setUp = addButton(QStringLiteral("sandcell-set-up"), QStringLiteral("Set up Python"), false);
        setUp->setToolTip(PlatformWords::local(QStringLiteral("Python runs on this Mac in a private VM. The first setup downloads "))
                          + FileTypes::byteCountText(state.downloadBytes) + QStringLiteral("."));
        connect(setUp, &QPushButton::clicked, this, &SandcellStatus::runSetup);
        break;
    }
    case Kind::settingUp: {
        auto* bar = new QProgressBar(row_);
        bar->setObjectName(QStringLiteral("sandcell-progress"));
        bar->setFixedWidth(80);
        bar->setFixedHeight(6);
        bar->setTextVisible(false);
        bar->setRange(0, progressSteps);
        // A fraction of 0.256 sets the bar to 256 of 1000 steps. Rounding, not cutting, keeps a
        // product such as 255.99999 from showing one step too few.
        bar->setValue(int(std::lround(setupProgressFraction(state.completedBytes, state.totalBytes) * progressSteps)));
        items_->addWidget(bar);
        QLabel* text = PaletteWidgets::text(QStringLiteral("sandcell-progress-text"), statusFont(), Palette::mutedInk, row_);
        text->setText(setupProgressText(state.phase, state.completedBytes, state.totalBytes));
        items_->addWidget(text);
        break;
    }
    case Kind::setupFailed: {
        addSymbolLabel(QStringLiteral("sandcell-setup-failed"), QStringLiteral("exclamationmark.triangle"),
                       QStringLiteral("Python setup stopped"), false)
            ->setToolTip(Labels::plainToolTip(state.message));
        QPushButton* retry = addButton(QStringLiteral("sandcell-retry"), QStringLiteral("Retry"), false);
        // Retrying takes the same path as the first setup.
        connect(retry, &QPushButton::clicked, this, &SandcellStatus::runSetup);
        break;
    }
    case Kind::unsupported:
        addSymbolLabel(QStringLiteral("sandcell-unsupported"), QStringLiteral("info.circle"),
                       QStringLiteral("Python can't run here"), false)
            ->setToolTip(Labels::plainToolTip(state.message + QStringLiteral(" Notebooks can still be read and edited.")));
        break;
    case Kind::installing: {
        items_->addWidget(PaletteWidgets::spinner(Palette::mutedInk, 10, row_));
        QLabel* text = PaletteWidgets::text(QStringLiteral("sandcell-installing"), statusFont(), Palette::mutedInk, row_);
        text->setText(QStringLiteral("Installing your setup's packages\u2026"));
        // The packages are joined into the sentence: with "numpy" and "rich" it begins "Checking
        // numpy, rich and installing".
        text->setToolTip(Labels::plainToolTip(
            QStringLiteral("Checking ") + state.packages.join(QStringLiteral(", "))
            + PlatformWords::local(QStringLiteral(" and installing what this notebook doesn't have yet. Downloads are kept for every "
                             "notebook on this Mac."))));
        items_->addWidget(text);
        break;
    }
    case Kind::sessionFailed:
        addSymbolLabel(QStringLiteral("sandcell-stopped"), QStringLiteral("exclamationmark.triangle"),
                       QStringLiteral("Python stopped"), true)
            ->setToolTip(Labels::plainToolTip(state.message + QStringLiteral(" Reset the environment from the \u2026 menu.")));
        break;
    case Kind::starting: {
        items_->addWidget(PaletteWidgets::spinner(Palette::mutedInk, 10, row_));
        QLabel* text = PaletteWidgets::text(QStringLiteral("sandcell-starting"), statusFont(), Palette::mutedInk, row_);
        text->setText(QStringLiteral("Starting Python\u2026"));
        items_->addWidget(text);
        break;
    }
    case Kind::running:
        addRunning();
        break;
    }
}

void SandcellStatus::addRunning()
{
    auto* group = new QWidget(row_);
    group->setObjectName(QStringLiteral("sandcell-running"));
    group->setToolTip(PlatformWords::local(QStringLiteral("Python is running on this Mac")));
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("circle.fill"), 6, Palette::systemGreen, group));
    QLabel* text = PaletteWidgets::text(QStringLiteral("sandcell-running-text"), statusFont(), Palette::mutedInk, group);
    text->setText(QStringLiteral("Python running"));
    layout->addWidget(text);
    items_->addWidget(group);
    // The interrupt button exists only while cells run; setHasActiveRuns() renders again, so it
    // comes and goes with them.
    if (!hasActiveRuns_)
        return;
    QPushButton* stop = addButton(QStringLiteral("sandcell-interrupt"), QStringLiteral("Interrupt"), true);
    stop->setIcon(Symbols::icon(QStringLiteral("stop.fill"), 10, statusInk(false)));
    stop->setToolTip(QStringLiteral("Stop the running cell; Python restarts if it doesn't stop within 3 seconds"));
    connect(stop, &QPushButton::clicked, this, [this] { service_.interrupt(notebookId_); });
}

// The notice has no state here: pressing "OK" tells the service to drop it, and the row loses it
// at the next render.
void SandcellStatus::addNotice(const QString& text)
{
    items_->addWidget(PaletteWidgets::symbol(QStringLiteral("info.circle"), 12, Palette::mutedInk, row_));
    auto* notice = new NoticeLabel(row_);
    notice->setObjectName(QStringLiteral("sandcell-notice"));
    notice->setFont(statusFont());
    Labels::setTextColor(*notice, statusInk(false));
    // Below this width the notice no longer gives way to the row. The tooltip holds the whole text
    // for when it has been cut.
    notice->setMinimumWidth(120);
    notice->setFullText(text);
    notice->setToolTip(Labels::plainToolTip(text));
    items_->addWidget(notice);
    QPushButton* ok = addButton(QStringLiteral("sandcell-notice-ok"), QStringLiteral("OK"), true);
    connect(ok, &QPushButton::clicked, this, [this] { service_.dismissNotice(notebookId_); });
}

void SandcellStatus::addSetupChanged()
{
    addSymbolLabel(QStringLiteral("sandcell-setup-changed"), QStringLiteral("shippingbox"),
                   QStringLiteral("Setup changed: restart Python to use it"), false)
        ->setToolTip(QStringLiteral("Your setup changed since this notebook's Python started. Restarting clears "
                                    "variables; files in /work are kept."));
    QPushButton* restart = addButton(QStringLiteral("sandcell-restart"), QStringLiteral("Restart"), true);
    connect(restart, &QPushButton::clicked, this, &SandcellStatus::restart);
}

// Returns the label with the words, not the widget around it, so the object name and any tooltip a
// caller sets belong to the words and not to the symbol. The colours are passed as palette roles,
// not as resolved colours.
QLabel* SandcellStatus::addSymbolLabel(const QString& objectName, const QString& symbol, const QString& text,
                                       bool warning)
{
    auto* label = new QWidget(row_);
    auto* layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(PaletteWidgets::symbol(symbol, 12, warning ? Palette::accent : Palette::mutedInk, label));
    QLabel* words = PaletteWidgets::text(objectName, statusFont(), warning ? Palette::accent : Palette::mutedInk, label);
    words->setText(text);
    layout->addWidget(words);
    items_->addWidget(label);
    return words;
}

// Adds the button at the end of the row, so the order of calls is the order on screen. Flat
// buttons take the muted ink of the status text, the others the primary text colour. The caller
// connects the press.
QPushButton* SandcellStatus::addButton(const QString& objectName, const QString& title, bool flat)
{
    auto* button = new QPushButton(Labels::menuText(title), row_);
    button->setObjectName(objectName);
    button->setFont(Fonts::system(11));
    button->setFlat(flat);
    // A borderless button is its title alone, so what stands before it is 8 points from the words.
    if (flat)
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 }"));
    button->setCursor(Qt::PointingHandCursor);
    Labels::setTextColor(*button, flat ? statusInk(false) : Palette::primaryText());
    items_->addWidget(button);
    return button;
}

void SandcellStatus::runSetup()
{
    sandcell_repairs::startSetup(service_);
}

// Restarts only this notebook's Python, whereas runSetup() passes no notebook because the setup is
// not tied to one.
void SandcellStatus::restart()
{
    sandcell_repairs::restartPython(service_, notebookId_);
}

} // namespace keldra
