#pragma once

#include "core/WrittenURL.h"
#include "imports/ImportCoordinator.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace keldra {

class AppModel;
class MacAppDelegate;
class TerminationObserver;

// The application: its process-wide safety nets, its reactions to coming to the front and to the
// signed-in user changing, the routes of the links it is handed, and the operations of its menu
// commands. One per process, main thread only.
class KeldraMacApp : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Crash, fatal-signal and SIGTERM handlers; tests leave them out.
        bool installProcessHandlers = true;
    };

    explicit KeldraMacApp(AppModel& model, Options options, QObject* parent = nullptr);
    explicit KeldraMacApp(AppModel& model, QObject* parent = nullptr);
    ~KeldraMacApp() override;

    // Every folder the program keeps its user's files in: the two storage roots, the defaults'
    // folder and the crash log's folder.
    static QStringList ownFolders();

    AppModel& model() const { return model_; }
    MacAppDelegate& delegate() const { return *delegate_; }

    // Coming to the front checks the session and relaunches stale list syncs and the import list.
    void handleScenePhaseChange(Qt::ApplicationState phase);
    QCoro::Task<void> refreshSessionIfExpiring();

    // Routes a link: daily digest, thread, then only the program's own scheme: provider
    // connection, sign-in, chat. Schemes and hosts are compared as written. Anything else is dropped.
    void handleOpenURL(const WrittenURL& url);

    // Menu command operations.
    void importFromMenu(ImportMenuChoice choice);
    void newTab();
    void cycleTab(int step);

private:
    void installProcessHandlers();
    void updateLogUser();
    void routeChat(const WrittenURL& url);

    AppModel& model_;
    std::unique_ptr<MacAppDelegate> delegate_;
    std::unique_ptr<TerminationObserver> terminationObserver_;
};

} // namespace keldra
