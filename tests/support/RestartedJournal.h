#pragma once

#include "storage/DraftJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace keldra::test {

// What a program started afresh finds in a journal's folder. Journals of one folder share what
// they hold in memory, so this one reads a copy of the folder's files as they are now on disk.
class RestartedJournal {
public:
    explicit RestartedJournal(const QString& folder)
    {
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            QFile::copy(folder + u'/' + name, copy_.filePath(name));
    }

    std::optional<DraftJournal::Draft> read(const QString& key) const { return journal_.read(key); }
    QStringList keys(const QString& prefix) const { return journal_.keys(prefix); }

private:
    QTemporaryDir copy_;
    DraftJournal journal_{copy_.path()};
};

} // namespace keldra::test
