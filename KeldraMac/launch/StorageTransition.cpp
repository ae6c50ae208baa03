#include "launch/StorageTransition.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

// Keys sorted, as the journal is written.
using SortedJson = nlohmann::json;

template <class Enum>
Enum rawCase(const SortedJson& value, std::initializer_list<Enum> cases)
{
    const QString text = QString::fromStdString(value.get<std::string>());
    for (const Enum candidate : cases) {
        if (toRaw(candidate) == text)
            return candidate;
    }
    throw std::invalid_argument("unknown raw value");
}

std::string journalText(const QString& value)
{
    return value.toStdString();
}

QString journalText(const SortedJson& value)
{
    return QString::fromStdString(value.get<std::string>());
}

SortedJson encodeItem(const StorageTransition::Item& item)
{
    return {{"kind", journalText(toRaw(item.kind))}, {"root", journalText(toRaw(item.root))}, {"path", journalText(item.path)},
            {"size", item.size}};
}

StorageTransition::Item decodeItem(const SortedJson& object)
{
    using Item = StorageTransition::Item;
    return {rawCase(object.at("kind"), {Item::Kind::sqlite, Item::Kind::file}),
            rawCase(object.at("root"), {Item::Root::applicationSupport, Item::Root::caches}), journalText(object.at("path")),
            object.at("size").get<qint64>()};
}

SortedJson encodeReport(const StorageTransition::Report& report)
{
    SortedJson object{{"databases", report.databases}, {"files", report.files}, {"bytes", report.bytes},
                {"preferences", report.preferences}};
    if (report.replacedTo)
        object["replacedTo"] = journalText(*report.replacedTo);
    return object;
}

StorageTransition::Report decodeReport(const SortedJson& object)
{
    StorageTransition::Report report{object.at("databases").get<qint64>(), object.at("files").get<qint64>(),
                                     object.at("bytes").get<qint64>(), object.at("preferences").get<qint64>(),
                                     std::nullopt};
    if (object.contains("replacedTo"))
        report.replacedTo = journalText(object.at("replacedTo"));
    return report;
}

// Integers only: a number with a fraction or a text is of another type.
void requireIntegers(const SortedJson& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (!object.at(key).is_number_integer())
            throw std::invalid_argument("not an integer");
    }
}

} // namespace

QString toRaw(StorageTransition::Item::Kind kind)
{
    return kind == StorageTransition::Item::Kind::sqlite ? QStringLiteral("sqlite") : QStringLiteral("file");
}

QString toRaw(StorageTransition::Item::Root root)
{
    return root == StorageTransition::Item::Root::caches ? QStringLiteral("caches") : QStringLiteral("applicationSupport");
}

QString toRaw(StorageTransition::Phase phase)
{
    return phase == StorageTransition::Phase::completed ? QStringLiteral("completed") : QStringLiteral("committing");
}

QString StorageTransition::sourcePath() const
{
    return QDir::cleanPath(legacyLibrary);
}

QString StorageTransition::transitionFolder() const
{
    return destination.applicationSupport + QLatin1String(folderName);
}

QString StorageTransition::journalPath() const
{
    return transitionFolder() + QStringLiteral("/journal.json");
}

QString StorageTransition::stagedPath() const
{
    return transitionFolder() + QStringLiteral("/staged/");
}

QByteArray StorageTransition::encode(const Journal& journal)
{
    SortedJson items = SortedJson::array();
    for (const Item& item : journal.items)
        items.push_back(encodeItem(item));
    SortedJson object{{"phase", journalText(toRaw(journal.phase))}, {"source", journalText(journal.source)}, {"items", items},
                {"report", encodeReport(journal.report)}, {"skipped", journal.skipped}};
    if (journal.finishedAt)
        object["finishedAt"] = journalText(timestamp::formatInternetDateTime(*journal.finishedAt));
    return QByteArray::fromStdString(object.dump(2));
}

std::optional<StorageTransition::Journal> StorageTransition::decode(const QByteArray& bytes)
{
    try {
        const SortedJson object = SortedJson::parse(bytes.constData(), bytes.constData() + bytes.size());
        Journal journal;
        journal.phase = rawCase(object.at("phase"), {Phase::committing, Phase::completed});
        journal.source = journalText(object.at("source"));
        // Iterating an object or a scalar would read its values as items.
        if (!object.at("items").is_array())
            return std::nullopt;
        for (const SortedJson& item : object.at("items")) {
            requireIntegers(item, {"size"});
            journal.items.push_back(decodeItem(item));
        }
        requireIntegers(object.at("report"), {"databases", "files", "bytes", "preferences"});
        journal.report = decodeReport(object.at("report"));
        journal.skipped = object.at("skipped").get<bool>();
        if (object.contains("finishedAt")) {
            journal.finishedAt = timestamp::parseInternetDateTime(journalText(object.at("finishedAt")), false);
            if (!journal.finishedAt)
                return std::nullopt;
        }
        return journal;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void StorageTransition::writeJournal(const Journal& journal) const
{
    if (!PrivateFiles::makeFolder(transitionFolder()))
        throw std::runtime_error("The folder " + journalText(transitionFolder()) + " could not be created.");
    QSaveFile file(journalPath());
    const QByteArray bytes = encode(journal);
    if (!PrivateFiles::open(file, QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("The journal could not be written: " + journalText(file.errorString()));
}

std::optional<StorageTransition::Journal> StorageTransition::readJournal() const
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

} // namespace keldra
