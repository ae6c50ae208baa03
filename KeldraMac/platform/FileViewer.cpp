/*
 * Asks the desktop's file manager over D-Bus to show items, without blocking the caller, and falls
 * back to opening the first path when the bus is not connected or the call fails. The fallback is
 * a passed-in function, so it can run either at once or later from the reply handler.
 */
#include "platform/FileViewer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

namespace keldra::FileViewer {

namespace {

// A file manager that stays silent this long ends the call with an error, which triggers the
// fallback.
constexpr int showItemsTimeoutMs = 5000;

} // namespace

void openWithDesktop(const QUrl& folder)
{
    QDesktopServices::openUrl(folder);
}

void revealItems(const QStringList& paths, QDBusConnection bus, OpenFolder open)
{
    if (paths.isEmpty())
        return;
    const QUrl first = QUrl::fromLocalFile(paths.first());
    if (!bus.isConnected()) {
        open(first);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMs));
    // The reply arrives after this function has returned, so the handler owns copies of what it
    // needs. The watcher has no parent and is released here, with deleteLater because its own
    // signal is still running.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, first, open = std::move(open)] {
                         if (watcher->isError())
                             open(first);
                         watcher->deleteLater();
                     });
}

} // namespace keldra::FileViewer
