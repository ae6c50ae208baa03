#include "home/views/MacHomeLandingView.h"

#include "app/AccountState.h"
#include "app/AppState.h"
#include "app/MacTabSession.h"
#include "home/views/MacHomeEmptyView.h"
#include "threads/ThreadTabState.h"
#include "threads/ThreadsViewModel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

MacHomeLandingView::MacHomeLandingView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , wait_(new QTimer(this))
{
    setObjectName(QStringLiteral("home-landing"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    wait_->setSingleShot(true);
    wait_->setInterval(waitMs);
    connect(wait_, &QTimer::timeout, this, &MacHomeLandingView::endWait);
    connect(&env_.account, &AccountState::todayDigestDateChanged, this, &MacHomeLandingView::refresh);
    connect(&env_.account, &AccountState::todayDigestCheckedChanged, this, &MacHomeLandingView::refresh);
    connect(&ThreadsViewModel::shared(env_.appState), &ThreadsViewModel::threadsChanged, this, &MacHomeLandingView::refresh);
    // A new account's tabs replace the sessions under the same active tab id.
    for (auto changed : {&AppState::activeTabIdChanged, &AppState::tabSessionsChanged}) {
        connect(&env_.appState, changed, this, [this] {
            watchActiveTab();
            refresh();
        });
    }
    watchActiveTab();
    // After the pane has placed the view: opening replaces the pane's content.
    QTimer::singleShot(0, this, &MacHomeLandingView::refresh);
}

QString MacHomeLandingView::landingKey() const
{
    QString firstThread;
    if (const std::optional<ThreadTrack> track = ThreadsViewModel::shared(env_.appState).digestTrack(env_.appState))
        firstThread = track->id;
    return env_.account.todayDigestDate().value_or(QString()) + QLatin1Char('|') +
           (env_.account.todayDigestChecked() ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
           firstThread;
}

// The first Thread is the first of the active tab's home scope, so a change of scope is a change of it.
void MacHomeLandingView::watchActiveTab()
{
    disconnect(scopeWatch_);
    if (const auto session = env_.appState.activeTabSession())
        scopeWatch_ = connect(&session->state<ThreadTabState>(), &ThreadTabState::homeThreadScopeChanged, this,
                              &MacHomeLandingView::refresh);
}

bool MacHomeLandingView::isWaiting() const
{
    return wait_->isActive();
}

void MacHomeLandingView::refresh()
{
    if (!env_.appState.hasDailyDigest()) {
        wait_->stop();
        running_ = false;
        if (!empty_) {
            empty_ = new MacHomeEmptyView(env_, this);
            layout()->addWidget(empty_);
        }
        return;
    }
    delete empty_;
    empty_ = nullptr;
    const QString key = landingKey();
    if (running_ && key == key_)
        return;
    // A new key starts the task over; the run in progress is dropped.
    key_ = key;
    running_ = true;
    wait_->stop();
    if (env_.account.todayDigestDate() || env_.account.todayDigestChecked())
        open();
    else
        wait_->start();
}

void MacHomeLandingView::endWait()
{
    wait_->stop();
    open();
}

void MacHomeLandingView::open()
{
    running_ = false;
    env_.appState.openDailyDigest();
}

} // namespace keldra
