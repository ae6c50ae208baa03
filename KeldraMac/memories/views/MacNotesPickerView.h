#pragma once

#include "api/models/MemoryItem.h"
#include "core/Timestamp.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLocale;
class QTimeZone;
class QLineEdit;

namespace keldra {

class AppDependencies;
class Clock;
class LazyColumn;
class MemoriesViewModel;

// The panel from which a memory is picked as a note for a message: a search field over the
// user's memories from the account database, each with its type symbol, title, snippet and date.
// Memories already attached show greyed with a tick and cannot be picked again. A pick goes to
// onSelect; the panel neither attaches nor closes anything itself.
class MacNotesPickerView : public QWidget {
    Q_OBJECT

public:
    // deps is absent where no services are at hand; then the list is never wired.
    MacNotesPickerView(QSet<QString> alreadyAttachedIds, std::function<void(MemoryItem)> onSelect,
                       std::function<void()> onDismiss, const AppDependencies* deps, QWidget* parent = nullptr,
                       const Clock* clock = nullptr);
    ~MacNotesPickerView() override;

    MemoriesViewModel& viewModel() const { return *viewModel_; }
    QLineEdit* searchField() const { return searchField_; }
    // The memories shown for the current search, in the model's order.
    std::vector<MemoryItem> filteredMemories() const;

    enum class Content { loading, list, empty };
    Content content() const;
    QString emptyText() const;
    // The row buttons of the memories listed, in order, each made now if it was not yet.
    std::vector<QWidget*> rows() const;
    // The memory's row if it has been made: rows are made as they come near the visible part.
    QWidget* madeRow(const QString& id) const;

    // The symbol of a memory type and the date label of a memory, in the zone's days and the
    // locale's words.
    static QString typeSymbol(MemoryType type);
    static QString dateLabel(Timestamp updatedAt, Timestamp now, const QTimeZone& zone, const QLocale& locale);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void wire();
    void rebuild();
    void restyle();
    QWidget* makeRow(const QString& id, QWidget* parent);
    QString dateOf(const MemoryItem& memory) const;

    QSet<QString> alreadyAttachedIds_;
    std::function<void(MemoryItem)> onSelect_;
    std::function<void()> onDismiss_;
    const AppDependencies* deps_;
    const Clock& clock_;
    MemoriesViewModel* viewModel_;
    QLineEdit* searchField_ = nullptr;
    QWidget* searchBox_ = nullptr;
    QWidget* loading_ = nullptr;
    LazyColumn* list_ = nullptr;
    // The memories listed, by id.
    std::map<QString, MemoryItem> shown_;
    QWidget* empty_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QLabel* loadingText_ = nullptr;
};

} // namespace keldra
