#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace keldra::test {

// While it lives, PATH is one folder of stand-ins for the desktop's settings programs; each stand-in
// writes its name and arguments, one a line, to "started" in that folder.
class SettingsProgramStandIns {
public:
    SettingsProgramStandIns();
    ~SettingsProgramStandIns();
    SettingsProgramStandIns(const SettingsProgramStandIns&) = delete;
    SettingsProgramStandIns& operator=(const SettingsProgramStandIns&) = delete;

    // Puts a stand-in under the program's name; false when it could not be written.
    bool install(const QString& program);
    // Removes the stand-ins and what they wrote.
    void clear();
    // The absolute path of the program's stand-in.
    QString path(const QString& program) const;
    // What the last started stand-in wrote; empty until one started.
    QString started() const;

private:
    QTemporaryDir folder_;
    QByteArray savedPath_;
};

} // namespace keldra::test
