/*
 * Shows one row for each supported app with its connection state, and runs the browser connect for
 * them. The state lives in the card itself: the set of connected ids, the id being connected and
 * the last error. Methods change these fields and then call scheduleRender(), which rebuilds the
 * inner card from them. startConnect() starts connectApp(), which gets a token, opens the browser
 * and polls through waitForConnection(), and that in turn relies on refreshConnections() to fill
 * the set.
 */
#include "providers/views/MacConnectedAppsCard.h"

#include "api/catalog/ProviderEndpoints.h"
#include "app/AppDependencies.h"
#include "auth/OAuthTokenProvider.h"
#include "core/Detached.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacSettingsCard.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace keldra {

namespace {

// One row of the card. The id is more than a label: it is the key looked up in connectedProviders_
// and connectingProvider_ and becomes part of the button's object name. The strings are read as
// Latin-1.
struct AppInfo {
    const char* id;
    const char* name;
    const char* description;
    const char* icon;
    const char* from;
    const char* to;
    IntegrationService::IntegrationProvider provider;
};

// An id here has to equal the string that refreshConnections() inserts for that app, or its row
// would not turn to connected after a refresh. A further entry also needs its own read there and
// its own name in the message of connectApp().
const AppInfo apps[] = {
    {"google", "Google", "Gmail, Calendar, Drive", "envelope.fill", "#3B82F6", "#22C55E", IntegrationService::IntegrationProvider::google},
    {"linear", "Linear", "Issues, projects & cycles", "square.stack.3d.up.fill", "#8B5CF6", "#3B82F6", IntegrationService::IntegrationProvider::linear},
};

QLabel* cardText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Labels::plainText(QString(), font, parent);
    label->setText(text);
    label->setWordWrap(true);
    Labels::setTextColor(*label, color);
    return label;
}

// Rethrowing is the way to get at the type behind an exception pointer. The pointer must not be
// null, and the caller has checked that. An IntegrationError gives its own description; other
// standard exceptions give their what() text.
QString errorDescription(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const IntegrationError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

MacConnectedAppsCard::MacConnectedAppsCard(MacViewEnvironment env, QWidget* parent)
    : QWidget(parent)
    , env_(std::move(env))
    , card_(nullptr)
{
    // render() adds the inner card to this layout, so it has to exist before the first call at the
    // end of the constructor.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacConnectedAppsCard::scheduleRender);
    // A user back from the browser: the connection may show now.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Coming back matters only during a connect, so an ordinary switch between windows sends
        // no requests. This refresh runs beside the polling and may find the connection sooner
        // than the next attempt.
        if (state == Qt::ApplicationActive && connectingProvider_)
            detach(this, [this](Bound bound) -> QCoro::Task<void> {
                auto refreshing = refreshConnections();
                co_await bound(std::move(refreshing));
            }, QStringLiteral("ConnectedApps"));
    });
    render();
}

void MacConnectedAppsCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    detach(this, [this](Bound bound) -> QCoro::Task<void> {
        auto refreshing = refreshConnections();
        co_await bound(std::move(refreshing));
    }, QStringLiteral("ConnectedApps"));
}

// Reads both services one after the other and adds those with at least one connection to the set.
// Without a client it leaves the state as it is.
QCoro::Task<void> MacConnectedAppsCard::refreshConnections()
{
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!client)
        co_return;
    const Bound bound(this);
    const ProviderEndpoints providers(*client);
    std::optional<std::vector<ProviderStatus>> google;
    std::optional<std::vector<LinearProviderStatus>> linear;
    // Each read stores its failure instead of throwing, so a failed Google read does not prevent
    // the Linear one. The result that failed stays empty and adds nothing.
    std::exception_ptr failure;
    auto readingGoogle = keepingFailure(providers.googleConnections(), google, failure);
    co_await bound(std::move(readingGoogle));
    auto readingLinear = keepingFailure(providers.linearConnections(), linear, failure);
    co_await bound(std::move(readingLinear));
    // Entries are only added here, so a changed size is enough to detect a new connection. The
    // count is taken after both waits, with no suspension before it is compared, so additions by
    // another refresh are not mistaken for this one's.
    const std::size_t before = connectedProviders_.size();
    if (google && !google->empty())
        connectedProviders_.insert(QStringLiteral("google"));
    if (linear && !linear->empty())
        connectedProviders_.insert(QStringLiteral("linear"));
    if (connectedProviders_.size() != before)
        scheduleRender();
}

void MacConnectedAppsCard::scheduleRender()
{
    // Several changes before the timer fires lead to one rebuild. The delay also protects the
    // buttons: render() deletes them, and the click signal of one of them is often what asked for
    // it.
    if (std::exchange(renderPending_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        renderPending_ = false;
        render();
    });
}

void MacConnectedAppsCard::render()
{
    // Null on the first call, where delete does nothing. Later the old card takes its child
    // widgets with it and leaves the layout by being destroyed.
    delete card_;
    card_ = new MacSettingsCard(QStringLiteral("CONNECTED APPS"), this);
    layout()->addWidget(card_);
    QVBoxLayout& content = card_->content();
    // The error stays through rebuilds until the user dismisses it or starts another connect.
    if (connectError_) {
        auto* banner = new QWidget(card_);
        banner->setObjectName(QStringLiteral("connect-error-banner"));
        banner->setAttribute(Qt::WA_StyledBackground);
        // Scoped to the banner: a bare rule would fill the message and the button once more.
        const bool dark = Appearance::shared().isDark();
        banner->setStyleSheet(QStringLiteral("#connect-error-banner { background: %1; border-radius: 8px }")
                                  .arg(dark ? QStringLiteral("rgba(249,115,22,31)") : QStringLiteral("#FFF7ED")));
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(8);
        row->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.triangle"), 12, &Palette::accent, banner));
        QLabel* message = cardText(*connectError_, Fonts::system(12), Palette::mutedInk(), banner);
        message->setObjectName(QStringLiteral("connect-error-message"));
        // As wide as its words on one line where the row has room, wrapping only where it has not.
        message->setMaximumWidth(message->fontMetrics().horizontalAdvance(*connectError_) + 1);
        row->addWidget(message, 1);
        auto* close = new QPushButton(banner);
        close->setFlat(true);
        close->setIcon(Symbols::icon(QStringLiteral("xmark"), 10, Palette::faintInk()));
        close->setIconSize(QSize(10, 10));
        close->setAccessibleName(QStringLiteral("Dismiss"));
        connect(close, &QPushButton::clicked, this, [this] {
            connectError_.reset();
            scheduleRender();
        });
        row->addWidget(close);
        // The button follows the message; the free width stays after both.
        row->addStretch();
        content.addWidget(banner);
    }
    for (const AppInfo& app : apps) {
        const QString id = QString::fromLatin1(app.id);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->setContentsMargins(0, 4, 0, 4);
        auto* tile = new QLabel(card_);
        tile->setFixedSize(32, 32);
        tile->setAlignment(Qt::AlignCenter);
        // The pixmap is made for the pixel ratio of the tile, so the symbol stays sharp on dense
        // screens.
        tile->setPixmap(Symbols::pixmap(QString::fromLatin1(app.icon), 14, Qt::white, tile->devicePixelRatioF()));
        tile->setStyleSheet(QStringLiteral("border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, "
                                           "y2:1, stop:0 %1, stop:1 %2)")
                                .arg(QLatin1String(app.from), QLatin1String(app.to)));
        row->addWidget(tile);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(cardText(QString::fromLatin1(app.name), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                  Palette::ink(), card_));
        texts->addWidget(cardText(QString::fromLatin1(app.description), Fonts::system(11), Palette::mutedInk(), card_));
        row->addLayout(texts, 1);
        // With no connect running the optional is empty and equals no id, so each row shows its
        // button. It holds a single id, so pressing the other app's button moves the spinner to
        // that row while the first attempt goes on.
        if (connectingProvider_ == id) {
            auto* waiting = new QHBoxLayout;
            waiting->setSpacing(6);
            waiting->addWidget(PaletteWidgets::spinner(&Palette::mutedInk, 16, card_));
            waiting->addWidget(cardText(QStringLiteral("Finish in browser…"), Fonts::system(12, QFont::Medium),
                                        Palette::mutedInk(), card_));
            row->addLayout(waiting);
        } else {
            const bool connected = connectedProviders_.contains(id);
            auto* button = new QPushButton(connected ? QStringLiteral("Connected") : QStringLiteral("Connect"), card_);
            button->setObjectName(QStringLiteral("connect-") + id);
            button->setAccessibleName(QString::fromLatin1(app.name) + u' ' + button->text());
            button->setFont(Fonts::system(12, QFont::DemiBold));
            button->setEnabled(!connected);
            const bool dark = Appearance::shared().isDark();
            button->setStyleSheet(connected ? QStringLiteral("color: #16A34A; background: %1; border-radius: 13px; padding: 6px 12px")
                                                  .arg(dark ? QStringLiteral("rgba(34,197,94,46)") : QStringLiteral("#DCFCE7"))
                                            : QStringLiteral("color: white; background: #2563EB; border-radius: 13px; padding: 6px 12px"));
            connect(button, &QPushButton::clicked, this, [this, id, provider = app.provider] { startConnect(id, provider); });
            row->addWidget(button);
        }
        content.addLayout(row);
    }
    // A child created under a parent that is already visible starts out hidden, which is the case
    // for rebuilds after the first show.
    card_->show();
}

void MacConnectedAppsCard::startConnect(QString appId, Provider provider)
{
    // These fields are set before the task starts, because connectApp() changes them when it ends.
    // In the other order, a run that finished at once would be overwritten and the spinner would
    // stay.
    connectError_.reset();
    connectingProvider_ = appId;
    scheduleRender();
    detach(this, [this, appId, provider](Bound bound) -> QCoro::Task<void> {
        auto connecting = connectApp(appId, provider);
        co_await bound(std::move(connecting));
    }, QStringLiteral("ConnectedApps"));
}

// Takes one attempt from token to result. The paths meet at the end, where the spinner is removed
// and the card redrawn, so a failure along the way is recorded and not returned early.
QCoro::Task<void> MacConnectedAppsCard::connectApp(QString appId, Provider provider)
{
    const Bound bound(this);
    const AppDependencies* deps = env_.deps ? env_.deps() : nullptr;
    if (!deps) {
        connectError_ = QStringLiteral("Not signed in.");
    } else {
        std::optional<QString> token;
        std::exception_ptr failure;
        auto asking = keepingFailure(deps->tokenProvider()->validAccessToken(), token, failure);
        co_await bound(std::move(asking));
        // The token is present only when nothing failed. An exception from opening the browser
        // goes into the same variable, so both kinds of failure are handled once below.
        if (!failure) {
            try {
                IntegrationService::connect(provider, *token);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            // A cancelled connect ends without a banner. Exceptions of other types leave the flag
            // false and are therefore shown.
            bool cancelled = false;
            try {
                std::rethrow_exception(failure);
            } catch (const IntegrationError& e) {
                cancelled = e.kind() == IntegrationError::Kind::cancelled;
            } catch (...) {
            }
            if (!cancelled)
                connectError_ = errorDescription(failure);
        } else {
            auto waiting = waitForConnection(appId, provider);
            if (!co_await bound(std::move(waiting)))
                connectError_ = QStringLiteral("Didn’t detect a %1 connection yet. Finish authorizing in your browser, then click Connect again.")
                                    .arg(provider == Provider::linear ? QStringLiteral("Linear") : QStringLiteral("Google"));
        }
    }
    // Clears the spinner only if it still belongs to this attempt. If Google was pressed and then
    // Linear, the field holds "linear", and the end of the Google attempt leaves it alone.
    if (connectingProvider_ == appId)
        connectingProvider_.reset();
    scheduleRender();
}

std::chrono::milliseconds MacConnectedAppsCard::pauseAfterAttempt(int attempt)
{
    // Attempts 0 to 4 are followed by 0.8 seconds and later ones by 2 seconds: quick checks at
    // first, then fewer requests while the user is still in the browser.
    return attempt <= 4 ? std::chrono::milliseconds(800) : std::chrono::milliseconds(2000);
}

QCoro::Task<bool> MacConnectedAppsCard::waitForConnection(QString appId, Provider provider)
{
    const Bound bound(this);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Takes the reported completion and clears it in one step, so the same report is not read
        // again in the next round.
        const std::optional<Provider> completed = std::exchange(IntegrationService::completedProvider, std::nullopt);
        auto refreshing = refreshConnections();
        co_await bound(std::move(refreshing));
        // A reported completion is enough even if the refresh did not list the connection, so the
        // id is added by hand. No redraw is asked for here, as connectApp() does that when it
        // ends.
        if (completed == provider) {
            connectedProviders_.insert(appId);
            co_return true;
        }
        if (connectedProviders_.contains(appId))
            co_return true;
        auto pausing = QCoro::sleepFor(pauseAfterAttempt(attempt));
        co_await bound(std::move(pausing));
    }
    // The loop ends with a pause, so one more refresh catches a connection made during it.
    auto refreshing = refreshConnections();
    co_await bound(std::move(refreshing));
    co_return connectedProviders_.contains(appId);
}

} // namespace keldra
