// Entry of the `keldra` program. One runs per user: a later start hands its links (or a plain
// reopen) to the running one and exits. The first start becomes the application: safety nets,
// stored appearance, the main window and the menu-bar item, then the launch sequence.

#include "app/AppModel.h"
#include "app/KeldraMacApp.h"
#include "app/MacAppDelegate.h"
#include "app/views/MacAppScenes.h"
#include "core/Console.h"
#include "core/Detached.h"
#include "core/ServerEnvironment.h"
#include "logging/CrashReporter.h"
#include "platform/SingleInstance.h"
#include "platform/SleepWatcher.h"
#include "platform/StartupPrefetch.h"
#include "search/GlobalShortcutStore.h"
#include "search/HotKeyCenter.h"
#include "ui/AppearancePreference.h"
#include "ui/ApplicationAccessible.h"
#include "ui/ApplicationStyle.h"
#include "ui/DisabledFocus.h"
#include "window/views/MacLaunchLoadingView.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using namespace keldra;

bool isOwnLink(const QString& argument)
{
    return argument.startsWith(server_environment::oauthCallbackScheme() + u':', Qt::CaseInsensitive);
}

// The links among the arguments; the login-item marker and anything else is not one.
QList<WrittenURL> linkArguments(const QStringList& arguments)
{
    QList<WrittenURL> urls;
    for (const QString& argument : arguments.mid(1)) {
        if (isOwnLink(argument))
            urls.append(WrittenURL(argument));
    }
    return urls;
}

// "--shortcut search" or "--shortcut create": a desktop shortcut's press of a global shortcut.
// An empty name when the option is absent; none when it names no slot.
std::optional<QString> shortcutArgument(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--shortcut"));
    if (at < 0)
        return QString();
    const QString name = arguments.value(at + 1);
    if (name != QStringLiteral("search") && name != QStringLiteral("create"))
        return std::nullopt;
    return name;
}

void pressShortcut(const QString& name, const QString& activationToken)
{
    AppModel::shared().shortcuts().center().press(
        name == QStringLiteral("create") ? GlobalShortcutSlot::create : GlobalShortcutSlot::search,
        HotKeyPress{0, activationToken});
}

// The token a desktop shortcut's start carries for the window it summons, taken from the
// environment so that neither the main window nor a program we start uses it up.
QString takeActivationToken()
{
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return SingleInstance::isActivationToken(token) ? QString::fromLatin1(token) : QString();
}

// A link may carry a sign-in code: no message quotes it.
int handOff(SingleInstance::Message message)
{
    int exitCode = 1;
    QTimer::singleShot(0, [&] {
        [](SingleInstance::Message message, int& exitCode) -> QCoro::Task<void> {
            const bool taken = co_await SingleInstance::handOff(std::move(message));
            exitCode = taken ? 0 : 1;
            if (!taken)
                std::fputs("keldra: the running instance did not take the request; try again.\n", stderr);
            QCoreApplication::quit();
        }(std::move(message), exitCode);
    });
    QCoreApplication::exec();
    return exitCode;
}

// For start-up measurements: one line on standard output once the first main window has painted.
class FirstPaintProbe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::puts("startup-probe: shown");
            std::fflush(stdout);
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

bool anyWindowVisible(const MacAppScenes& scenes)
{
    const QList<QWidget*> windows = scenes.mainWindows();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* window) { return window->isVisible(); });
}

int runApplication(SingleInstance& instance, const QList<WrittenURL>& links, const QString& shortcut,
                   const QString& activationToken)
{
    AppModel& model = AppModel::shared();
    KeldraMacApp keldraApp(model);
    AppearancePreferenceInfo::applyStored();
    keldraApp.delegate().applicationWillFinishLaunching();
    MacAppScenes scenes(keldraApp);
    // The window lays out its menu bar as it opens; nothing before it lays out text.
    waitForFontConfiguration();
    QWidget* window = scenes.openMainWindow();
    if (qEnvironmentVariableIsSet("KELDRA_STARTUP_PROBE"))
        window->installEventFilter(new FirstPaintProbe(window));
    SleepWatcher sleepWatcher;
    keldraApp.delegate().applicationDidFinishLaunching(sleepWatcher);
    prefetchForSession();

    QObject::connect(&instance, &SingleInstance::urlReceived, &keldraApp, &KeldraMacApp::handleOpenURL);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &keldraApp, [&] {
        if (keldraApp.delegate().applicationShouldHandleReopen(anyWindowVisible(scenes)) && scenes.mainWindows().isEmpty())
            scenes.openMainWindow();
    });
    QObject::connect(&instance, &SingleInstance::shortcutReceived, &keldraApp, &pressShortcut);
    for (const WrittenURL& url : links)
        QTimer::singleShot(0, &keldraApp, [&keldraApp, url] { keldraApp.handleOpenURL(url); });
    if (!shortcut.isEmpty())
        QTimer::singleShot(0, &keldraApp, [shortcut, activationToken] { pressShortcut(shortcut, activationToken); });
    return QApplication::exec();
}

// Runs before the program's other static initialisers (its libraries' have run), so that
// fontconfig's reading runs beside them.
[[gnu::constructor(101)]] void startReadingBeforeMain()
{
    startFontConfigurationRead();
}

} // namespace

int main(int argc, char** argv)
{
    keldra::prefetchBeforeApplication();
    keldra::installConsoleMessageHandler();
    QApplication app(argc, argv);
    // The workers read from here on, while the program sets itself up and checks for a running one.
    prefetchForFirstPaint();
    QApplication::setApplicationName(QStringLiteral("keldra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Keldra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("keldra"));
    ApplicationAccessible::install();
    ApplicationStyle::install();
    disabled_focus::install();
    const QList<WrittenURL> links = linkArguments(QCoreApplication::arguments());
    const std::optional<QString> shortcut = shortcutArgument(QCoreApplication::arguments());
    if (!shortcut) {
        std::fputs("keldra: --shortcut takes search or create.\n", stderr);
        waitForStartupPrefetch();
        return 2;
    }

    const QString activationToken = shortcut->isEmpty() ? QString() : takeActivationToken();
    SingleInstance instance;
    int exitCode = 0;
    if (instance.start() == SingleInstance::Start::anotherInstanceRuns) {
        SingleInstance::Message message;
        message.urls = links;
        if (!shortcut->isEmpty()) {
            message.shortcut = *shortcut;
            message.activationToken = activationToken;
        }
        exitCode = handOff(std::move(message));
    } else {
        MacLaunchLoadingView::drawLogoAhead();
        exitCode = runApplication(instance, links, *shortcut, activationToken);
        keldra::CrashReporter::shared().waitForPending();
    }
    waitForStartupPrefetch();
    return exitCode;
}
