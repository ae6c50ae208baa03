#include "core/PlatformWords.h"

#include <QDir>

namespace keldra::PlatformWords {

namespace {

// The settings a text sends the user to are the ones platform/SoundSettings opens.
constexpr Mapping mappings[] = {
    {"need a Mac with Apple silicon", "need a computer of that architecture"},
    {"System Settings \u25B8 Privacy & Security \u25B8 Microphone", "Sound settings \u25B8 Input"},
    {"System Settings \u2192 Privacy & Security \u2192 Microphone", "Sound settings \u2192 Input"},
    {"System Settings", "Sound settings"},
    // No privacy setting gates system audio here: it is whatever the default output plays.
    {"allow Keldra under System Audio Recording Only",
     "make sure the call plays through the default output (Keldra records that output's monitor)"},
    {"on the Mac that", "on the computer that"},
    {"on the Mac", "on this computer"},
    {"this Mac", "this computer"},
    {"This Mac's", "This computer's"},
    {"This Mac", "This Computer"},
    {"THIS MAC", "THIS COMPUTER"},
    {"your Mac", "your computer"},
    {"The Mac", "The computer"},
    {"no Mac", "no computer"},
    // A saved script is run from the file manager or a terminal, whichever the user has.
    {"double-click it in Finder to run it in Terminal", "run it from your file manager or a terminal"},
    {"in Finder", "in Files"},
    {"Finder", "Files"},
    {"the Keychain", "the keyring"},
    {"the keychain", "the keyring"},
    {"The keychain", "The keyring"},
    {"No keychain", "No keyring"},
    {"Keychain", "the keyring"},
    {"a private VM", "a private sandbox"},
    {"macOS", "Linux"},
    // The calendar is the desktop's calendar store: its default calendar is chosen, and made
    // writable, in the calendar program, and no privacy setting gates it.
    {"Calendar access is off for Keldra. Turn it on in Settings under Privacy, then Calendars.",
     "Your default calendar doesn't let Keldra add events. Choose a default calendar you can edit in your calendar program."},
    {"Set a default calendar in Settings.", "Set a default calendar in your calendar program."},
    // The saved copy opens the desktop's calendar program, whatever its name.
    {"View in Calendar", "View in my calendar"},
    // The edition whose data the storage transition brings over.
    {"App Store Version", "Earlier Version"},
    {"App Store version", "earlier version"},
    // The on-device engines here: pocketsphinx for the platform's recogniser, whisper on the processor.
    {"Apple Speech (On-Device)", "PocketSphinx (On-Device)"},
    {"Metal-accelerated, fully on-device", "Runs on the processor, fully on-device"},
};

} // namespace

std::span<const Mapping> table()
{
    return mappings;
}

QString folder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (clean == home)
        return QStringLiteral("~");
    if (home != u'/' && clean.startsWith(home + u'/'))
        return u'~' + clean.mid(home.size());
    return clean;
}

QString local(const QString& text)
{
    QString shown = text;
    for (const Mapping& mapping : mappings)
        shown.replace(QString::fromUtf8(mapping.written), QString::fromUtf8(mapping.shown));
    return shown;
}

} // namespace keldra::PlatformWords
