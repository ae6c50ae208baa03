/*
 * Keeps what the remote log is handed with fields, in order of arrival, and lets a test pick
 * entries out by their exact message, while plain lines and events without fields are dropped.
 */
#pragma once

#include "support/SplitRemoteLog.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace keldra::test {

// The entries with fields that the remote log receives: a recording's events and warnings.
class RecorderEventLog final : public test::SplitRemoteLog {
public:
    struct Entry {
        Level level;
        QString message;
        QString category;
        QMap<QString, QString> fields;
    };

    void logged(Level, const QString&, const QString&, const std::optional<QString>&) override {}
    void fielded(Level level, const QString& message, const QString& category,
                   const QMap<QString, QString>& keyValues) override
    {
        entries.push_back({level, message, category, keyValues});
    }
    void evented(const QString&, const QString&) override {}

    // Gives copies, so a result stays as it is when more is logged; a message that never came
    // gives an empty list.
    std::vector<Entry> named(const QString& message) const
    {
        std::vector<Entry> found;
        for (const Entry& entry : entries) {
            if (entry.message == message)
                found.push_back(entry);
        }
        return found;
    }

    std::vector<Entry> entries;
};

} // namespace keldra::test
