#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace keldra {

class APIClient;
class AccountState;
class AppDatabase;
class AudioHardware;
class Defaults;
class EmailRecents;

// What the launcher's views read of the program, each read when a view appears.
struct LauncherServices {
    // The backend client while signed in.
    std::function<std::shared_ptr<APIClient>()> client;
    // The account's database while one is open.
    std::function<std::shared_ptr<AppDatabase>()> database;
    Defaults* defaults = nullptr;
    EmailRecents* recents = nullptr;
    // The preferred microphone lives here.
    AccountState* account = nullptr;
    AudioHardware* audio = nullptr;
    // The desktop's time of the hot key press that summons the launcher; 0 when none.
    std::function<quint32()> pressTime;
    // Takes the press's activation token (Wayland), which serves one activation; empty when none.
    std::function<QString()> activationToken;
};

} // namespace keldra
