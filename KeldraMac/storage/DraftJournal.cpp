/*
 * Keeps drafts as one JSON file for each key, with a map in memory in front of the disk. A change
 * goes into `latest`, which answers reads, and into `unwritten`, which a single worker thread
 * swaps out and stores batch by batch until none is left. Journals whose folders resolve to the
 * same absolute path share this state, so one sees the other's changes before the disk does.
 * Claims and take-ups live in a separate process-wide table with its own mutex; they are not
 * written to disk, and reading or writing an entry does not consult them.
 */
#include "DraftJournal.h"

#include "core/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>

#include <vector>

namespace keldra {

namespace {

// The key names the file through its digest: a memory id from the backend never becomes a path.
QString entryPath(const QString& folder, const QString& key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + u'/' + QString::fromLatin1(digest) + QStringLiteral(".json");
}

// A blank entry of typed text holds nothing to bring back, and brought back after a crash it would
// replace what the backend holds. A mark (a note's creation outstanding) is blank by design.
bool isBlankText(const QString& key, const QString& text)
{
    return text.trimmed().isEmpty() && !key.startsWith(DraftJournal::textNoteCreationPrefix);
}

// Every journal of a folder shares these: the same account opened twice in a run sends an entry once.
struct Claims {
    std::mutex mutex;
    std::set<QString> claimed;
    // How many screens hold each name. A name is present only while its count is above zero, so a
    // lookup by `contains` is enough to tell whether it is taken up.
    std::map<QString, int> takenUp;
    // Calls to make once a name is released. The QPointer turns null when its receiver is
    // destroyed, and callLater() then drops the call.
    std::multimap<QString, std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

Claims& claims()
{
    static Claims shared;
    return shared;
}

void callLater(const QPointer<QObject>& receiver, std::function<void()> call)
{
    // Queued even when the receiver lives in the calling thread, so the callback never runs inside
    // release() or whenReleased() and can itself call either of them.
    if (receiver)
        QMetaObject::invokeMethod(receiver.data(), std::move(call), Qt::QueuedConnection);
}

} // namespace

DraftJournal::DraftJournal(QString folder)
    : folder_(std::move(folder)), state_(stateOf(folder_))
{
}

DraftJournal::~DraftJournal()
{
    // The writer belongs to the folder, not to this journal, so this also waits for changes queued
    // through another journal of the same folder.
    state_->writer.waitForDone();
}

std::shared_ptr<DraftJournal::State> DraftJournal::stateOf(const QString& folder)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<State>> states;
    // Different spellings of a folder must reach one state: "/a/x/../b" and "/a/b/" both become
    // "/a/b". The newline separates the folder from the key that claimName() appends; without it,
    // folder "/a" with key "b:1" and folder "/ab" with key ":1" would share one claim.
    const QString name = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'\n';
    const std::lock_guard lock(mutex);
    // The registry holds weak pointers, so a state lives only as long as its journals do. Names of
    // ended states are dropped here, which keeps the map from growing with each folder ever
    // opened.
    std::erase_if(states, [](const auto& known) { return known.second.expired(); });
    if (std::shared_ptr<State> shared = states[name].lock())
        return shared;
    auto made = std::make_shared<State>();
    made->folder = folder;
    made->claimFolder = name;
    // With one thread a later drain cannot overtake an earlier one, so older text never lands on
    // top of newer text.
    made->writer.setMaxThreadCount(1);
    made->writer.setObjectName(QStringLiteral("DraftJournal"));
    states[name] = made;
    return made;
}

const QString DraftJournal::textNoteCreationPrefix = QStringLiteral("text-note-creation:");

QString DraftJournal::textNoteCreationKey(const QString& memoryId)
{
    return textNoteCreationPrefix + memoryId;
}

QString DraftJournal::memoryNotesKey(const QString& memoryId)
{
    return QStringLiteral("memory-notes:") + memoryId;
}

QString DraftJournal::documentKey(const QString& assetId)
{
    return QStringLiteral("document:") + assetId;
}

QString DraftJournal::emailHeadersKey(const QString& assetId)
{
    return QStringLiteral("email-headers:") + assetId;
}

QString DraftJournal::planStepWordsKey(const QString& stepKey)
{
    return QStringLiteral("plan-step-words:") + stepKey;
}

QString DraftJournal::actionDraftKey(const QString& draftKey)
{
    return QStringLiteral("action-draft:") + draftKey;
}

QString DraftJournal::notebookCellsKey(const QString& assetId)
{
    return QStringLiteral("notebook-cells:") + assetId;
}

void DraftJournal::write(const QString& key, Draft draft)
{
    // Going through remove() rather than just returning matters when the key already has a draft:
    // typing "abc" and then clearing the field must not leave "abc" to come back.
    if (isBlankText(key, draft.text)) {
        remove(key);
        return;
    }
    // Skips the disk when the same draft is written again. The comparison covers the base too, so
    // the same text over a new server text is still stored.
    if (read(key) != draft)
        change(key, std::move(draft));
}

void DraftJournal::settle(const QString& key, const QString& savedText)
{
    const std::optional<Draft> current = read(key);
    // Only the texts are compared, not the bases. If "ab" was sent and the user has since typed
    // "abc", the texts differ and the newer draft stays.
    if (current && current->text == savedText)
        change(key, std::nullopt);
}

void DraftJournal::remove(const QString& key)
{
    // A blank entry an earlier build left reads as none but is still on disk.
    if (read(key) || QFile::exists(entryPath(state_->folder, key)))
        change(key, std::nullopt);
}

std::optional<DraftJournal::Draft> DraftJournal::read(const QString& key) const
{
    {
        const std::lock_guard lock(state_->mutex);
        // A key found here with no value is known to be absent, which differs from a key not
        // found: that one has to be looked up on disk. The lock is dropped before the file is
        // read, so a slow disk does not hold up other callers.
        if (const auto known = state_->latest.find(key); known != state_->latest.end())
            return known->second;
    }
    // Read once: later reads of the key (every notes change asks) are answered from memory.
    std::optional<Draft> loaded = load(state_->folder, key);
    const std::lock_guard lock(state_->mutex);
    // Another thread may have changed the key while the file was being read. try_emplace() then
    // keeps that newer entry, and the loaded one is discarded.
    return state_->latest.try_emplace(key, std::move(loaded)).first->second;
}

QStringList DraftJournal::keys(const QString& prefix) const
{
    std::set<QString> found;
    const QStringList files = QDir(state_->folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& name : files) {
        QFile file(state_->folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString key = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("key")).toString();
        // The file name is a digest, so the key can only be learned from the content. It counts
        // only when it hashes back to this very name, which passes over copied or renamed files
        // and also unparsable ones, whose key reads as empty.
        if (key.startsWith(prefix) && entryPath(state_->folder, key).endsWith(name))
            found.insert(key);
    }
    // What was written or removed here and may not be on disk yet.
    const std::lock_guard lock(state_->mutex);
    for (const auto& [key, draft] : state_->latest) {
        if (!key.startsWith(prefix))
            continue;
        if (draft)
            found.insert(key);
        else
            found.erase(key);
    }
    return QStringList(found.begin(), found.end());
}

QString DraftJournal::claimName(const QString& key) const
{
    return state_->claimFolder + key;
}

bool DraftJournal::claim(const QString& key)
{
    const QString name = claimName(key);
    Claims& all = claims();
    const std::lock_guard lock(all.mutex);
    // The take-up is tested first, so a refused claim leaves nothing inserted. Test and insertion
    // happen under one lock, so of two callers racing for a free key just one gets true.
    return !all.takenUp.contains(name) && all.claimed.insert(name).second;
}

void DraftJournal::release(const QString& key)
{
    const QString name = claimName(key);
    Claims& all = claims();
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> due;
    {
        const std::lock_guard lock(all.mutex);
        // Claims record no owner: whoever calls this frees the key, so only its taker should.
        // Releasing a key that is not claimed stops here and wakes nobody.
        if (!all.claimed.erase(name))
            return;
        const auto [first, last] = all.waiting.equal_range(name);
        for (auto waiter = first; waiter != last; ++waiter)
            due.push_back(std::move(waiter->second));
        all.waiting.erase(first, last);
    }
    // Runs after the lock is dropped. Every waiter is told, and none is handed the claim: each has
    // to call claim() itself and may find that another was faster.
    for (auto& [receiver, released] : due)
        callLater(receiver, std::move(released));
}

bool DraftJournal::isClaimed(const QString& key) const
{
    Claims& all = claims();
    const std::lock_guard lock(all.mutex);
    return all.claimed.contains(claimName(key));
}

void DraftJournal::whenReleased(const QString& key, QObject* receiver, std::function<void()> released)
{
    const QString name = claimName(key);
    Claims& all = claims();
    {
        const std::lock_guard lock(all.mutex);
        // The check and the registration share one lock. Otherwise a release could fall between
        // them, and the waiter would be added after its wake-up had passed.
        if (all.claimed.contains(name)) {
            all.waiting.emplace(name, std::pair{QPointer<QObject>(receiver), std::move(released)});
            return;
        }
    }
    callLater(receiver, std::move(released));
}

void DraftJournal::takeUp(const QString& key)
{
    Claims& all = claims();
    const std::lock_guard lock(all.mutex);
    // A missing name starts at zero. An existing claim is not revoked by this; only later calls of
    // claim() are refused.
    ++all.takenUp[claimName(key)];
}

bool DraftJournal::isTakenUp(const QString& key) const
{
    Claims& all = claims();
    const std::lock_guard lock(all.mutex);
    return all.takenUp.contains(claimName(key));
}

void DraftJournal::letGo(const QString& key)
{
    const QString name = claimName(key);
    Claims& all = claims();
    const std::lock_guard lock(all.mutex);
    // With two screens the first call takes the count from 2 to 1 and the name stays; the second
    // takes it to 0 and erases it. A call without a matching takeUp() finds nothing and is
    // ignored.
    if (const auto found = all.takenUp.find(name); found != all.takenUp.end() && --found->second <= 0)
        all.takenUp.erase(found);
}

bool DraftJournal::isIdle() const
{
    const std::lock_guard lock(state_->mutex);
    // The flag falls only when drain() finds the queue empty, after its last batch has been gone
    // through, so an empty queue alone would not be enough to test here.
    return !state_->draining;
}

void DraftJournal::change(const QString& key, std::optional<Draft> draft)
{
    const std::lock_guard lock(state_->mutex);
    state_->latest[key] = draft;
    // Replaces a change of the same key still waiting: if "a", "ab" and "abc" come before the
    // writer takes the queue, only "abc" is stored.
    state_->unwritten[key] = std::move(draft);
    // A drain already under way will pick this change up before it stops, so a new one is started
    // only when the flag was down.
    if (std::exchange(state_->draining, true))
        return;
    // The state outlives the work: it waits for its writer before it goes.
    state_->writer.start([state = state_.get()] { drain(*state); });
}

// Takes what waits, writes it, and goes on until nothing new came meanwhile.
void DraftJournal::drain(State& state)
{
    while (true) {
        std::map<QString, std::optional<Draft>> batch;
        {
            const std::lock_guard lock(state.mutex);
            // The queue is checked and the flag cleared under the same lock that change() takes.
            // If the flag fell later, a change made in between would start no drain and stay
            // unwritten.
            if (state.unwritten.empty()) {
                state.draining = false;
                return;
            }
            // Leaves an empty queue behind, so changes can go on while the batch is stored without
            // the lock.
            batch.swap(state.unwritten);
        }
        for (const auto& [key, draft] : batch)
            store(state.folder, key, draft);
    }
}

void DraftJournal::store(const QString& folder, const QString& key, const std::optional<Draft>& draft)
{
    const QString path = entryPath(folder, key);
    // A removal is handled before the folder checks because it must not create the folder, and a
    // file already absent needs no handling.
    if (!draft) {
        QFile::remove(path);
        return;
    }
    // The account's folder is gone once its data was removed: nothing of it is made again.
    if (!QFileInfo(QFileInfo(folder).absolutePath()).isDir() || !PrivateFiles::makeFolder(folder))
        return;
    const QJsonObject entry{{QStringLiteral("key"), key}, {QStringLiteral("text"), draft->text},
                            {QStringLiteral("base"), draft->base}};
    const QByteArray bytes = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    QSaveFile file(path);
    if (!PrivateFiles::open(file, QIODevice::WriteOnly))
        return;
    // Until commit() the bytes sit in a temporary file, which QSaveFile discards if it is never
    // called. A short write therefore leaves the earlier entry as it was.
    if (file.write(bytes) == bytes.size())
        file.commit();
}

std::optional<DraftJournal::Draft> DraftJournal::load(const QString& folder, const QString& key)
{
    QFile file(entryPath(folder, key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonValue text = entry.value(QStringLiteral("text"));
    // The stored key must match as well as the digest. A wrong key, a text that is not a string
    // and a blank text all read as no draft, while a missing base only reads as empty.
    if (entry.value(QStringLiteral("key")).toString() != key || !text.isString() || isBlankText(key, text.toString()))
        return std::nullopt;
    return Draft{text.toString(), entry.value(QStringLiteral("base")).toString()};
}

} // namespace keldra
