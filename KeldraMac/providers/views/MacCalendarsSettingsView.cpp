/*
 * Draws the calendar settings as two cards built afresh from the shared calendar model, and turns
 * clicks into detached coroutines that call that model. Nothing here edits a shown row in place: a
 * click changes the model, the model's signals reach scheduleRender(), and render() then throws
 * the old cards away and builds new ones. Opening the pane or coming back to the application loads
 * the model again. The connect flow is static and works on a copy of the environment, the model
 * and a run number, so it needs no pane and can tell when a later run has replaced it.
 */
#include "providers/views/MacCalendarsSettingsView.h"

#include "app/AccountState.h"
#include "app/AppDependencies.h"
#include "auth/OAuthTokenProvider.h"
#include "core/Detached.h"
#include "providers/CalendarSettingsModel.h"
#include "providers/IntegrationService.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/MacToggleRow.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

namespace keldra {

namespace {

constexpr int accountSpacing = 4;

// Word wrap is on, so a long text grows downward instead of forcing the card wider.
QLabel* styledText(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Labels::plainText(QString(), font, parent);
    label->setText(text);
    label->setWordWrap(true);
    Labels::setTextColor(*label, color);
    return label;
}

QLabel* noteText(const QString& text, QWidget* parent)
{
    return styledText(text, Fonts::system(12), Palette::mutedInk(), parent);
}

// A filled circle of the size, in the colour.
QLabel* dot(int size, const QColor& color, QWidget* parent)
{
    // Draws at twice the size for sharp edges on dense screens: for size 8 the pixmap has 16 by 16
    // device pixels. The ratio has to be set before the painter opens, because the painter then
    // counts in logical units and the 8 by 8 ellipse fills the whole pixmap; without it only the
    // top left quarter would be covered.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap starts with undefined contents, so the corners around the circle have to be
    // cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, size, size));
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(size, size);
    return label;
}

QColor calendarColour(const CalendarChoice& calendar)
{
    const std::optional<int> value = calendar.colorValue();
    if (!value)
        return Palette::faintInk();
    // Unpacks red, green and blue from the low 24 bits; higher bits are masked off. For example
    // 0x3B82F6 gives 59, 130, 246.
    return QColor((*value >> 16) & 255, (*value >> 8) & 255, *value & 255);
}

QString calendarCaption(const CalendarChoice& calendar)
{
    // Primary is tested first and wins whatever the ownership says. An owned calendar that is not
    // primary gets an empty caption, and only one that is neither reads as subscribed.
    if (calendar.primary)
        return QStringLiteral("Primary");
    return calendar.owned ? QString() : QStringLiteral("Subscribed");
}

// The fallback stands in only for an absent email. Callers choose its wording to fit their
// sentence, and it is read as Latin-1.
QString accountName(const CalendarAccountChoices& account, const char* fallback)
{
    return account.email.value_or(QString::fromLatin1(fallback));
}

} // namespace

// The initialisers depend on the order in which the members are declared: env_ takes over the
// argument, model_ is then reached through env_ because the argument has been moved from, and
// content_ is asked of the finished page_.
MacCalendarsSettingsView::MacCalendarsSettingsView(MacViewEnvironment env, QWidget* parent)
    : QWidget(parent)
    , env_(std::move(env))
    , model_(env_.account.calendarSettings())
    , page_(new MacSettingsPage(QStringLiteral("Calendars"), new QWidget, this))
    , content_(page_->content())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    // render() fetches this layout from content_ and casts it to a QVBoxLayout without a check, so
    // it must be installed before the first render and stay of this type.
    new QVBoxLayout(content_);
    // The list works because these signals share one member function type. One load may emit
    // several of them; scheduleRender() folds those into a single rebuild.
    for (auto signal : {&CalendarSettingsModel::accountsChanged, &CalendarSettingsModel::autoLinkChanged,
                        &CalendarSettingsModel::otherEventsChanged, &CalendarSettingsModel::isLoadedChanged,
                        &CalendarSettingsModel::errorMessageChanged, &CalendarSettingsModel::isBackfillingChanged,
                        &CalendarSettingsModel::backfillNoteChanged, &CalendarSettingsModel::isConnectingChanged,
                        &CalendarSettingsModel::connectErrorChanged})
        connect(&model_, signal, this, &MacCalendarsSettingsView::scheduleRender);
    // Dots, icons and label colours are fixed when they are built, so a change of appearance needs
    // a full rebuild too.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacCalendarsSettingsView::scheduleRender);
    // Brings in an account connected in the browser meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            reload();
    });
    // Draws what the shared model holds right now, so the pane has content before any load has
    // finished.
    render();
}

// The model may have gone stale while the pane was hidden, so each show asks for a fresh load; the
// old content stays up until the model signals a change.
void MacCalendarsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

void MacCalendarsSettingsView::reload()
{
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!client)
        return;
    // The task captures the model and the client but not the pane, so it touches no member of this
    // widget. load() receives a bare reference, which is why the shared pointer is captured along
    // with it.
    detach([&model = model_, client]() { return model.load(*client); }, QStringLiteral("Calendars"));
}

void MacCalendarsSettingsView::scheduleRender()
{
    // The exchange returns the old flag and sets it in one step. Of three signals in a row, the
    // first finds false and starts the timer, and the other two find true and leave.
    if (std::exchange(renderPending_, true))
        return;
    // With this as the timer's context, the callback is dropped if the pane is destroyed before it
    // fires.
    QTimer::singleShot(0, this, [this] {
        // Cleared before drawing, so a change signalled during render() can still schedule another
        // pass.
        renderPending_ = false;
        render();
    });
}

void MacCalendarsSettingsView::render()
{
    QLayout* layout = content_->layout();
    // Only the items go; the layout object stays installed on content_ and is filled again below.
    discardLayoutItems(*layout);
    auto* column = static_cast<QVBoxLayout*>(layout);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(connectedCard());
    column->addWidget(meetingsCard());
    // Takes up the spare height, so the cards keep to the top of a tall window.
    column->addStretch();
}

// Builds the card from the model's state at this moment: the connect row, the outcome of the last
// connect, one group for each account, then the empty note. The card is a child of content_, and
// the caller places it in the column.
QWidget* MacCalendarsSettingsView::connectedCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("CONNECTED CALENDARS"), content_);
    QVBoxLayout& layout = card->content();
    auto* connectRow = new QHBoxLayout;
    connectRow->setSpacing(12);
    auto* icon = new QWidget(card);
    icon->setFixedSize(32, 32);
    auto* iconCentre = new QHBoxLayout(icon);
    iconCentre->setContentsMargins(0, 0, 0, 0);
    iconCentre->addWidget(PaletteWidgets::symbol(QStringLiteral("calendar"), 16, &Palette::accent, icon), 0, Qt::AlignCenter);
    connectRow->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(styledText(QStringLiteral("Google Calendar"), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                Palette::ink(), card));
    texts->addWidget(styledText(QStringLiteral("Connect a Google account's calendars"), Fonts::system(11),
                                Palette::mutedInk(), card));
    connectRow->addLayout(texts, 1);
    // While a connect runs the spinner takes the button's place, so this row offers no second
    // press. The state comes from the model, so a pane opened in the middle of a connect shows the
    // spinner as well.
    if (model_.isConnecting()) {
        auto* waiting = new QHBoxLayout;
        waiting->setSpacing(6);
        waiting->addWidget(PaletteWidgets::spinner(&Palette::mutedInk, 16, card));
        waiting->addWidget(styledText(QStringLiteral("Finish in browser…"), Fonts::system(12, QFont::Medium),
                                      Palette::mutedInk(), card));
        connectRow->addLayout(waiting);
    } else {
        auto* connectButton = new QPushButton(QStringLiteral("Connect"), card);
        connectButton->setObjectName(QStringLiteral("calendar-connect"));
        connectButton->setAccessibleName(connectButton->text());
        // beginConnect() is evaluated while the task's captures are made, so the run number is
        // fixed at the press, before the coroutine does any work. That number is what isStale()
        // later compares. The environment is copied into the flow for the same reason the pane is
        // left out: it may be gone by then.
        connect(connectButton, &QPushButton::clicked, this, [this] {
            // Bound to the shared model, not to the pane: leaving the section does not end the wait,
            // whose reloads bring the new account to every screen that shows the model.
            detach(&model_, [flow = ConnectFlow{env_, model_, model_.beginConnect()}](Bound bound) {
                return connectGoogle(flow, bound);
            }, QStringLiteral("Calendars"));
        });
        connectRow->addWidget(connectButton);
    }
    layout.addLayout(connectRow);
    if (model_.connectError())
        layout.addWidget(noteText(*model_.connectError(), card));
    for (const CalendarAccountChoices& account : model_.accounts())
        addAccount(layout, account);
    // An empty list means no accounts only after a load has finished; before that the note would
    // claim something not yet known.
    if (model_.isLoaded() && model_.accounts().empty())
        layout.addWidget(noteText(
            QStringLiteral("No calendars connected. Connect Google Calendar to link your recordings to meetings."), card));
    return card;
}

// An account's divider, row and calendars stand closer together than the card's items.
void MacCalendarsSettingsView::addAccount(QVBoxLayout& cardLayout, const CalendarAccountChoices& account)
{
    // The new widgets take their parent from the layout, so the layout passed in must already
    // belong to a widget.
    QWidget* card = cardLayout.parentWidget();
    auto* group = new QVBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(accountSpacing);
    cardLayout.addLayout(group);
    QVBoxLayout& layout = *group;
    layout.addWidget(PaletteWidgets::divider(&Palette::separator, card));
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(dot(8, Palette::systemGreen(), card));
    auto* email = new LineLimitedLabel(1, card);
    email->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 14));
    // The two fallbacks differ on purpose of wording: without an email the row reads "Google
    // account" while its button is announced as "Options for this account".
    email->setFullText(accountName(account, "Google account"));
    Labels::setTextColor(*email, Palette::ink());
    accountRow->addWidget(email, 1);
    auto* options = new QToolButton(card);
    options->setIcon(Symbols::icon(QStringLiteral("ellipsis"), 13, Palette::label()));
    options->setAutoRaise(true);
    options->setPopupMode(QToolButton::InstantPopup);
    // The symbol alone: the menu's own arrow is not drawn beside it.
    options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    options->setAccessibleName(QStringLiteral("Options for ") + accountName(account, "this account"));
    // setMenu() does not take ownership, so the menu is made a child of the button and is deleted
    // with it on the next rebuild.
    auto* menu = new QMenu(options);
    // The account is captured by value, because a load may replace the model's list while the menu
    // is still on screen.
    menu->addAction(QStringLiteral("Disconnect"), this, [this, account] { confirmDisconnect(account); });
    options->setMenu(menu);
    accountRow->addWidget(options);
    layout.addLayout(accountRow);
    for (const CalendarChoice& calendar : account.calendars) {
        auto* calendarRow = new QHBoxLayout;
        calendarRow->setSpacing(8);
        calendarRow->addWidget(dot(10, calendarColour(calendar), card));
        auto* toggle = new MacToggleRow(calendar.name, calendarCaption(calendar), card);
        // The state is filled in before the signal is connected, so drawing a row cannot reach the
        // handler and send a change of its own.
        toggle->setOn(calendar.enabled);
        toggle->toggle().setObjectName(QStringLiteral("calendar-toggle-") + calendar.calendarId);
        // Copies the calendar and the provider id, since both loop variables refer into the
        // model's list, which may have changed by the time the switch is used.
        connect(toggle, &MacToggleRow::toggled, this, [this, calendar, providerId = account.providerId](bool on) {
            const std::shared_ptr<APIClient> client = env_.apiClient();
            if (!client)
                return;
            detach([&model = model_, client, calendar, providerId, on]() {
                return model.setCalendar(calendar, providerId, on, *client);
            }, QStringLiteral("Calendars"));
        });
        calendarRow->addWidget(toggle, 1);
        layout.addLayout(calendarRow);
    }
}

QWidget* MacCalendarsSettingsView::meetingsCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("MEETINGS"), content_);
    QVBoxLayout& layout = card->content();
    // Both switches differ only in their texts, state and setter, so the setter comes in as a
    // pointer to a member of the model. The inner handler copies that pointer because it outlives
    // this call, while the outer lambda may capture by reference as it is used only within this
    // method.
    const auto addSwitch = [&](const QString& title, const QString& caption, const char* id, bool on,
                               QCoro::Task<void> (CalendarSettingsModel::*change)(bool, const APIClient&)) {
        auto* toggle = new MacToggleRow(title, caption, card);
        toggle->setOn(on);
        toggle->toggle().setObjectName(QString::fromLatin1(id));
        connect(toggle, &MacToggleRow::toggled, this, [this, change](bool value) {
            const std::shared_ptr<APIClient> client = env_.apiClient();
            if (!client)
                return;
            detach([&model = model_, client, change, value]() { return (model.*change)(value, *client); },
                   QStringLiteral("Calendars"));
        });
        layout.addWidget(toggle);
    };
    addSwitch(QStringLiteral("Link recordings to calendar events"),
              QStringLiteral("Matches each recording to the meeting it belongs to. Turn off to link meetings yourself from a memory."),
              "calendar-auto-link", model_.autoLink(), &CalendarSettingsModel::setAutoLink);
    addSwitch(QStringLiteral("Show other events in Day and Week"),
              QStringLiteral("Dims events that aren't part of a Thread, task or memory in Home's Day and Week views."),
              "calendar-other-events", model_.otherEvents(), &CalendarSettingsModel::setOtherEvents);
    // Linking past recordings is offered only with automatic linking on and at least one account
    // present. Switching the former off removes the row at the next render.
    if (model_.autoLink() && !model_.accounts().empty()) {
        auto* backfillRow = new QHBoxLayout;
        backfillRow->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(styledText(QStringLiteral("Link past recordings"), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                    Palette::ink(), card));
        // A note from the model replaces the standing description, so the outcome of a backfill
        // appears in the same place.
        texts->addWidget(styledText(model_.backfillNote().value_or(
                                        QStringLiteral("Matches your recordings from the last 30 days that don't have an event yet.")),
                                    Fonts::system(11), Palette::mutedInk(), card));
        backfillRow->addLayout(texts, 1);
        auto* link = new QPushButton(model_.isBackfilling() ? QStringLiteral("Starting…") : QStringLiteral("Link"), card);
        link->setObjectName(QStringLiteral("calendar-backfill"));
        link->setAccessibleName(link->text());
        // Disabled while a backfill is starting, which keeps a second click from starting another
        // one from this button.
        link->setEnabled(!model_.isBackfilling());
        connect(link, &QPushButton::clicked, this, [this] {
            const std::shared_ptr<APIClient> client = env_.apiClient();
            if (client)
                detach([&model = model_, client]() { return model.backfill(*client); }, QStringLiteral("Calendars"));
        });
        backfillRow->addWidget(link, 0, Qt::AlignTop);
        layout.addLayout(backfillRow);
    }
    layout.addWidget(styledText(QStringLiteral("Keldra reads the calendars you include. Your notes and summaries stay in "
                                               "Keldra and are never written to your calendar."),
                                Fonts::named(QStringLiteral("Charter-Roman"), 13), Palette::mutedInk(), card));
    if (model_.errorMessage())
        layout.addWidget(styledText(*model_.errorMessage(), Fonts::system(12), Palette::red(), card));
    return card;
}

// Opens the question and returns at once; the disconnect request is sent only from the click
// handler below, so closing the box or pressing Cancel changes nothing.
void MacCalendarsSettingsView::confirmDisconnect(const CalendarAccountChoices& account)
{
    // The title stands in the box too: window managers differ in whether they show a window title.
    const QString title = QStringLiteral("Disconnect ") + accountName(account, "this account") + u'?';
    auto* dialog = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Cancel, this);
    // The title contains an email address taken from the account, so it is shown literally and not
    // examined for markup.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setInformativeText(QStringLiteral("Keldra stops reading this account's calendars. If it also connects "
                                              "Gmail, email for this account stops too."));
    QPushButton* disconnect = dialog->addButton(QStringLiteral("Disconnect"), QMessageBox::DestructiveRole);
    // The destructive action takes a press: no button of the box is its default, so Return does nothing.
    for (QAbstractButton* button : dialog->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(false);
    }
    // open() does not wait and no pointer to the box is kept, so the box has to delete itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Takes a copy of the id, because the account reference may no longer be valid when the user
    // answers.
    connect(disconnect, &QPushButton::clicked, this, [this, providerId = account.providerId] {
        const std::shared_ptr<APIClient> client = env_.apiClient();
        if (client)
            detach([&model = model_, client, providerId]() { return model.disconnect(providerId, *client); },
                   QStringLiteral("Calendars"));
    });
    dialog->open();
}

std::chrono::milliseconds MacCalendarsSettingsView::pauseBeforeCheck(int check)
{
    // Checks 0 to 4 wait 0.8 seconds and later ones 2.5 seconds. With 50 checks that makes 5 × 0.8
    // + 45 × 2.5 = 116.5 seconds of pauses, plus the time the loads take.
    return check <= 4 ? std::chrono::milliseconds(800) : std::chrono::milliseconds(2500);
}

void MacCalendarsSettingsView::ConnectFlow::show(bool connecting, const std::optional<QString>& error) const
{
    model.showConnect(run, connecting, error);
}

bool MacCalendarsSettingsView::ConnectFlow::isStale() const
{
    return !model.isCurrentConnect(run);
}

// Gets a token, opens the consent page and waits for an account that was not there before. The
// flow comes in by value, so it lives in the coroutine's frame across the waits.
QCoro::Task<void> MacCalendarsSettingsView::connectGoogle(ConnectFlow flow, Bound bound)
{
    // Two things can be absent here: the function itself, or what it returns. Both end as not
    // signed in.
    const AppDependencies* deps = flow.env.deps ? flow.env.deps() : nullptr;
    if (!deps) {
        flow.show(false, QStringLiteral("Not signed in."));
        co_return;
    }
    std::optional<QString> token;
    std::exception_ptr failure;
    // A failure is stored instead of thrown, so the check for a later run comes before any error
    // is shown. The token is read further down only when no error was recorded.
    auto asking = keepingFailure(deps->tokenProvider()->validAccessToken(), token, failure);
    co_await bound(std::move(asking));
    // Another press or another account since: that one's consent page, not this one's.
    if (flow.isStale())
        co_return;
    std::optional<QString> error;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error) {
        flow.show(true, std::nullopt);
        // The ids are noted before the browser opens; an account that appears afterwards is
        // recognised by not being among them.
        std::set<QString> known;
        for (const CalendarAccountChoices& account : flow.model.accounts())
            known.insert(account.providerId);
        try {
            IntegrationService::connect(IntegrationService::IntegrationProvider::google, *token);
        } catch (const IntegrationError& e) {
            if (e.kind() != IntegrationError::Kind::cancelled)
                error = e.description();
        }
        if (!error) {
            auto waiting = waitForNewAccount(flow, std::move(known), bound);
            const bool found = co_await bound(std::move(waiting));
            if (!found)
                error = QStringLiteral("Didn’t see a new calendar yet. Finish connecting in your browser; it will appear here on its own.");
        }
    }
    // The outcome carries the run number with it. A wait that ended because it was stale also
    // answers false, so its text arrives here under the old number.
    flow.show(false, error);
}

QCoro::Task<bool> MacCalendarsSettingsView::waitForNewAccount(ConnectFlow flow, std::set<QString> known, Bound bound)
{
    for (int check = 0; check < checks; ++check) {
        auto pausing = QCoro::sleepFor(pauseBeforeCheck(check));
        co_await bound(std::move(pausing));
        // A reset for another account or a later press ends this wait before it loads again.
        if (flow.isStale())
            co_return false;
        // The client is asked for anew in each round. Without one the round skips the load and
        // still compares the accounts the model holds.
        if (const std::shared_ptr<APIClient> client = flow.env.apiClient()) {
            auto loading = flow.model.load(*client);
            co_await bound(std::move(loading));
        }
        // Looks at the shared model and not at the result of its own load, so an account brought
        // in by a pane's reload counts as well.
        for (const CalendarAccountChoices& account : flow.model.accounts()) {
            if (!known.contains(account.providerId))
                co_return true;
        }
    }
    co_return false;
}

} // namespace keldra
