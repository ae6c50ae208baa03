#pragma once

#include "memories/MemoryShareContent.h"

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace keldra {

class AppDatabase;
class Pasteboard;

// The entries of a memory's Share menu: email, four copies and "Other…". Every entry reads the
// memory's row afresh when chosen and acts once the texts are there, also after the menu closed;
// without texts (no database, no row) it only sounds the alert.
struct MacMemoryShareMenuItems {
    enum class Entry { email, copyRichText, copyMarkdown, copyPlainText, copyTranscript, other };

    // What the entries act through; tests put their own in.
    struct Services {
        Pasteboard* pasteboard = nullptr;
        std::function<void()> alertSound;

        // The desktop's clipboard and the application's beep.
        static Services system();
    };

    QString memoryId;
    std::shared_ptr<AppDatabase> database;
    Services services = Services::system();

    // Adds the entries to the menu; `owner` is the view the menu belongs to, whose window holds
    // the "Other…" dialog.
    void addTo(QMenu& menu, QWidget* owner) const;
    // Adds a "Share" submenu holding the entries: the memory row's menu and the memory screen's
    // header both show the entries this way.
    QMenu* addSubmenuTo(QMenu& menu, QWidget* owner) const;

    // What choosing the entry does.
    void choose(Entry entry, QWidget* owner) const;
    // The entry's action on texts already built.
    static void perform(Entry entry, const MacMemoryShareHelper::Content& content, const Services& services,
                        QWidget* owner);
};

} // namespace keldra
