#pragma once

#include "notebooks/NotebookSetup.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class APIClient;
class CodebaseDesignController;
class CodebasePicking;
class MacSettingsPage;
class NotebookAgentBudgetCard;
class NotebookSetupStore;

// The Setup page of the settings window: the connected code folders, the notebook setup every
// sandbox gets (shared folders, packages, hosts, tunnels) and the notebook agent's budget. It holds
// no setup of its own: the lists follow the store and every change goes through it. It keeps only
// what is being typed, which folder is being renamed and the last failed add's sentence.
class NotebookSetupSettingsView : public QWidget {
    Q_OBJECT

public:
    // Without a picker the desktop's folder dialog chooses; without a client the budget card
    // neither reads nor saves; without a codebase controller no folder is listed on the codebase page.
    explicit NotebookSetupSettingsView(std::shared_ptr<APIClient> client, NotebookSetupStore& store,
                                       std::shared_ptr<CodebasePicking> picker = {},
                                       CodebaseDesignController* codebase = nullptr, QWidget* parent = nullptr);
    ~NotebookSetupSettingsView() override;

    // "~/Lab Data", with " · Folder not found" when the folder cannot be found.
    static QString locationLine(const QString& path, const QString& home, bool found);
    // "127.0.0.1:5433 in the notebook → db:5432 from this Mac".
    static QString tunnelLine(const NotebookSetup::Tunnel& tunnel);
    // An optional "+" or "-" and ASCII digits, nothing else, within 64 bits; none otherwise.
    static std::optional<qint64> wholeNumber(const QString& text);

    MacSettingsPage* page() const { return page_; }
    NotebookAgentBudgetCard* budgetCard() const { return budget_; }
    QLabel* problemLabel() const { return problem_; }
    QPushButton* addFolderButton() const { return addFolder_; }
    QLineEdit* packageField() const { return packageField_; }
    QPushButton* addPackageButton() const { return addPackage_; }
    QLineEdit* hostField() const { return hostField_; }
    QPushButton* addHostButton() const { return addHost_; }
    QLineEdit* tunnelNameField() const { return tunnelName_; }
    QLineEdit* tunnelHostField() const { return tunnelHost_; }
    QLineEdit* tunnelPortField() const { return tunnelPort_; }
    QLineEdit* tunnelLocalPortField() const { return tunnelLocalPort_; }
    QPushButton* addTunnelButton() const { return addTunnel_; }

private:
    QWidget* buildContent(std::shared_ptr<APIClient> client, CodebaseDesignController* codebase);
    QWidget* buildFoldersCard(QWidget* parent);
    QWidget* buildPackagesCard(QWidget* parent);
    QWidget* buildAccessCard(QWidget* parent);
    QWidget* entryRow(QLineEdit* field, QPushButton* add, QWidget* parent);
    void addTunnelEntry(QVBoxLayout& column, QWidget* parent);

    void rebuildLists();
    QWidget* folderRow(const NotebookSetup::Folder& folder, QWidget* parent);
    QWidget* textRow(const QString& objectName, const QString& text, std::function<void(const QString&)> remove,
                     QWidget* parent);
    QWidget* tunnelRow(const NotebookSetup::Tunnel& tunnel, QWidget* parent);

    void chooseFolder();
    void startRename(const NotebookSetup::Folder& folder);
    void commitRename();
    // A package or host add: the store trims and checks what was typed.
    void addText(QLineEdit& field, void (NotebookSetupStore::*add)(const QString&));
    void addTunnelFromFields();
    void syncAddButtons();
    void setProblem(std::optional<QString> problem);

    NotebookSetupStore& store_;
    std::shared_ptr<CodebasePicking> picker_;
    std::optional<QUuid> renaming_;
    QString renameText_;
    std::optional<QString> problemText_;

    QVBoxLayout* folderRows_ = nullptr;
    QLabel* noFolders_ = nullptr;
    QPushButton* addFolder_ = nullptr;
    QVBoxLayout* packageRows_ = nullptr;
    QLineEdit* packageField_ = nullptr;
    QPushButton* addPackage_ = nullptr;
    QVBoxLayout* hostRows_ = nullptr;
    QLineEdit* hostField_ = nullptr;
    QPushButton* addHost_ = nullptr;
    QVBoxLayout* tunnelRows_ = nullptr;
    QLineEdit* tunnelName_ = nullptr;
    QLineEdit* tunnelHost_ = nullptr;
    QLineEdit* tunnelPort_ = nullptr;
    QLineEdit* tunnelLocalPort_ = nullptr;
    QPushButton* addTunnel_ = nullptr;
    NotebookAgentBudgetCard* budget_ = nullptr;
    QLabel* problem_ = nullptr;
    MacSettingsPage* page_ = nullptr;
};

} // namespace keldra
