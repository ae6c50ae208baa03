/*
 * Shows one day's digest in a tab and builds the digest screen only when the view is first shown.
 * Each show event first takes the shared pending listen date if it matches this view's date, then
 * hands the result to the screen, built or new. Until that screen exists, paintEvent() fills the
 * area with the page colour.
 */
#include "home/views/MacDigestDetailView.h"

#include "app/AppState.h"
#include "core/Clock.h"
#include "home/DailyDigestDetailModel.h"
#include "home/HomeDigestActions.h"
#include "home/views/DailyDigestDetailView.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

MacDigestDetailView::MacDigestDetailView(const MacViewEnvironment& env, QString date, QString tabId, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , date_(std::move(date))
    , tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("digest-tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool MacDigestDetailView::takeListenRequest() const
{
    std::optional<QString>& pending = pendingDigestListenDate();
    // An empty optional differs from every string, so nothing pending gives false; another day's
    // date stays in place for the view that shows it.
    if (pending != date_)
        return false;
    pending.reset();
    return true;
}

void MacDigestDetailView::showEvent(QShowEvent* event)
{
    // Settled again at each appearance; a screen already built keeps the flag for its next load.
    listen_ = takeListenRequest();
    if (screen_) {
        screen_->model().setListen(listen_);
    } else {
        AppState* state = &env_.appState;
        screen_ = new DailyDigestDetailView(
            env_.apiClient(), date_, listen_,
            [state](const QString& id, const QString& title) {
                state->showInActiveTab(MacSection::read, id, title, MacViewHint::default_);
            },
            env_.defaults, Clock::system(), UserCalendar::system(), this);
        layout()->addWidget(screen_);
    }
    QWidget::showEvent(event);
}

void MacDigestDetailView::paintEvent(QPaintEvent*)
{
    if (screen_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
}

} // namespace keldra
