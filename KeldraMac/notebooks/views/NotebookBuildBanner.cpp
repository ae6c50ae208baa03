/*
 * Follows one asset's stored work summary in the local database and draws a strip for the notebook
 * build it describes. While the banner is shown a coroutine waits for each new value, setBuild
 * keeps it when it differs, and render rebuilds the strip from the current state. Hiding the
 * banner, changing the asset or changing the database stops that coroutine through its stop
 * source. Start Again sends a request and leaves the build as it is: the new state arrives through
 * the observed row.
 */
#include "notebooks/views/NotebookBuildBanner.h"

#include "api/catalog/NotebookCellEndpoints.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "notebooks/SandcellService.h"
#include "storage/AppDatabase.h"
#include "storage/ValueObservation.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

using WorkSummaryObservation = ValueObservation<std::optional<QString>>;

constexpr int bannerSpinnerSide = 12;

QPushButton* bannerButton(const QString& title, const QString& objectName, QWidget* parent)
{
    QPushButton* button = Labels::plainButton(objectName, title, Fonts::system(11), parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The reason asks for the width of its text on one line, so what follows it in the row follows the
// text; short of room it gives way and wraps.
class ReasonLabel final : public LineLimitedLabel {
public:
    explicit ReasonLabel(QWidget* parent)
        : LineLimitedLabel(2, parent)
    {
        // Preferred lets the label shrink below its hint. The height-for-width flag is needed for
        // the layout to ask how tall the wrapped text becomes.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // Measured without word wrapping, then widened by what the label keeps free around its
        // text. A text 180 wide with no contents margins and a margin() of 2 gives 180 + 0 + 0 + 4
        // = 184.
        const int width = fontMetrics().boundingRect(QRect(), 0, fullText()).width() + margins.left() +
                          margins.right() + 2 * margin();
        return {width, heightForWidth(width)};
    }

    // Zero width lets a narrow row squeeze the text instead of pushing the button out. The height
    // is that of the unsqueezed label.
    QSize minimumSizeHint() const override { return {0, heightForWidth(sizeHint().width())}; }
};

} // namespace

const QString NotebookBuildBanner::failedText = QStringLiteral("Could not start again.");

// A given service is held by reference, so it must outlive the banner. Without deps the banner can
// still be built; it then has nothing to observe and startAgain does nothing.
NotebookBuildBanner::NotebookBuildBanner(QString assetId, std::optional<NotebookDependencies> deps,
                                         SandcellService* service, QWidget* parent)
    : QWidget(parent)
    , assetId_(std::move(assetId))
    , deps_(std::move(deps))
    , service_(service ? *service : SandcellService::shared())
{
    setObjectName(QStringLiteral("notebook-build-banner"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    panel_ = new RoundedFill(8, Palette::warmPanelBackground, this);
    auto* fill = new QVBoxLayout(panel_);
    fill->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel_);
    if (deps_ && deps_->sync)
        databaseWatch_ = connect(deps_->sync.get(), &ShapeSyncManager::databaseChanged, this, [this] {
            // The old database's pool closes next: its observation ends first.
            stopObserving();
            if (isVisible())
                startObserving();
        });
    // Either signal can change the answer of needsPythonSetup, which render asks anew each time.
    connect(&service_, &SandcellService::setupChanged, this, &NotebookBuildBanner::render);
    connect(&service_, &SandcellService::notebooksChanged, this, &NotebookBuildBanner::render);
    // With no build read yet this first pass hides the panel and removes the margins.
    render();
}

NotebookBuildBanner::~NotebookBuildBanner()
{
    stopObserving();
}

void NotebookBuildBanner::setAssetId(const QString& assetId)
{
    if (assetId == assetId_)
        return;
    assetId_ = assetId;
    // The running coroutine took a copy of the old id, so it must end and a new one start. A
    // hidden banner starts observing when it is next shown.
    stopObserving();
    if (isVisible())
        startObserving();
    render();
}

std::optional<QString> NotebookBuildBanner::readWorkSummary(SQLite::Database& db, const QString& assetId)
{
    SQLite::Statement query(db, "SELECT workSummary FROM asset WHERE id = ?");
    query.bind(1, assetId.toStdString());
    // executeStep is false when no row matches and must come first, as a column can be read only
    // from a row.
    if (!query.executeStep() || query.getColumn(0).isNull())
        return std::nullopt;
    return QString::fromStdString(query.getColumn(0).getString());
}

std::optional<WorkSummary::NotebookBuild> NotebookBuildBanner::buildOf(const std::optional<QString>& workSummary)
{
    const std::optional<WorkSummary> summary = WorkSummary::fromColumn(workSummary);
    return summary ? summary->notebookBuild : std::nullopt;
}

QString NotebookBuildBanner::stoppedText(const WorkSummary::NotebookBuild& build)
{
    // The backend's own reason wins over both fixed sentences, also for an expired build.
    if (build.reason)
        return *build.reason;
    return build.state == WorkSummary::BuildState::expired ? PlatformWords::local(tr("This build waited too long for your Mac."))
                                                           : tr("This build stopped.");
}

void NotebookBuildBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Also called for spontaneous shows, which is harmless: an observation that is already running
    // is kept.
    startObserving();
}

void NotebookBuildBanner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window that is merely minimised sends a spontaneous hide, and the observation goes on.
    if (!event->spontaneous())
        stopObserving();
}

void NotebookBuildBanner::startObserving()
{
    // One observation at a time. Without an open database there is nothing to watch yet; the
    // databaseChanged connection tries again when one comes.
    if (observation_ || !deps_ || !deps_->sync || !deps_->sync->database())
        return;
    // Each observation gets its own stop source, so stopping an old one cannot end the one that
    // replaces it.
    observation_ = std::make_shared<std::stop_source>();
    detach(this, [this, database = deps_->sync->database(), stop = observation_](Bound bound) -> QCoro::Task<void> {
        co_await bound(observe(database, stop));
    }, QStringLiteral("NotebookBuildBanner"));
}

void NotebookBuildBanner::stopObserving()
{
    if (observation_)
        observation_->request_stop();
    // The coroutine shares ownership of the source and can still read it after this reset, which
    // marks the banner as free to observe again.
    observation_.reset();
}

// Waits for values one by one until it is stopped, fails or gets no further value. It holds the
// database through its own pointer, so the connection lives as long as the observation.
QCoro::Task<void> NotebookBuildBanner::observe(std::shared_ptr<AppDatabase> database,
                                               std::shared_ptr<std::stop_source> stop)
{
    const QString id = assetId_;
    auto observation = std::make_shared<WorkSummaryObservation>(
        database->dbQueue(), [id](SQLite::Database& db) { return readWorkSummary(db, id); }, ObservationOptions{true});
    // Needed because a stop request alone would not wake a wait for the next value. If the stop
    // came before this line, the callback runs right here.
    const std::stop_callback stopping(stop->get_token(), [observation] { observation->cancel(); });
    const Bound bound(this);
    while (!stop->stop_requested()) {
        std::shared_ptr<const std::optional<QString>> value;
        std::exception_ptr failure;
        // An exception is put into failure instead of leaving the coroutine, so the banner can
        // react to it below.
        co_await bound(keepingFailure(nextObservedValue(observation, value), failure));
        if (failure)
            setBuild(std::nullopt);
        // The stop is checked again because it may have come during the wait. Without this the
        // value of the previous asset could be shown for the new one.
        if (failure || !value || stop->stop_requested())
            co_return;
        setBuild(buildOf(*value));
    }
}

void NotebookBuildBanner::setBuild(std::optional<WorkSummary::NotebookBuild> build)
{
    // The asset row can change in ways that leave the build alone. Stopping here spares a rebuild
    // of the strip and a stateChanged signal.
    if (build == build_)
        return;
    build_ = std::move(build);
    render();
}

bool NotebookBuildBanner::needsPythonSetup() const
{
    // Both must hold: the chat's Python is not ready, and this notebook's own state asks for
    // setup.
    return !service_.chatPythonStatus().ready
        && service_.pythonState(assetId_).kind == NotebookPythonState::Kind::needsSetup;
}

void NotebookBuildBanner::setUpPython()
{
    if (!service_.hasProvisioner())
        return;
    detach([service = &service_]() { return service->runSetup(); }, QStringLiteral("NotebookBuildBanner"));
}

void NotebookBuildBanner::startAgain()
{
    // starting_ turns away a second click while a request is on its way. It is set before render,
    // which draws the button disabled, and an earlier failure is dropped so its text goes too.
    if (!deps_ || !deps_->client || starting_)
        return;
    starting_ = true;
    failed_.reset();
    render();
    detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(sendStartAgain()); },
           QStringLiteral("NotebookBuildBanner"));
}

QCoro::Task<void> NotebookBuildBanner::sendStartAgain()
{
    const NotebookCellEndpoints endpoints(*deps_->client);
    const Bound bound(this);
    std::exception_ptr failure;
    auto sending = endpoints.startBuildAgain(assetId_);
    co_await bound(keepingFailure(std::move(sending), failure));
    // Cleared after success and failure alike, or the button would stay disabled. On success
    // build_ is left untouched and the strip changes when the observed row does.
    starting_ = false;
    if (failure)
        failed_ = failedText;
    render();
}

void NotebookBuildBanner::render()
{
    // A finished build counts like no build. For every other state the content is made from
    // scratch, so nothing drawn earlier can linger.
    const bool shown = build_ && build_->state != WorkSummary::BuildState::done;
    // Rendering may run inside a click of one of the buttons it replaces, so they go later.
    discardWidget(content_);
    content_ = nullptr;
    // Empty without a build under way: no margins either.
    layout()->setContentsMargins(shown ? QMargins(16, 8, 16, 0) : QMargins());
    panel_->setVisible(shown);
    if (shown) {
        content_ = new QWidget(panel_);
        panel_->layout()->addWidget(content_);
        auto* row = new QHBoxLayout(content_);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(8);
        // A waiting build is the one case that may offer Python setup. A running build shows its
        // text alone, and every state left over is drawn as stopped.
        if (build_->state == WorkSummary::BuildState::waiting)
            renderUnderWay(*row, PlatformWords::local(tr("Waiting for your Mac to run Python")), needsPythonSetup());
        else if (build_->state == WorkSummary::BuildState::running)
            renderUnderWay(*row, tr("Keldra is building this notebook"), false);
        else
            renderStopped(*row, *build_);
        // A child added to a widget that is already visible stays hidden until it is shown.
        content_->show();
    }
    // Sent after every render, so listeners also hear of changes to starting_ and failed_, not
    // just of a new build.
    emit stateChanged();
}

void NotebookBuildBanner::renderUnderWay(QBoxLayout& row, const QString& text, bool offerSetup)
{
    row.addWidget(PaletteWidgets::spinner(Palette::secondaryLabel, bannerSpinnerSide, content_), 0, Qt::AlignVCenter);
    QLabel* label = PaletteWidgets::text(QStringLiteral("build-banner-text"), Fonts::system(12), Palette::secondaryLabel, content_);
    label->setText(text);
    row.addWidget(label, 0, Qt::AlignVCenter);
    if (offerSetup) {
        QPushButton* setUp = bannerButton(tr("Set up Python"), QStringLiteral("build-banner-set-up"), content_);
        connect(setUp, &QPushButton::clicked, this, &NotebookBuildBanner::setUpPython);
        row.addWidget(setUp, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width and keeps the items together at the start of the row.
    row.addStretch(1);
}

// Puts the reason first, then the failure of the last attempt if there was one, then the button.
// The text comes from stoppedText, so it is never left to the state name.
void NotebookBuildBanner::renderStopped(QBoxLayout& row, const WorkSummary::NotebookBuild& build)
{
    row.addWidget(PaletteWidgets::symbol(QStringLiteral("pause.circle"), 12, Palette::secondaryLabel, content_), 0,
                  Qt::AlignVCenter);
    auto* reason = new ReasonLabel(content_);
    reason->setObjectName(QStringLiteral("build-banner-text"));
    reason->setFont(Fonts::system(12));
    PaletteWidgets::followTextColour(*reason, Palette::secondaryLabel);
    reason->setFullText(stoppedText(build));
    row.addWidget(reason, 0, Qt::AlignVCenter);
    if (failed_) {
        QLabel* failed = PaletteWidgets::text(QStringLiteral("build-banner-failed"), Fonts::system(12), Palette::red, content_);
        failed->setText(*failed_);
        row.addWidget(failed, 0, Qt::AlignVCenter);
    }
    QPushButton* again = bannerButton(tr("Start Again"), QStringLiteral("build-banner-start-again"), content_);
    again->setEnabled(!starting_);
    connect(again, &QPushButton::clicked, this, &NotebookBuildBanner::startAgain);
    row.addWidget(again, 0, Qt::AlignVCenter);
    row.addStretch(1);
}

} // namespace keldra
