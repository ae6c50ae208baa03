#include "notebooks/views/SandcellStatus.h"

#include "core/Detached.h"
#include "notebooks/SandcellService.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

namespace keldra {

namespace {

QString sandcellBytes(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace

SandcellStatus::SandcellStatus(QString notebookId, bool hasActiveRuns, SandcellService& service, QWidget* parent)
    : QWidget(parent), notebookId_(std::move(notebookId)), hasActiveRuns_(hasActiveRuns), service_(service)
{
    setObjectName(QStringLiteral("sandcell-status"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    connect(&service_, &SandcellService::setupChanged, this, &SandcellStatus::render);
    connect(&service_, &SandcellService::notebooksChanged, this, &SandcellStatus::render);
    connect(&service_, &SandcellService::noticesChanged, this, &SandcellStatus::render);
    render();
}

void SandcellStatus::setHasActiveRuns(bool active)
{
    if (active == hasActiveRuns_)
        return;
    hasActiveRuns_ = active;
    render();
}

SandcellStatus::StateItem SandcellStatus::stateItem(const NotebookPythonState& state)
{
    using Kind = NotebookPythonState::Kind;
    switch (state.kind) {
    case Kind::needsSetup:
        return {{}, {}, tr("Python runs on this Mac in a private VM. The first setup downloads ") +
                            sandcellBytes(state.downloadBytes) + u'.', tr("Set up Python")};
    case Kind::settingUp:
        return {setupProgressText(state.phase, state.completedBytes, state.totalBytes), {}, {}, {}};
    case Kind::setupFailed:
        return {tr("Python setup stopped"), QStringLiteral("exclamationmark.triangle"), state.message, tr("Retry")};
    case Kind::unsupported:
        return {tr("Python can't run here"), QStringLiteral("info.circle"),
                state.message + tr(" Notebooks can still be read and edited."), {}};
    case Kind::installing:
        return {tr("Installing your setup's packages…"), {},
                tr("Checking ") + state.packages.join(QStringLiteral(", ")) +
                    tr(" and installing what this notebook doesn't have yet. Downloads are kept for every notebook on this Mac."),
                {}};
    case Kind::sessionFailed:
        return {tr("Python stopped"), QStringLiteral("exclamationmark.triangle"),
                state.message + tr(" Reset the environment from the … menu."), {}, true};
    case Kind::starting:
        return {tr("Starting Python…"), {}, {}, {}};
    case Kind::running:
        return {tr("Python running"), QStringLiteral("circle.fill"), tr("Python is running on this Mac"), {}};
    }
    return {};
}

QString SandcellStatus::setupProgressText(sandcell::RuntimeProvisioner::Phase phase, qint64 done, qint64 total)
{
    using Phase = sandcell::RuntimeProvisioner::Phase;
    switch (phase) {
    case Phase::checking:
        return tr("Checking…");
    case Phase::downloading:
        return tr("Downloading Python: ") + sandcellBytes(done) + tr(" of ") + sandcellBytes(total);
    case Phase::verifying:
        return tr("Verifying…");
    case Phase::preparing:
        return tr("Preparing Python…");
    }
    return {};
}

void SandcellStatus::render()
{
    // A button may be the one whose click changed the state: it goes once its signal has returned.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const NotebookPythonState state = service_.pythonState(notebookId_);
    const StateItem item = stateItem(state);
    if (state.kind == NotebookPythonState::Kind::settingUp) {
        auto* bar = new QProgressBar(this);
        bar->setFixedWidth(80);
        bar->setTextVisible(false);
        bar->setRange(0, 1000);
        bar->setValue(state.totalBytes > 0 ? int(1000 * double(state.completedBytes) / double(state.totalBytes)) : 0);
        row_->addWidget(bar);
    }
    if (state.kind == NotebookPythonState::Kind::running)
        row_->addWidget(PaletteWidgets::symbol(item.symbol, 6, Palette::systemGreen, this));
    else if (!item.symbol.isEmpty())
        row_->addWidget(PaletteWidgets::symbol(item.symbol, 12, item.warns ? Palette::orange : Palette::mutedInk, this));
    if (!item.text.isEmpty()) {
        QLabel* text = PaletteWidgets::text(QStringLiteral("sandcell-status-text"), Fonts::system(12),
                                            item.warns ? Palette::orange : Palette::mutedInk, this);
        text->setText(item.text);
        text->setToolTip(item.tooltip);
        row_->addWidget(text);
    }
    if (!item.control.isEmpty()) {
        auto* button = new QPushButton(item.control, this);
        button->setObjectName(QStringLiteral("sandcell-status-setup"));
        button->setToolTip(item.tooltip);
        connect(button, &QPushButton::clicked, this, [this] {
            if (service_.hasProvisioner())
                detach([service = &service_] { return service->runSetup(); }, QStringLiteral("SandcellStatus"));
        });
        row_->addWidget(button);
    }
    if (const std::optional<QString> notice = service_.notice(notebookId_)) {
        QLabel* text = PaletteWidgets::text(QStringLiteral("sandcell-status-notice"), Fonts::system(12), Palette::mutedInk, this);
        text->setText(*notice);
        text->setToolTip(*notice);
        row_->addWidget(text);
        auto* ok = new QPushButton(tr("OK"), this);
        ok->setObjectName(QStringLiteral("sandcell-status-ok"));
        ok->setFlat(true);
        connect(ok, &QPushButton::clicked, this, [this] { service_.dismissNotice(notebookId_); });
        row_->addWidget(ok);
    }
}

} // namespace keldra
