#pragma once

#include "settings/LoginItemControlling.h"

namespace keldra {

// The login item as an XDG autostart entry, "keldra.desktop" in the user's autostart folder, that
// starts this program with the argument that marks a login-item launch.
class MainAppLoginItem final : public LoginItemControlling {
public:
    static constexpr char launchArgument[] = "--login-item";

    // The entry's folder: $XDG_CONFIG_HOME/autostart (~/.config/autostart).
    static QString entryPath();
    // The program's path as it runs now.
    explicit MainAppLoginItem(QString programPath = {});

    // The path an entry names for the program: an updating installation's through its "current"
    // link, any other as it is.
    static QString stableProgramPath(const QString& programPath);
    // Whether an entry's text starts the program: not when its desktop switched it off ("Hidden" or
    // GNOME's own key).
    static bool entryStartsAtLogin(const QByteArray& text);

    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    void openLoginItemsSettings() override;

    // The entry's text for a program path; the path is quoted by the desktop-entry rules.
    static QByteArray entryText(const QString& programPath);

private:
    QString programPath_;
};

} // namespace keldra
