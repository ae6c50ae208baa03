// The main window with 20 tabs under the offscreen platform: 1,000 switches between tabs, with a
// section switch every tenth time, each timed until the window has repainted. The reference is a
// plain stacked widget switching between 20 labelled pages the same way.

#include "BenchStats.h"

#include "app/AppModel.h"
#include "app/AppState.h"
#include "app/views/MacFeatureScreens.h"
#include "auth/AccountIndexStore.h"
#include "auth/KeychainTokenStore.h"
#include "platform/Keychain.h"
#include "core/Defaults.h"
#include "ui/ApplicationStyle.h"
#include "ui/ScreenRegistry.h"
#include "window/views/MacMainView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <random>

using namespace keldra;

namespace {

constexpr int tabCount = 20;
constexpr int switches = 1000;

// Runs the change, lets queued work settle and repaints the whole window; answers milliseconds.
double timed(QWidget& window, const std::function<void()>& change)
{
    // The timer starts before the change, so the switch, the queued work it causes and the
    // painting all fall inside one figure.
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents();
    // repaint() paints before it returns; update() would only queue the painting, which could then
    // land in the next sample.
    window.repaint();
    // Nanoseconds to milliseconds: 2,500,000 becomes 2.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<double> switchMainWindowTabs(AppState& appState, QWidget& window)
{
    // The 20 tabs go round these five sections, four tabs each: tab 5 is a home tab again, with
    // its own item id.
    const MacSection sections[] = {MacSection::home, MacSection::write, MacSection::memories, MacSection::read,
                                   MacSection::tasks};
    for (int i = 0; i < tabCount; ++i) {
        const MacSection section = sections[i % std::size(sections)];
        appState.openTab(section, QStringLiteral("item-%1").arg(i), QStringLiteral("Tab %1").arg(i + 1),
                         MacViewHint::default_);
    }
    const QList<MacTab> tabs = appState.tabs();
    const MacSection sidebar[] = {MacSection::home, MacSection::memories, MacSection::work};
    // The fixed seed gives the same sequence on every run, and the reference below starts from the
    // same one.
    std::mt19937 random(7);
    std::vector<double> times;
    times.reserve(switches);
    for (int i = 0; i < switches; ++i) {
        // Drawn on every pass, even when a section switch leaves the id unused, so the draws stay
        // in step with the reference. The same tab may come up twice in a row.
        const QString id = tabs[int(random() % tabs.size())].id;
        times.push_back(timed(window, [&] {
            // Passes 9, 19 and 29 show home, memories and work, and pass 39 starts over with home.
            if (i % 10 == 9)
                appState.showSection(sidebar[(i / 10) % std::size(sidebar)]);
            else
                appState.selectTab(id);
        }));
    }
    return times;
}

std::vector<double> switchStackedPages(QWidget& window, QStackedWidget& stack)
{
    // The stack takes ownership of each label, so none is deleted here.
    for (int i = 0; i < tabCount; ++i)
        stack.addWidget(new QLabel(QStringLiteral("Tab %1").arg(i + 1)));
    std::mt19937 random(7);
    std::vector<double> times;
    times.reserve(switches);
    for (int i = 0; i < switches; ++i)
        times.push_back(timed(window, [&] { stack.setCurrentIndex(int(random() % tabCount)); }));
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own style, which it installs before its first widget.
    ApplicationStyle::install();
    // Declared before the defaults and the model, so the folder is removed only after both are
    // gone.
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    // Nothing reads the keychain: the window is built without restoring a session.
    const auto keychain = std::make_shared<SecretServiceKeychain>();
    // The model is given the address of the defaults, which therefore have to be declared first
    // and outlive it.
    AppModel model(AppModel::Stores{.tokenStore = std::make_shared<KeychainTokenStore>(keychain, QStringLiteral("bench")),
                                    .accountIndex = std::make_shared<AccountIndexStore>(keychain),
                                    .authServices = {.defaults = &defaults},
                                    .defaults = &defaults});

    QStackedWidget reference;
    reference.resize(1200, 800);
    reference.show();
    const std::vector<double> referenceTimes = switchStackedPages(reference, reference);
    reference.hide();

    registerFeatureScreens(ScreenRegistry::shared());
    MacMainView window(model.viewEnvironment());
    window.resize(1200, 800);
    window.show();
    // Handles the events of the first showing here, so they don't count towards the first switch.
    QCoreApplication::processEvents();
    const std::vector<double> times = switchMainWindowTabs(model.appState(), window);

    std::printf("tab_switch_ms_p50: %.3f\n", bench::percentile(times, 0.50));
    std::printf("tab_switch_ms_p99: %.3f\n", bench::percentile(times, 0.99));
    std::printf("reference_switch_ms_p50: %.3f\n", bench::percentile(referenceTimes, 0.50));
    std::printf("reference_switch_ms_p99: %.3f\n", bench::percentile(referenceTimes, 0.99));
    std::printf("tab_switch_ratio: %.2f\n", bench::percentile(times, 0.50) / bench::percentile(referenceTimes, 0.50));
    // This is the resident memory of the whole process, the hidden reference widget included,
    // after all switches are done.
    std::printf("window_rss_mb: %.1f\n", bench::statusMegabytes("VmRSS"));
    return 0;
}
