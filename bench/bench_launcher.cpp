// The launcher's window, offscreen:
//   present_warm_ratio  Search over a cached 5,000-item catalogue, from present() to the field
//                       focused and the first frame painted, over showing a plain translucent
//                       window with a line edit
//   present_cold_ms     the first showing, which makes the window
//   keystroke_ratio     typing "quar" over 20,000 items to a painted list, over QString::contains
//                       of the same letters over the same items' texts
//   keystroke_ms_p95    one keystroke to a painted list, 95th percentile

#include "BenchStats.h"
#include "BenchTiming.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherPanel.h"
#include "launcher/views/LauncherSearchView.h"
#include "search/MacBrowse.h"
#include "ui/ApplicationStyle.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using namespace keldra;
using bench::percentile;
using bench::secondsSince;
using bench::SteadyClock;

constexpr int runs = 15;
const QStringList keystrokes{QStringLiteral("q"), QStringLiteral("qu"), QStringLiteral("qua"), QStringLiteral("quar")};

MacBrowseCatalog catalog(int count)
{
    static const char* topics[] = {"Quarterly planning", "Hiring review", "Launch notes", "Roadmap", "Vendor contract",
                                   "Pricing", "Offsite"};
    MacBrowseCatalog catalog;
    for (int i = 0; i < count; ++i) {
        const auto kind = mac_search_kind::all[size_t(i % 5)];
        const QString title = QStringLiteral("%1 #%2").arg(QString::fromLatin1(topics[i % 7])).arg(i);
        catalog.items.emplace_back(kind, QStringLiteral("id%1").arg(i), title, QStringLiteral("Notes on ") + title,
                                   QString(), Timestamp{} + std::chrono::seconds(1'700'000'000 + i));
    }
    // As the catalogue loader leaves it: without its index every keystroke would build one.
    catalog.listOrder = mac_browse::listOrder(catalog.items);
    catalog.index = MacBrowseSearchIndex(catalog.items);
    return catalog;
}

// Shows until the window is painted and its field has the focus. The card's entrance and the
// rows' are run to their ends first, so the frame painted is the one the user reads.
void settle(QWidget& window)
{
    for (QAbstractAnimation* animation : window.findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->totalDuration());
    }
    window.repaint();
    QCoreApplication::processEvents();
}

struct Launcher {
    LauncherController controller;
    std::vector<std::function<void()>> orderOuts;
    LauncherPanelPresenter presenter{controller, LauncherServices{},
                                     [this](std::chrono::milliseconds, QObject*, std::function<void()> step) {
                                         orderOuts.push_back(std::move(step));
                                     }};
    explicit Launcher(int items)
    {
        controller.isSignedIn = [] { return true; };
        controller.hasSearchShortcut = [] { return true; };
        controller.searchCatalogCache = std::make_shared<const MacBrowseCatalog>(catalog(items));
        controller.presenter = &presenter;
    }
    double present()
    {
        const auto start = SteadyClock::now();
        controller.present(LauncherMode::search);
        settle(*presenter.panel());
        return secondsSince(start);
    }
    void close()
    {
        controller.dismiss(LauncherDismissReason::cancel);
        for (auto& step : orderOuts)
            step();
        orderOuts.clear();
        QCoreApplication::processEvents();
    }
};

double plainWindowSeconds()
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(LauncherPanel::size);
        auto* field = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(field);
        const auto start = SteadyClock::now();
        window.show();
        field->setFocus();
        settle(window);
        times.push_back(secondsSince(start));
    }
    return percentile(times, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own style, which it installs before its first widget.
    ApplicationStyle::install();

    Launcher warm(5'000);
    const double cold = warm.present();
    warm.close();
    std::vector<double> presents;
    for (int run = 0; run < runs; ++run) {
        presents.push_back(warm.present());
        warm.close();
    }
    const double plain = plainWindowSeconds();

    Launcher large(20'000);
    large.present();
    auto* search = qobject_cast<LauncherSearchView*>(large.presenter.panel()->content());
    std::vector<double> typed;
    std::vector<double> keys;
    for (int run = 0; run < runs; ++run) {
        search->field()->clear();
        settle(*large.presenter.panel());
        const auto start = SteadyClock::now();
        for (const QString& text : keystrokes) {
            const auto key = SteadyClock::now();
            search->field()->setText(text);
            search->list()->viewport()->repaint();
            keys.push_back(secondsSince(key));
        }
        typed.push_back(secondsSince(start));
    }
    const MacBrowseCatalog items = catalog(20'000);
    std::vector<QString> texts;
    for (const MacBrowseItem& item : items.items)
        texts.push_back(item.title + u' ' + item.subtitle);
    const double contains = bench::medianSeconds(runs, [&] {
        std::size_t found = 0;
        for (const QString& text : keystrokes) {
            for (const QString& haystack : texts)
                found += haystack.contains(text, Qt::CaseInsensitive);
        }
        if (found == 0)
            std::fprintf(stderr, "contains found nothing\n");
    });

    std::printf("present_warm_ratio: %.2f\n", percentile(presents, 0.5) / plain);
    std::printf("present_cold_ms: %.1f\n", cold * 1000);
    std::printf("keystroke_ratio: %.2f\n", percentile(typed, 0.5) / contains);
    std::printf("keystroke_ms_p95: %.2f\n", percentile(keys, 0.95) * 1000);
    return 0;
}
