#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace keldra::desktop_shortcuts {

// One combination the desktop itself answers, in the key codes and modifier bits of HotKeyBackend.
struct Binding {
    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const Binding&) const = default;
};

// A GTK accelerator as GNOME stores it ("<Primary><Alt>t", "<Super>Left"); none for a key the
// table does not know or text that is not an accelerator.
std::optional<Binding> parseGnome(QStringView accelerator);
// A key sequence as KDE stores it ("Meta+Shift+E", "Ctrl+Alt+Del").
std::optional<Binding> parseKde(QStringView sequence);

// GNOME's window manager, shell and media-key bindings, custom ones included. Empty: the desktop's
// own schemas and settings; a folder: its compiled schemas with their defaults only.
std::vector<Binding> gnome(const QString& schemaFolder = {});
// Every active shortcut of a kglobalshortcutsrc file.
std::vector<Binding> kde(const QString& configFile);
// The running desktop's shortcuts, by XDG_CURRENT_DESKTOP; none on a desktop not read.
std::vector<Binding> current();

} // namespace keldra::desktop_shortcuts
