#pragma once

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

// The outside log service, as the rest of the program hands entries to it. The shipper that
// implements it is installed at start-up; until then entries are dropped.
class RemoteLog {
public:
    enum class Level { debug, info, warning, error };

    virtual ~RemoteLog() = default;
    virtual void log(Level level, const QString& message, const QString& category,
                     const std::optional<QString>& path) = 0;
    // An entry with fields: the shipper sends them as the entry's key-values (one JSON object);
    // one that cannot carries them in the message.
    virtual void logFields(Level level, const QString& message, const QString& category,
                           const QMap<QString, QString>& keyValues);
    // An analytics event: level info, category "Analytics", its properties as one JSON text.
    virtual void event(const QString& name, const QString& propertiesJSON) = 0;

    static void install(std::shared_ptr<RemoteLog> log);
    static std::shared_ptr<RemoteLog> current();

    // The signed-in user's id that later entries carry; none after sign-out.
    static void setUserId(std::optional<QString> userId);
    static std::optional<QString> userId();
};

} // namespace keldra
