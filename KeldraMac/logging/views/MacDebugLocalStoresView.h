#pragma once

#include "app/MacViewEnvironment.h"
#include "core/JsonFwd.h"

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace SQLite {
class Database;
}

namespace keldra {

class JSONTreeNode;

// The inspector's read-only look at the program's stores: navigation, sign-in, shape sync and the
// account's tables, each as a snapshot shown as a JSON tree. A discarded value stands for absent.
class MacDebugLocalStoresView : public QWidget {
    Q_OBJECT

public:
    static constexpr int sampleRows = 100;

    explicit MacDebugLocalStoresView(const MacViewEnvironment& env, QWidget* parent = nullptr);

    static json::Json appStateSnapshot(const MacViewEnvironment& env);
    static json::Json authStateSnapshot(const MacViewEnvironment& env);
    static json::Json shapeSyncSnapshot(const MacViewEnvironment& env);
    static json::Json databaseSnapshot(const MacViewEnvironment& env);
    // Every table but SQLite's own and the migrations record: its count and newest rows. Throws
    // the first database error.
    static json::Json readTables(SQLite::Database& database);
    // The text a search looks in: keys and values of every level, separated by spaces.
    static QString searchText(const json::Json& value);
    // None when a search is active and the snapshot has no match.
    static std::optional<json::Json> filtered(const json::Json& snapshot, const QString& query);

    void refresh();

private:
    json::Json storeData() const;
    void render();

    MacViewEnvironment env_;
    QLineEdit* search_ = nullptr;
    QComboBox* store_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentColumn_ = nullptr;
    JSONTreeNode* tree_ = nullptr;
    QLabel* noResults_ = nullptr;
};

} // namespace keldra
