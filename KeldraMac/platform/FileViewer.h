#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace keldra::FileViewer {

// Opens a folder with the desktop's default handler.
using OpenFolder = std::function<void(const QUrl&)>;
void openWithDesktop(const QUrl& folder);

// Shows the items selected in the desktop's file manager (its "ShowItems" on the session bus);
// when no file manager answers, opens the first item itself.
void revealItems(const QStringList& paths, QDBusConnection bus = QDBusConnection::sessionBus(),
                 OpenFolder open = openWithDesktop);

} // namespace keldra::FileViewer
