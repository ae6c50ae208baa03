#pragma once

#include "threads/ThreadTimelineBuilder.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace keldra {

class Bound;
class CollapsibleSectionHeader;
class ThreadAddUpdateButton;
class ThreadDetailViewModel;
class ThreadSignalModel;

// The Thread screen's timeline: a foldable header over the Thread's evidence rows, an empty,
// failed or loading state in their place, and the button that starts a user update. Rows are
// kept by their id across reloads: a reload that brings the same rows redraws none of them.
class ThreadTimelineSection : public QWidget {
    Q_OBJECT

public:
    static inline const QString foldKey = QStringLiteral("timeline");

    // What the screen does for the section.
    struct Hooks {
        // Flips the section's key in the screen's folds; the screen then calls setOpen.
        std::function<void()> toggleFold;
        // Opens a memory (a transcript or a note) in a tab with the title.
        std::function<void(const QString& itemId, const QString& title)> openMemoryTab;
        // Records that a note belongs to the Thread of the title; `isNew` marks a new text note.
        std::function<void(const QString& noteId, const QString& threadTitle, bool isNew)> noteThreadUpdate;
        // Opens a web address; only http and https addresses are ever handed over.
        std::function<void(const QUrl& url)> openURL;
    };

    ThreadTimelineSection(ThreadDetailViewModel* model, Hooks hooks, QWidget* parent = nullptr);
    ~ThreadTimelineSection() override;

    bool isOpen() const { return isOpen_; }
    // A folded section builds no body at all.
    void setOpen(bool isOpen);
    const QSet<QString>& highlightedEntryIds() const { return highlightedEntryIds_; }
    void setHighlightedEntryIds(QSet<QString> ids);
    // The Thread's signal model; without one there is no add-update button.
    void setSignals(ThreadSignalModel* signalModel);

    CollapsibleSectionHeader* header() const { return header_; }
    // The view of the row with the id (for scrolling to it); none when it is not shown.
    QWidget* rowView(const QString& rowId) const;
    std::vector<QWidget*> rowViews() const;
    // Row views made so far; a reload that keeps its rows adds none.
    int rowsCreated() const { return rowsCreated_; }
    ThreadAddUpdateButton* addUpdateButton() const { return addUpdate_; }

    void openTimelineSource(const ThreadTimelineBuilder::Entry& entry);
    void openUserUpdate(const APIThreadUserUpdate& update);
    void addThreadUpdate();

private:
    enum class Body { none, rows, empty, failed, loading };

    struct Slot {
        ThreadTimelineBuilder::Row row;
        QWidget* view = nullptr;
    };

    QCoro::Task<void> startUpdate(Bound bound);
    void refresh();
    void refreshHeader();
    void buildBody();
    void dropBody();
    void showContent(Body kind, const QString& failure);
    void applyRows(const ThreadTimelineBuilder::Timeline& timeline);
    void markRows();
    void refreshAddUpdate();
    QWidget* makeRowView(const ThreadTimelineBuilder::Row& row);
    void placeRows(const std::vector<QWidget*>& order);
    std::optional<QString> originRowId() const;

    QPointer<ThreadDetailViewModel> model_;
    Hooks hooks_;
    QPointer<ThreadSignalModel> signals_;
    bool isOpen_ = true;
    QSet<QString> highlightedEntryIds_;

    CollapsibleSectionHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    Body content_ = Body::none;
    QWidget* contentView_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<Slot> slots_;
    std::optional<ThreadTimelineBuilder::Timeline> shownTimeline_;
    ThreadAddUpdateButton* addUpdate_ = nullptr;
    int rowsCreated_ = 0;
};

} // namespace keldra
