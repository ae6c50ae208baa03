/*
 * Builds the Updates settings page as three cards and keeps them in step with the updater, the
 * sign-in state and the appearance. The constructor reads the stored switches and server, builds
 * the cards, then connects the signals and fills in the changing parts, so both refresh methods
 * can count on their widgets being there. The updater's changes go through refresh(), while
 * sign-in, alpha and server changes go through refreshAlpha(). A switch or picker writes its
 * setting first and then updates the page from it.
 */
#include "launch/views/MacUpdatesSettingsView.h"

#include "auth/AuthState.h"
#include "core/Defaults.h"
#include "core/LinkPath.h"
#include "core/Timestamp.h"
#include "launch/DirectUpdater.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/MacSettingsRow.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/SwitchToggle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

namespace keldra {

namespace {

// This page only removes the value under this key; reading and saving the server go through
// server_environment.
constexpr char serverEnvironmentKey[] = "keldra_server_environment";

// The colour is passed as a palette function and not as a finished colour, unlike the status
// line's, which refresh() has to set again.
QLabel* note(const QString& objectName, const QString& text, QWidget* parent)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(12), &Palette::mutedInk, parent);
}

} // namespace

// With no controller both automatic switches start off. All four values are read before the body
// runs, because the card builders set their switches from them.
MacUpdatesSettingsView::MacUpdatesSettingsView(AuthState& authState, DirectUpdater& updater, QWidget* parent)
    : QWidget(parent)
    , authState_(authState)
    , updater_(updater)
    , automaticallyChecks_(updater.controller() && updater.controller()->automaticallyChecksForUpdates())
    , automaticallyDownloads_(updater.controller() && updater.controller()->automaticallyDownloadsUpdates())
    , receivesAlpha_(UpdateSettings::alphaBuilds())
    , server_(server_environment::current())
{
    auto* column = new QWidget;
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    cards->addWidget(softwareUpdateCard());
    cards->addWidget(automaticUpdatesCard());
    cards->addWidget(alphaCard());
    page_ = new MacSettingsPage(QStringLiteral("Updates"), column, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    // The status colour is a fixed value taken from the palette when it is set, so a change of
    // appearance has to run refresh() too. Both refresh methods use widgets from the cards, so
    // neither may run before the three cards exist.
    connect(&updater_, &DirectUpdater::changed, this, &MacUpdatesSettingsView::refresh);
    connect(&authState_, &AuthState::isAuthenticatedChanged, this, &MacUpdatesSettingsView::refreshAlpha);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacUpdatesSettingsView::refresh);
    refresh();
    refreshAlpha();
}

QWidget* MacUpdatesSettingsView::softwareUpdateCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("SOFTWARE UPDATE"));
    card->content().setSpacing(0);
    card->content().addWidget(
        new MacSettingsRow(QStringLiteral("Version"), appShortVersion() + QStringLiteral(" (") + appBuildNumber() + u')'));
    card->content().addWidget(PaletteWidgets::divider(&Palette::faintHairline, card));
    // Created empty, like the status label and the button below: refresh() gives them their text,
    // so it is worded in one place.
    lastChecked_ = new MacSettingsRow(QStringLiteral("Last checked"), QString());
    card->content().addWidget(lastChecked_);
    card->content().addWidget(PaletteWidgets::divider(&Palette::faintHairline, card));
    auto* statusRow = new QWidget(card);
    auto* row = new QHBoxLayout(statusRow);
    row->setContentsMargins(0, 8, 0, 8);
    // Its colour is set with its text: red for a problem.
    status_ = new QLabel(statusRow);
    status_->setObjectName(QStringLiteral("updates.status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setFont(Fonts::system(12));
    updateButton_ = new QPushButton(statusRow);
    updateButton_->setObjectName(QStringLiteral("updates.button"));
    connect(updateButton_, &QPushButton::clicked, this, [this] { updater_.performUpdateAction(); });
    row->addWidget(status_, 1);
    row->addWidget(updateButton_, 0);
    card->content().addWidget(statusRow);
    return card;
}

QWidget* MacUpdatesSettingsView::automaticUpdatesCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("AUTOMATIC UPDATES"));
    automaticCard_ = new QWidget(card);
    auto* items = new QVBoxLayout(automaticCard_);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);
    checks_ = new SwitchToggle(QStringLiteral("Check for updates automatically"), automaticCard_);
    // Both switches get their stored state before their signals are connected. The other way
    // round, opening the page with a switch on would write the setting back to the framework.
    checks_->setChecked(automaticallyChecks_);
    downloads_ = new SwitchToggle(QStringLiteral("Download updates in the background"), automaticCard_);
    downloads_->setChecked(automaticallyDownloads_);
    connect(checks_, &QAbstractButton::toggled, this, [this](bool on) {
        // The flag has to change before refresh(), which reads it to decide whether background
        // downloads can be switched. Without a controller only the flag changes.
        automaticallyChecks_ = on;
        if (SoftwareUpdater* framework = updater_.controller())
            framework->setAutomaticallyChecksForUpdates(on);
        refresh();
    });
    // No refresh here: nothing else on the page depends on this switch.
    connect(downloads_, &QAbstractButton::toggled, this, [this](bool on) {
        automaticallyDownloads_ = on;
        if (SoftwareUpdater* framework = updater_.controller())
            framework->setAutomaticallyDownloadsUpdates(on);
    });
    items->addWidget(checks_);
    items->addWidget(downloads_);
    items->addWidget(note(QStringLiteral("updates.automaticNote"),
                          QStringLiteral("A downloaded update installs the next time you quit Keldra. It never "
                                         "interrupts a recording."),
                          automaticCard_));
    card->content().addWidget(automaticCard_);
    return card;
}

QWidget* MacUpdatesSettingsView::alphaCard()
{
    auto* card = new MacSettingsCard(QStringLiteral("ALPHA"));
    alpha_ = new SwitchToggle(QStringLiteral("Get alpha builds"), card);
    // Set before connecting, since setReceivesAlpha() also forgets the saved server and would
    // otherwise do so each time the page opens with alpha on.
    alpha_->setChecked(receivesAlpha_);
    connect(alpha_, &QAbstractButton::toggled, this, &MacUpdatesSettingsView::setReceivesAlpha);
    card->content().addWidget(alpha_);
    card->content().addWidget(note(QStringLiteral("updates.alphaNote"),
                                   QStringLiteral("Alpha builds come before each release and may have problems. "
                                                  "Turning this off stops alpha offers; the build you have stays until "
                                                  "a newer release replaces it."),
                                   card));
    alphaDivider_ = PaletteWidgets::divider(&Palette::faintHairline, card);
    card->content().addWidget(alphaDivider_);
    accountNote_ = note(QStringLiteral("updates.accountNote"),
                        QStringLiteral("Each account stays on its own server. To add an account on another server, "
                                       "use Add Account in Settings › Profile."),
                        card);
    card->content().addWidget(accountNote_);

    serverRow_ = new QWidget(card);
    auto* row = new QHBoxLayout(serverRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = PaletteWidgets::text(QStringLiteral("updates.serverLabel"), Fonts::named(QStringLiteral("Charter-Bold"), 14),
                                       &Palette::ink, serverRow_);
    label->setText(QStringLiteral("Server"));
    picker_ = new QComboBox(serverRow_);
    picker_->setObjectName(QStringLiteral("updates.serverPicker"));
    picker_->setAccessibleName(QStringLiteral("Server"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry carries its environment's number as data, so the order of the list need not match
    // the enum's values. The handler and refreshAlpha() both go through that data, never through
    // the row index.
    for (const ServerEnvironment environment : server_environment::allCases())
        picker_->addItem(server_environment::label(environment), int(environment));
    // activated comes only from the user's choice, so the setCurrentIndex() in refreshAlpha() does
    // not come back here as a new selection.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        selectServer(ServerEnvironment(picker_->itemData(index).toInt()));
    });
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(picker_);
    card->content().addWidget(serverRow_);
    serverNote_ = note(QStringLiteral("updates.serverNote"), QStringLiteral("You sign in to the server you choose."), card);
    card->content().addWidget(serverNote_);
    return card;
}

// The first match wins, from most to least pressing. With a failed check and a found update both
// present, the problem is shown and the update is not mentioned. The first two cases must stay in
// step with statusIsProblem().
QString MacUpdatesSettingsView::statusText() const
{
    const auto& availability = updater_.availability();
    if (!availability.available)
        return availability.reason;
    if (updater_.lastProblem())
        return *updater_.lastProblem();
    if (updater_.hasPendingInstall())
        return QStringLiteral("An update is ready to install.");
    if (updater_.foundUpdate())
        return QStringLiteral("Keldra ") + *updater_.foundUpdate() + QStringLiteral(" is available.");
    if (updater_.installsOnQuit())
        return QStringLiteral("An update will install when you quit Keldra.");
    return QStringLiteral("Keldra checks for updates from ") + LinkPath::defaultWebDomain() + u'.';
}

// An updater that is unavailable gives its reason in the ordinary muted colour, even if it also
// holds a problem, because statusText() shows the reason then.
bool MacUpdatesSettingsView::statusIsProblem() const
{
    return updater_.availability().available && updater_.lastProblem();
}

QString MacUpdatesSettingsView::lastCheckedText(const std::optional<QDateTime>& date)
{
    if (!date)
        return QStringLiteral("Never");
    return date_formatter::abbreviatedDateShortTime(timestamp::fromQDateTime(*date), QTimeZone::systemTimeZone(), QLocale());
}

// Runs from the switch and can also be called directly. Turning alpha on or off drops the saved
// server choice, so server_ is read again after the removal and the picker shows what now applies.
// The alpha setting is stored before the update cycle is reset, so the new cycle starts with it in
// place.
void MacUpdatesSettingsView::setReceivesAlpha(bool receives)
{
    Defaults::shared().remove(QLatin1String(serverEnvironmentKey));
    UpdateSettings::setAlphaBuilds(receives);
    if (SoftwareUpdater* framework = updater_.controller())
        framework->resetUpdateCycleAfterShortDelay();
    receivesAlpha_ = receives;
    server_ = server_environment::current();
    // After a click the switch already agrees and this is skipped. After a direct call with true
    // while the switch is off, setChecked() emits toggled and enters this method once more; that
    // inner call finds the switch on and goes no deeper.
    if (alpha_->isChecked() != receives)
        alpha_->setChecked(receives);
    refreshAlpha();
}

void MacUpdatesSettingsView::selectServer(ServerEnvironment environment)
{
    if (environment == server_)
        return;
    // The value is read back after saving, so the picker shows the server in effect and not merely
    // the one asked for.
    server_environment::save(environment);
    server_ = server_environment::current();
    refreshAlpha();
}

void MacUpdatesSettingsView::refresh()
{
    const bool available = updater_.availability().available;
    SoftwareUpdater* framework = updater_.controller();
    // Without a controller there is no date, and the row reads "Never".
    lastChecked_->setValue(lastCheckedText(framework ? framework->lastUpdateCheckDate() : std::nullopt));
    status_->setText(statusText());
    Labels::setTextColor(*status_, statusIsProblem() ? Palette::red() : Palette::mutedInk());
    updateButton_->setText(updater_.menuTitle());
    updateButton_->setAccessibleName(updater_.menuTitle());
    updateButton_->setEnabled(updater_.canPerformUpdateAction());
    automaticCard_->setEnabled(available);
    // Background downloads need automatic checks: with checks off the switch is greyed but keeps
    // its position, ready for when checks come back on.
    downloads_->setEnabled(available && automaticallyChecks_);
    alpha_->setEnabled(available);
}

// With alpha off all four extras are hidden. With alpha on, a signed-in user sees the divider and
// the account note, and a signed-out user sees the divider, the server row and its note. The
// server can thus be picked only before signing in.
void MacUpdatesSettingsView::refreshAlpha()
{
    const bool signedIn = authState_.isAuthenticated();
    alphaDivider_->setVisible(receivesAlpha_);
    accountNote_->setVisible(receivesAlpha_ && signedIn);
    serverRow_->setVisible(receivesAlpha_ && !signedIn);
    serverNote_->setVisible(receivesAlpha_ && !signedIn);
    picker_->setCurrentIndex(picker_->findData(int(server_)));
}

} // namespace keldra
