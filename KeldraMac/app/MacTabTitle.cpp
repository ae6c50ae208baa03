/*
 * Maps a section to the fixed English title of its tab, once for an opened item and once for the
 * empty page. The two switches are kept in step by hand, so a new section needs a case in both.
 */
#include "app/MacTabTitle.h"

namespace keldra::mac_tab_title {

QString forItem(MacSection section)
{
    switch (section) {
    case MacSection::home:
        return QStringLiteral("Chat");
    case MacSection::memories:
        return QStringLiteral("Memory");
    // Both sections share one title, so a tab title alone does not tell them apart.
    case MacSection::work:
    case MacSection::write:
        return QStringLiteral("Document");
    case MacSection::read:
        return QStringLiteral("Thread");
    case MacSection::tasks:
        return QStringLiteral("Task");
    case MacSection::email:
        return QStringLiteral("Email");
    case MacSection::person:
        return QStringLiteral("Person");
    case MacSection::debug:
        return QStringLiteral("Inspector");
    }
    // Reached only for a value that no case names; the caller then gets a null string.
    return {};
}

QString forEmptyPage(MacSection section)
{
    switch (section) {
    case MacSection::home:
        return QStringLiteral("New Chat");
    case MacSection::memories:
        return QStringLiteral("New Memory");
    case MacSection::work:
    case MacSection::write:
        return QStringLiteral("New Document");
    case MacSection::read:
        return QStringLiteral("New Thread");
    case MacSection::tasks:
        return QStringLiteral("New Task");
    // Email, person and debug have no "New" form: their empty page is titled like an item.
    case MacSection::email:
        return QStringLiteral("Email");
    case MacSection::person:
        return QStringLiteral("Person");
    case MacSection::debug:
        return QStringLiteral("Inspector");
    }
    return {};
}

} // namespace keldra::mac_tab_title
