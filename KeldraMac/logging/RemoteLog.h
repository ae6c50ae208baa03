#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// The outside log service, as the rest of the program hands entries to it. The shipper that
// implements it is installed at start-up; until then entries are dropped. Callable from any thread,
// never waits.
class RemoteLog {
public:
    enum class Level { debug, info, warning, error };

    virtual ~RemoteLog() = default;
    // The one call a shipper implements; `keyValues` is the text of one compact JSON object.
    virtual void log(Level level, const QString& message, const QString& category,
                     const std::optional<QString>& path, const std::optional<QString>& keyValues) = 0;

    void log(Level level, const QString& message, const QString& category, const std::optional<QString>& path);
    // An entry with fields, sent as the entry's key-values; none when the map is empty.
    void logFields(Level level, const QString& message, const QString& category,
                   const QMap<QString, QString>& keyValues);
    // An analytics event: level info, category "Analytics", its properties as one JSON text.
    void event(const QString& name, const QString& propertiesJSON);

    static void install(std::shared_ptr<RemoteLog> log);
    static std::shared_ptr<RemoteLog> current();

    // The signed-in user's id that later entries carry; none after sign-out.
    static void setUserId(std::optional<QString> userId);
    static std::optional<QString> userId();
};

} // namespace keldra
