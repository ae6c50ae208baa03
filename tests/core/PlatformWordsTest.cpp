#include "core/PlatformWords.h"

#include <QDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(PlatformWordsTest, EveryTextNamingThePlatformReadsAsThisDesktop)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Its data on this Mac is removed.", "Its data on this computer is removed."},
        {"THIS MAC", "THIS COMPUTER"},
        {"This Mac", "This Computer"},
        {"This Mac's copy has errors", "This computer's copy has errors"},
        {"Waiting for your Mac to run Python", "Waiting for your computer to run Python"},
        {"Running every cell on the Mac", "Running every cell on this computer"},
        {"Asking Codex needs Keldra on the Mac that has your codebase connected.",
         "Asking Codex needs Keldra on the computer that has your codebase connected."},
        {"The Mac hasn't listed its files yet", "The computer hasn't listed its files yet"},
        {"Nothing ran: no Mac with this notebook open picked it up",
         "Nothing ran: no computer with this notebook open picked it up"},
        {"Open System Settings", "Open Sound settings"},
        {"If other people on a call aren't being picked up, allow Keldra under System Audio Recording Only, then "
         "start a new recording.",
         "If other people on a call aren't being picked up, make sure the call plays through the default output "
         "(Keldra records that output's monitor), then start a new recording."},
        {"Allow Keldra in System Settings \u25B8 Privacy & Security \u25B8 Microphone, then try again.",
         "Allow Keldra in Sound settings \u25B8 Input, then try again."},
        {"Microphone access denied \u2014 open System Settings \u2192 Privacy & Security \u2192 Microphone",
         "Microphone access denied \u2014 open Sound settings \u2192 Input"},
        {"Reveal Work Folder in Finder", "Reveal Work Folder in Files"},
        {"Access to the keychain was denied.", "Access to the keyring was denied."},
        {"The keychain did not answer in time.", "The keyring did not answer in time."},
        {"No keychain is available.", "No keyring is available."},
        {"Saved in Keychain", "Saved in the keyring"},
        {"Python runs on this Mac in a private VM.", "Python runs on this computer in a private sandbox."},
        {"Platform: macOS", "Platform: Linux"},
        {"Calendar access is off for Keldra. Turn it on in Settings under Privacy, then Calendars.",
         "Your default calendar doesn't let Keldra add events. Choose a default calendar you can edit in your calendar program."},
        {"View in Calendar", "View in my calendar"},
        {"There is no calendar to add this to. Set a default calendar in Settings.",
         "There is no calendar to add this to. Set a default calendar in your calendar program."},
        {"Apple Speech (On-Device)", "PocketSphinx (On-Device)"},
        {"Metal-accelerated, fully on-device", "Runs on the processor, fully on-device"},
        {"Machine learning on a MacBook", "Machine learning on a MacBook"},
        {"Use the App Store Version's Data", "Use the Earlier Version's Data"},
        {"Nothing was changed, and the App Store version's data is untouched.",
         "Nothing was changed, and the earlier version's data is untouched."},
    };
    for (const auto& [written, shown] : cases)
        EXPECT_EQ(PlatformWords::local(QString::fromUtf8(written)), QString::fromUtf8(shown)) << written;
}

TEST(PlatformWordsTest, FoldersBelowTheHomeFolderAreWrittenFromTilde)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    const std::pair<QString, QString> cases[] = {
        {home + "/Library/Containers/ai.keldraapp.mac", "~/Library/Containers/ai.keldraapp.mac"},
        {home + "/.local/share/ai.keldraapp.mac/.storage-transition/", "~/.local/share/ai.keldraapp.mac/.storage-transition"},
        {home, "~"},
        {home + "x/data", home + "x/data"},
        {"/opt/keldra//data", "/opt/keldra/data"},
    };
    for (const auto& [path, written] : cases)
        EXPECT_EQ(PlatformWords::folder(path), written) << path.toStdString();
}

TEST(PlatformWordsTest, NoShownPhraseIsWrittenAgainAndLongerPhrasesComeFirst)
{
    const auto table = PlatformWords::table();
    for (size_t i = 0; i < table.size(); ++i) {
        const QString written = QString::fromUtf8(table[i].written);
        EXPECT_EQ(PlatformWords::local(QString::fromUtf8(table[i].shown)), QString::fromUtf8(table[i].shown))
            << "the words shown for " << table[i].written << " change again";
        for (size_t later = i + 1; later < table.size(); ++later)
            EXPECT_FALSE(QString::fromUtf8(table[later].written).contains(written))
                << table[later].written << " is never reached after " << table[i].written;
    }
}

} // namespace
} // namespace keldra
