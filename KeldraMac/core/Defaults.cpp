/*
 * Keeps settings as one JSON object in memory, backed by a file. The constructor loads it; getters
 * read only memory, and setters change it and then rewrite the whole file through save, all under
 * mutex_. A typed getter treats a value of another type as absent. removeInterruptedWrites works
 * on the folder alone and uses a folder lock to keep clear of writes, including those of other
 * processes.
 */
#include "Defaults.h"

#include "Console.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace keldra {

namespace {

// A lock on the file's folder: every write holds it shared from before its temporary file exists
// until it has been renamed over the file; the clean-up takes it alone, so it never sees the
// temporary file of a write in progress, whichever process runs that write.
class WritesLock {
public:
    // The folder is locked and not the file, because each write replaces the file by a rename and
    // a lock on the old one would no longer guard anything. O_CLOEXEC keeps a started program from
    // inheriting the descriptor and holding the lock on.
    WritesLock(const QString& folder, int operation)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , held_(fd_ >= 0 && ::flock(fd_, operation) == 0)
    {
    }
    // A copy would close the same descriptor twice.
    WritesLock(const WritesLock&) = delete;
    WritesLock& operator=(const WritesLock&) = delete;
    ~WritesLock()
    {
        // Closing the descriptor also releases the lock.
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool held() const { return held_; }

private:
    // Must stay declared before held_: members are initialised in this order, and held_ is worked
    // out from fd_.
    int fd_;
    bool held_;
};

} // namespace

struct Defaults::Values {
    // The ordered variant keeps keys in the order they were added, so a rewrite does not shuffle
    // the file.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
};

Defaults::Defaults(QString filePath) : filePath_(std::move(filePath)), values_(std::make_unique<Values>())
{
    load();
}

// Defined here, where Values is complete, as unique_ptr needs the full type to delete it.
Defaults::~Defaults() = default;

Defaults& Defaults::shared()
{
    static Defaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + QStringLiteral("/keldra/defaults.json"));
    return defaults;
}

void Defaults::load()
{
    QFile file(filePath_);
    // A file that is missing or cannot be opened just leaves the object empty, without a warning.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The false turns exceptions off: broken JSON gives a discarded value, which is not an object
    // and so ends in the warning below.
    auto parsed = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
    if (parsed.is_object())
        values_->object = std::move(parsed);
    else
        printLine(lcCore, QtWarningMsg, QStringLiteral("[Defaults] Ignoring unreadable defaults file"));
}

void Defaults::save() const
{
    // Runs with mutex_ already held by the setter that calls it, so it takes no lock on the values
    // itself.
    const QString folder = QFileInfo(filePath_).absolutePath();
    PrivateFiles::makeFolder(folder);
    // Written without the lock when the folder cannot be locked: the file matters more than a
    // leftover the clean-up might then miss.
    const WritesLock writing(folder, LOCK_SH);
    // Declared after the lock and so destroyed before it: the temporary file is renamed or dropped
    // while the folder is still locked.
    QSaveFile file(filePath_);
    if (!PrivateFiles::open(file, QIODevice::WriteOnly)) {
        printLine(lcCore, QtWarningMsg, QStringLiteral("[Defaults] Cannot write the defaults file"));
        return;
    }
    const std::string text = values_->object.dump(2);
    file.write(text.data(), qint64(text.size()));
    // commit renames the temporary file over the real one and fails if an earlier write did, so
    // the result of write needs no check. After a failure the old file stays, while memory keeps
    // the new value.
    if (!file.commit())
        printLine(lcCore, QtWarningMsg, QStringLiteral("[Defaults] Cannot write the defaults file"));
}

void Defaults::removeInterruptedWrites() const
{
    const QFileInfo info(filePath_);
    // Does not wait: if a write is under way, the clean-up is left for another time.
    const WritesLock cleaning(info.absolutePath(), LOCK_EX | LOCK_NB);
    if (!cleaning.held())
        return;
    // QSaveFile's temporary names: the file's name, a dot and six letters or digits.
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    const QDir folder = info.absoluteDir();
    // The wildcard only narrows the list and the expression decides: defaults.json.aB3x9Z is
    // removed, defaults.json.old is kept.
    for (const QFileInfo& entry : folder.entryInfoList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden)) {
        if (entry.isSymLink() || !temporary.match(entry.fileName()).hasMatch())
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            printLine(lcCore, QtInfoMsg, QStringLiteral("[Defaults] Removed the leftover of an interrupted write: ") + entry.fileName());
    }
}

// False for an absent key and for a value that is not a boolean; optionalBool tells these from a
// stored false.
bool Defaults::boolValue(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_->object.find(key.toStdString());
    return it != values_->object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<json::Json> Defaults::jsonValue(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_->object.find(key.toStdString());
    if (it == values_->object.end())
        return std::nullopt;
    return *it;
}

void Defaults::setJsonValue(const QString& key, const json::Json& value)
{
    std::lock_guard lock(mutex_);
    values_->object[key.toStdString()] = value;
    save();
}

std::optional<bool> Defaults::optionalBool(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_->object.find(key.toStdString());
    if (it == values_->object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<QString> Defaults::string(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_->object.find(key.toStdString());
    if (it == values_->object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<double> Defaults::optionalDouble(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_->object.find(key.toStdString());
    // Integers count as numbers too, so a stored 3 comes back as 3.0.
    if (it == values_->object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

std::optional<QByteArray> Defaults::data(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = values_->object.find(key.toStdString());
    if (it == values_->object.end() || !it->is_object())
        return std::nullopt;
    // Bytes are kept as an object with one base64 string, since JSON has no type for them: "Hi" is
    // stored as {"base64": "SGk="}. A bad character makes the whole value absent instead of giving
    // part of the bytes.
    const auto encoded = it->find("base64");
    if (encoded == it->end() || !encoded->is_string())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<std::map<QString, QString>> Defaults::stringMap(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return readStringMap(key);
}

// Expects mutex_ to be held, as stringMap and updateStringMap do; a single member that is not a
// string rejects the whole map.
std::optional<std::map<QString, QString>> Defaults::readStringMap(const QString& key) const
{
    const auto it = values_->object.find(key.toStdString());
    if (it == values_->object.end() || !it->is_object())
        return std::nullopt;
    std::map<QString, QString> map;
    for (const auto& [name, value] : it->items()) {
        if (!value.is_string())
            return std::nullopt;
        map.emplace(QString::fromStdString(name), QString::fromStdString(value.get<std::string>()));
    }
    return map;
}

// Like readStringMap, relies on the caller's lock. The stored object is replaced as a whole, so
// names missing from value disappear.
void Defaults::writeStringMap(const QString& key, const std::map<QString, QString>& value)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, text] : value)
        object[name.toStdString()] = text.toStdString();
    values_->object[key.toStdString()] = std::move(object);
    save();
}

void Defaults::setStringMap(const QString& key, const std::map<QString, QString>& value)
{
    std::lock_guard lock(mutex_);
    writeStringMap(key, value);
}

void Defaults::updateStringMap(const QString& key, const std::function<void(std::map<QString, QString>&)>& change)
{
    std::lock_guard lock(mutex_);
    // Reading, changing and writing happen under one lock, so no other thread's update can fall in
    // between and be lost. An absent or unusable value starts as an empty map. change runs with
    // mutex_ held and must not call this object's locking methods.
    std::map<QString, QString> map = readStringMap(key).value_or(std::map<QString, QString>{});
    change(map);
    writeStringMap(key, map);
}

void Defaults::setBool(const QString& key, bool value)
{
    std::lock_guard lock(mutex_);
    values_->object[key.toStdString()] = value;
    save();
}

void Defaults::setString(const QString& key, const QString& value)
{
    std::lock_guard lock(mutex_);
    values_->object[key.toStdString()] = value.toStdString();
    save();
}

void Defaults::setDouble(const QString& key, double value)
{
    // JSON has no NaN or infinity; the library would write null, which optionalDouble reads as
    // absent. The earlier value is kept.
    if (!std::isfinite(value)) {
        printLine(lcCore, QtWarningMsg,
                  QStringLiteral("[Defaults] Refusing a value that is not a finite number for ") + key);
        return;
    }
    std::lock_guard lock(mutex_);
    values_->object[key.toStdString()] = value;
    save();
}

void Defaults::setData(const QString& key, const QByteArray& value)
{
    std::lock_guard lock(mutex_);
    // The inner braces are a name and value pair, and the outer ones make an object of it.
    values_->object[key.toStdString()] = {{"base64", value.toBase64().toStdString()}};
    save();
}

void Defaults::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    // The file is rewritten only if the key was there.
    if (values_->object.erase(key.toStdString()) > 0)
        save();
}

} // namespace keldra
