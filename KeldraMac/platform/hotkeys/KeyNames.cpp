/*
 * Translates between key names, as desktops write them, and evdev codes. One table, built on first
 * use, serves both directions: evdevForName accepts any listed name in any case, and keysymName
 * gives the first one back. "Enter" therefore leads to 28, and 28 leads to "Return".
 */
#include "platform/hotkeys/KeyNames.h"

#include <map>
#include <vector>

namespace keldra::key_names {

namespace {

struct Key {
    quint32 evdev;
    // The keysym name first, then the other names desktops use.
    std::vector<QString> names;
};

const std::vector<Key>& keys()
{
    // Built once and kept for the life of the program, so the returned reference stays valid.
    static const std::vector<Key> table = [] {
        std::vector<Key> keys{
            {1, {"Escape", "Esc"}},         {12, {"minus", "-"}},          {13, {"equal", "="}},
            {14, {"BackSpace"}},            {15, {"Tab"}},                 {26, {"bracketleft", "["}},
            {27, {"bracketright", "]"}},    {28, {"Return", "Enter"}},     {39, {"semicolon", ";"}},
            {40, {"apostrophe", "'"}},      {41, {"grave", "`"}},          {43, {"backslash", "\\"}},
            {51, {"comma", ","}},           {52, {"period", "."}},         {53, {"slash", "/"}},
            {57, {"space"}},                {87, {"F11"}},                 {88, {"F12"}},
            {102, {"Home"}},                {103, {"Up"}},                 {104, {"Page_Up", "Prior", "PgUp"}},
            {105, {"Left"}},                {106, {"Right"}},              {107, {"End"}},
            {108, {"Down"}},                {109, {"Page_Down", "Next", "PgDown"}},
            {110, {"Insert", "Ins"}},       {111, {"Delete", "Del"}},
        };
        // Neighbouring keys have consecutive evdev codes, so a row needs only its first: in
        // "qwertyuiop" from 16, t is at index 4 and gets 20.
        const auto row = [&](const char* letters, quint32 first) {
            for (quint32 i = 0; letters[i]; ++i)
                keys.push_back({first + i, {QString(QLatin1Char(letters[i]))}});
        };
        // The zero stands last, as on the keyboard, and gets 11.
        row("1234567890", 2);
        row("qwertyuiop", 16);
        row("asdfghjkl", 30);
        row("zxcvbnm", 44);
        // F1 to F10 are 59 to 68. F11 and F12 lie outside that run and are listed above.
        for (quint32 f = 1; f <= 10; ++f)
            keys.push_back({58 + f, {QStringLiteral("F%1").arg(f)}});
        // F13 to F20 are 183 to 190.
        for (quint32 f = 13; f <= 20; ++f)
            keys.push_back({170 + f, {QStringLiteral("F%1").arg(f)}});
        return keys;
    }();
    return table;
}

} // namespace

std::optional<quint32> evdevForName(QStringView name)
{
    static const std::map<QString, quint32> byName = [] {
        std::map<QString, quint32> map;
        for (const Key& key : keys()) {
            // Names are stored in lower case and looked up the same way. A name given to two keys
            // would lead to the later one.
            for (const QString& each : key.names)
                map[each.toLower()] = key.evdev;
        }
        return map;
    }();
    const auto found = byName.find(name.toString().toLower());
    return found == byName.end() ? std::nullopt : std::optional<quint32>(found->second);
}

std::optional<QString> keysymName(quint32 evdev)
{
    for (const Key& key : keys()) {
        if (key.evdev == evdev)
            return key.names.front();
    }
    return std::nullopt;
}

} // namespace keldra::key_names
