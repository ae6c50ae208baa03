#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace keldra {

// The user's defaults: flat keys exactly as written ("keldra_diagnostics_enabled",
// "keldra.menuBarIcon", "recentlyOpened.objects"), kept in one JSON file that is replaced atomically
// on every change. Thread-safe.
class Defaults {
public:
    explicit Defaults(QString filePath);
    ~Defaults();

    // The program's store: "keldra/defaults.json" under the user's configuration folder.
    static Defaults& shared();

    bool boolValue(const QString& key) const;
    // None when the key is missing or holds something other than a Boolean.
    std::optional<bool> optionalBool(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    // None when the key is missing or holds something other than a number.
    std::optional<double> optionalDouble(const QString& key) const;
    // Bytes, kept as {"base64": ...}; none when the key is missing or holds anything else.
    std::optional<QByteArray> data(const QString& key) const;
    // A dictionary of texts; none when the key is missing or holds anything else (a value that is
    // not text among them).
    std::optional<std::map<QString, QString>> stringMap(const QString& key) const;

    // The stored value as it stands, for values of other shapes (a dictionary holding a list).
    std::optional<json::Json> jsonValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    // A value that is not finite has no form in the file: it is refused and the key keeps its value.
    void setDouble(const QString& key, double value);
    void setData(const QString& key, const QByteArray& value);
    void setStringMap(const QString& key, const std::map<QString, QString>& value);
    // Reads the dictionary (empty when unreadable), changes it and writes it back as one step, so
    // that updates from several threads are never lost.
    void updateStringMap(const QString& key, const std::function<void(std::map<QString, QString>&)>& change);
    void setJsonValue(const QString& key, const json::Json& value);
    void remove(const QString& key);

    QString filePath() const { return filePath_; }

    // Removes the temporary files that writes of the file stopped midway (a killed program) left
    // beside it. Skipped while any write of it runs, in this program or another, since the
    // temporary file of that write is among them.
    void removeInterruptedWrites() const;

private:
    struct Values;
    void load();
    void save() const;
    std::optional<std::map<QString, QString>> readStringMap(const QString& key) const;
    void writeStringMap(const QString& key, const std::map<QString, QString>& value);

    QString filePath_;
    mutable std::mutex mutex_;
    std::unique_ptr<Values> values_;
};

} // namespace keldra
