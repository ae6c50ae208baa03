#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class CodebaseDesignController;
class ManagedCodebaseService;

// The codebase page at the top of the Setup page: whether the codebase service runs, with Start,
// Stop and "End Its Work Now", the Codex program, and the code folders connected to the program. Holds no data of its
// own: it shows the service and the controller's store and redraws when they change.
class CodebaseSettingsView : public QWidget {
    Q_OBJECT

public:
    // Without a controller (nobody signed in) the folder list reads as empty.
    CodebaseSettingsView(ManagedCodebaseService& service, CodebaseDesignController* controller,
                         QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildServiceCard();
    QWidget* buildCodexCard();
    QWidget* buildConnectionsCard();
    void showCodex();
    void confirmForget(const struct CodebaseConnection& connection);
    void showService();
    void showConnections();
    QWidget* connectionRow(const struct CodebaseConnection& connection, QWidget* parent);

    ManagedCodebaseService& service_;
    CodebaseDesignController* controller_;
    QLabel* stateTitle_ = nullptr;
    QLabel* stateDetail_ = nullptr;
    QPushButton* startStop_ = nullptr;
    QPushButton* endWork_ = nullptr;
    QLabel* codexTitle_ = nullptr;
    QLabel* codexFound_ = nullptr;
    QLabel* codexDetail_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace keldra
