#pragma once

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

class QObject;

namespace keldra {

// Typed text not yet saved to the backend, kept on disk so that a crash or a power cut loses none
// of it. One journal per account, in a folder of the account's own (removed with the account's
// data); each entry is keyed by what is edited ("memory-notes:<id>") and holds the text and the
// server text it was typed over.
//
// Writes go to a worker thread of the folder's own: the caller never waits for the disk. Entries
// written faster than the disk takes them are coalesced (the latest text wins), and each lands
// whole (a save file renamed into place) or not at all. Reads see the latest write at once, also
// through another journal of the same folder (the account opened twice in a run).
class DraftJournal {
public:
    struct Draft {
        QString text;
        QString base;
        bool operator==(const Draft&) const = default;
    };

    // `folder`: the journal's own folder, made on the first write. Nothing is written once the
    // folder that holds it is gone (the account's data was removed).
    explicit DraftJournal(QString folder);
    DraftJournal(const DraftJournal&) = delete;
    DraftJournal& operator=(const DraftJournal&) = delete;
    // Waits for the writes still queued.
    ~DraftJournal();

    // A blank typed text removes the entry: nothing blank is ever taken up after a crash.
    void write(const QString& key, Draft draft);
    // Removes the entry when its text is `savedText`: the backend now holds exactly that text.
    void settle(const QString& key, const QString& savedText);
    // For a writer that knows nothing of the key is unsent any more.
    void remove(const QString& key);
    std::optional<Draft> read(const QString& key) const;
    // The keys with entries that start with `prefix`, in no set order. Reads the folder.
    QStringList keys(const QString& prefix) const;

    // One taker at a time sends an entry. Claims hold for the journal's folder across the process:
    // a journal opened again for the same account sees them. `claim` is false while another holds
    // the key or a screen has taken it up; a released key may be taken again.
    bool claim(const QString& key);
    void release(const QString& key);
    bool isClaimed(const QString& key) const;
    // Calls `released` on `receiver`'s thread once the key is not claimed (from the event loop,
    // also when it is free now); not at all once `receiver` is gone.
    void whenReleased(const QString& key, QObject* receiver, std::function<void()> released);
    // A screen showing the key's item keeps its entry and saves it itself: the start's sender
    // leaves it until every screen that took it up lets it go.
    void takeUp(const QString& key);
    void letGo(const QString& key);
    bool isTakenUp(const QString& key) const;

    // Whether every write and removal so far is on disk.
    bool isIdle() const;
    const QString& folder() const { return folder_; }

    static QString memoryNotesKey(const QString& memoryId);
    static QString documentKey(const QString& assetId);
    static QString emailHeadersKey(const QString& assetId);
    // `stepKey`: the task's and the step's ids, "<task>/<action>".
    static QString planStepWordsKey(const QString& stepKey);
    // `draftKey`: an action surface's, "<task>:<action>".
    static QString actionDraftKey(const QString& draftKey);
    static QString notebookCellsKey(const QString& assetId);
    // Held while a text note made here is not yet known to exist on the backend.
    static QString textNoteCreationKey(const QString& memoryId);
    static const QString textNoteCreationPrefix;

private:
    // One for each folder in the process, shared by its journals.
    struct State {
        QString folder;
        // The folder as the process-wide claims name it, made once.
        QString claimFolder;
        mutable std::mutex mutex;
        // The latest entry of each key written or read here (none: removed or absent), and those
        // not yet on disk.
        std::map<QString, std::optional<Draft>> latest;
        std::map<QString, std::optional<Draft>> unwritten;
        bool draining = false;
        // Last, so that it ends first: its work uses the members above.
        QThreadPool writer;
        ~State() { writer.waitForDone(); }
    };
    static std::shared_ptr<State> stateOf(const QString& folder);
    // The key as the process-wide claims name it: the folder's and the key's.
    QString claimName(const QString& key) const;

    void change(const QString& key, std::optional<Draft> draft);
    static void drain(State& state);
    static void store(const QString& folder, const QString& key, const std::optional<Draft>& draft);
    static std::optional<Draft> load(const QString& folder, const QString& key);

    QString folder_;
    std::shared_ptr<State> state_;
};

} // namespace keldra
