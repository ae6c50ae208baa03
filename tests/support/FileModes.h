#pragma once

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>

#include <sys/stat.h>

namespace keldra::test {

// The permission bits of what is at the path, a link itself rather than its target; -1 when nothing.
inline int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The modes of the folder and of everything below it, by path; links are listed, not followed.
inline std::map<QString, int> modesBelow(const QString& root)
{
    std::map<QString, int> modes{{root, modeOf(root)}};
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        modes.emplace(path, modeOf(path));
    }
    return modes;
}

// The usual permissive umask for the test's life, so that a file made without its own mode shows.
class UsualUmask {
public:
    UsualUmask() : previous_(::umask(022)) {}
    ~UsualUmask() { ::umask(previous_); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    mode_t previous_;
};

} // namespace keldra::test
