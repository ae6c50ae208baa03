#pragma once

#include "logging/RemoteLog.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace keldra::test {

// A remote log that hands the one call back as the three forms callers use: a plain entry, an
// entry with fields, an analytics event.
class SplitRemoteLog : public RemoteLog {
public:
    void log(Level level, const QString& message, const QString& category, const std::optional<QString>& path,
             const std::optional<QString>& keyValues) final
    {
        if (!keyValues)
            logged(level, message, category, path);
        else if (category == QLatin1String("Analytics"))
            evented(message, *keyValues);
        else
            fielded(level, message, category, fields(*keyValues));
    }

    virtual void logged(Level, const QString&, const QString&, const std::optional<QString>&) {}
    virtual void fielded(Level, const QString&, const QString&, const QMap<QString, QString>&) {}
    virtual void evented(const QString&, const QString&) {}

    static QMap<QString, QString> fields(const QString& keyValues)
    {
        QMap<QString, QString> result;
        const QJsonObject object = QJsonDocument::fromJson(keyValues.toUtf8()).object();
        for (auto field = object.begin(); field != object.end(); ++field)
            result.insert(field.key(), field.value().toString());
        return result;
    }
};

} // namespace keldra::test
