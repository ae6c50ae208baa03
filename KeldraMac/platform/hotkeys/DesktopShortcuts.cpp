/*
 * Reads the shortcuts the running desktop keeps for itself and turns them into Binding values.
 * GNOME's come from GSettings through a GIO library opened at run time, KDE's from the text of its
 * configuration file. Both paths end in a parser that collects modifier bits and hands the
 * remaining key name to binding. A shortcut that cannot be parsed is left out and the reading goes
 * on, so a result lists what was understood, not necessarily all the desktop has.
 */
#include "platform/hotkeys/DesktopShortcuts.h"

#include "platform/hotkeys/HotKeyBackend.h"
#include "platform/hotkeys/KeyNames.h"
#include "platform/OpenedLibrary.h"

#include <QFile>
#include <QStandardPaths>

// GIO names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include <dlfcn.h>

#include <map>
#include <memory>

namespace keldra::desktop_shortcuts {

namespace {

constexpr quint32 ctrl = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 alt = 0x800;
constexpr quint32 super = 0x1000;

// Goes from name to evdev code to virtual key code, and gives nothing if either table lacks the
// key. For "t" that is evdev 20, then key code 17.
std::optional<Binding> binding(QStringView key, quint32 modifiers)
{
    const std::optional<quint32> evdev = key_names::evdevForName(key);
    const std::optional<quint32> keyCode = evdev ? hot_key_backend::keyCodeForEvdev(*evdev) : std::nullopt;
    if (!keyCode)
        return std::nullopt;
    return Binding{*keyCode, modifiers};
}

// Ignores case and folds the aliases of a modifier onto one bit. For an unknown name the parsers
// drop the whole shortcut, since without that modifier it would be a different combination.
std::optional<quint32> modifierBit(QStringView name)
{
    static const std::map<QString, quint32> bits{
        {"primary", ctrl}, {"control", ctrl}, {"ctrl", ctrl}, {"ctl", ctrl}, {"shift", shift},
        {"alt", alt},      {"mod1", alt},     {"super", super}, {"meta", super}, {"mod4", super},
        {"hyper", super},
    };
    const auto found = bits.find(name.toString().toLower());
    return found == bits.end() ? std::nullopt : std::optional<quint32>(found->second);
}

// --- GNOME through GSettings.

#define KELDRA_GIO_FUNCTIONS(X) \
    X(g_settings_schema_source_get_default) \
    X(g_settings_schema_source_ref) \
    X(g_settings_schema_source_new_from_directory) \
    X(g_memory_settings_backend_new) \
    X(g_settings_schema_source_lookup) \
    X(g_settings_schema_get_path) \
    X(g_settings_new_full) \
    X(g_object_get) \
    X(g_settings_schema_list_keys) \
    X(g_settings_get_value) \
    X(g_variant_is_of_type) \
    X(g_variant_get_string) \
    X(g_variant_dup_strv) \
    X(g_strfreev) \
    X(g_variant_unref) \
    X(g_settings_schema_unref) \
    X(g_settings_schema_source_unref) \
    X(g_object_unref) \
    X(g_settings_schema_has_key)

// GIO, opened on the first read of GNOME's settings: linked, it and its dependencies would load at
// every start of the program, for a check made only while a shortcut is recorded.
struct Gio {
// Makes one pointer per listed function, typed from GIO's header. decltype does not evaluate its
// operand, so naming the function here does not require linking GIO. A new GIO call in this code
// needs its entry in the list above.
#define KELDRA_GIO_POINTER(name) decltype(&::name) name = nullptr;
    KELDRA_GIO_FUNCTIONS(KELDRA_GIO_POINTER)
#undef KELDRA_GIO_POINTER
};

std::optional<Gio> openedGio()
{
    // RTLD_LOCAL keeps GIO's symbols out of the lookups of libraries loaded later. The handle is
    // not closed, because the pointers taken from it stay in use.
    void* handle = dlopen(KELDRA_LIBGIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    Gio functions;
    bool complete = true;
// takeFunction stands before the && so that it runs for each name, even after one was missing.
#define KELDRA_GIO_RESOLVE(name) complete = takeFunction(functions.name, dlsym(handle, #name)) && complete;
    KELDRA_GIO_FUNCTIONS(KELDRA_GIO_RESOLVE)
#undef KELDRA_GIO_RESOLVE
    if (!complete)
        return std::nullopt;
    return functions;
}

// Dereferences without a check. The gnome function tests the same openedOnce result before it
// builds a GnomeReader, and the code that calls gio runs under that reader.
const Gio& gio()
{
    return *openedOnce<Gio, openedGio>();
}

// These deleters release through the loaded pointers. unique_ptr does not call its deleter for
// null, so empty handles need no check.
struct ObjectUnref {
    void operator()(gpointer object) const { gio().g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { gio().g_settings_schema_unref(schema); }
};
struct SourceUnref {
    void operator()(GSettingsSchemaSource* source) const { gio().g_settings_schema_source_unref(source); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { gio().g_variant_unref(value); }
};
struct StringsFree {
    void operator()(gchar** strings) const { gio().g_strfreev(strings); }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;
using Backend = std::unique_ptr<GSettingsBackend, ObjectUnref>;
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using SchemaSource = std::unique_ptr<GSettingsSchemaSource, SourceUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Strings = std::unique_ptr<gchar*, StringsFree>;

const char* const keybindingSchemas[] = {
    "org.gnome.desktop.wm.keybindings",  "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings",      "org.gnome.mutter.wayland.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys",
};
const char* const customSchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

// The text of a string or string-array value; nothing for other types.
std::vector<QString> texts(GVariant* value)
{
    std::vector<QString> out;
    // The type is tested first because GLib's string getters demand a value of the matching type.
    if (gio().g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
        out.push_back(QString::fromUtf8(gio().g_variant_get_string(value, nullptr)));
    } else if (gio().g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        // The copy is a null-terminated array that the caller owns, strings included; Strings
        // frees it all.
        const Strings list(gio().g_variant_dup_strv(value, nullptr));
        for (gchar** item = list.get(); *item; ++item)
            out.push_back(QString::fromUtf8(*item));
    }
    return out;
}

// Holds the schema source and, for a folder, a settings backend. A null backend_ makes GIO use its
// default one, which holds the user's own settings.
class GnomeReader {
public:
    explicit GnomeReader(const QString& schemaFolder)
    {
        if (schemaFolder.isEmpty()) {
            GSettingsSchemaSource* shared = gio().g_settings_schema_source_get_default();
            // The default source is only borrowed, so a reference is taken to match the one
            // SourceUnref gives back. It is null when no schemas are installed, and read then
            // returns an empty list.
            source_.reset(shared ? gio().g_settings_schema_source_ref(shared) : nullptr);
            return;
        }
        // Without a parent source, lookups stay inside the folder. The memory backend starts with
        // no stored values, so reads give the schemas' defaults.
        source_.reset(gio().g_settings_schema_source_new_from_directory(QFile::encodeName(schemaFolder).constData(),
                                                                   nullptr, FALSE, nullptr));
        backend_.reset(gio().g_memory_settings_backend_new());
    }

    std::vector<Binding> read() const
    {
        std::vector<Binding> found;
        if (!source_)
            return found;
        for (const char* id : keybindingSchemas) {
            const Settings settings = open(id, nullptr);
            if (!settings)
                continue;
            // This walks custom-keybindings too, but the paths in it are not key names, so
            // parseGnome rejects them. addCustom then follows those paths.
            addAccelerators(settings.get(), found);
            addCustom(settings.get(), found);
        }
        return found;
    }

private:
    Settings open(const char* id, const char* path) const
    {
        // The lookup gives null for a schema that is not installed. The test below compares two
        // facts, relocatable and path given: a fixed schema without a path has both false and
        // opens, while a fixed schema with a path differs and is refused.
        const Schema schema(gio().g_settings_schema_source_lookup(source_.get(), id, TRUE));
        // A relocatable schema needs a path and a fixed one refuses another: either would abort.
        if (!schema || (gio().g_settings_schema_get_path(schema.get()) == nullptr) != (path != nullptr))
            return nullptr;
        return Settings(gio().g_settings_new_full(schema.get(), backend_.get(), path));
    }

    static void addAccelerators(GSettings* settings, std::vector<Binding>& found, const char* only = nullptr)
    {
        GSettingsSchema* schema = nullptr;
        // g_object_get hands out a new reference, which owned releases at the end.
        gio().g_object_get(settings, "settings-schema", &schema, nullptr);
        const Schema owned(schema);
        const Strings keys(gio().g_settings_schema_list_keys(schema));
        for (gchar** key = keys.get(); *key; ++key) {
            // A custom shortcut also stores a name and a command. Unfiltered, a shortcut named
            // "Home" would be taken for the Home key.
            if (only && qstrcmp(*key, only) != 0)
                continue;
            const Variant value(gio().g_settings_get_value(settings, *key));
            for (const QString& text : texts(value.get())) {
                if (const std::optional<Binding> parsed = parseGnome(text))
                    found.push_back(*parsed);
            }
        }
    }

    void addCustom(GSettings* mediaKeys, std::vector<Binding>& found) const
    {
        GSettingsSchema* schema = nullptr;
        gio().g_object_get(mediaKeys, "settings-schema", &schema, nullptr);
        const Schema owned(schema);
        // Asking GSettings for a key the schema lacks aborts the program, and most schemas in the
        // list have no such key.
        if (!gio().g_settings_schema_has_key(schema, "custom-keybindings"))
            return;
        const Variant paths(gio().g_settings_get_value(mediaKeys, "custom-keybindings"));
        for (const QString& path : texts(paths.get())) {
            if (const Settings custom = open(customSchema, path.toUtf8().constData()))
                addAccelerators(custom.get(), found, "binding");
        }
    }

    SchemaSource source_;
    Backend backend_;
};

// A KConfig value's first field (the active shortcuts), its shortcuts split at the escaped tab.
std::vector<QString> activeKdeShortcuts(const QString& value)
{
    // The tab is written as a backslash and a t, two characters. From Meta+E\tMeta+F,none,Files
    // the first field gives Meta+E and Meta+F.
    const QString active = value.section(QLatin1Char(','), 0, 0);
    std::vector<QString> out;
    for (QString shortcut : active.split(QStringLiteral("\\t"), Qt::SkipEmptyParts)) {
        // Done after the split, so that an escaped backslash becomes the key's plain one.
        shortcut.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        if (shortcut.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
            out.push_back(shortcut);
    }
    return out;
}

bool desktopIs(const QStringList& desktops, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (desktops.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

std::optional<Binding> parseGnome(QStringView accelerator)
{
    quint32 modifiers = 0;
    QStringView rest = accelerator.trimmed();
    while (rest.startsWith(u'<')) {
        // For "<Primary><Alt>t" the loop takes Primary (0x100) and Alt (0x800) and leaves t, so
        // the modifiers are 0x900. A bracket that is never closed gives nothing.
        const qsizetype end = rest.indexOf(u'>');
        if (end < 0)
            return std::nullopt;
        const std::optional<quint32> bit = modifierBit(rest.mid(1, end - 1));
        if (!bit)
            return std::nullopt;
        modifiers |= *bit;
        rest = rest.mid(end + 1);
    }
    return binding(rest, modifiers);
}

std::optional<Binding> parseKde(QStringView sequence)
{
    QStringView rest = sequence.trimmed();
    quint32 modifiers = 0;
    // The last '+' separates the key, unless the key is '+' itself.
    while (true) {
        // Modifiers are taken from the front. "Meta+Shift+E" gives 0x1000 and 0x200, then E has no
        // '+' left and the loop ends with 0x1200. In "Ctrl++" the rest after Ctrl is "+", found at
        // 0, which ends the loop with '+' as the key.
        const qsizetype plus = rest.indexOf(u'+');
        if (plus <= 0 || plus == rest.size() - 1)
            break;
        const std::optional<quint32> bit = modifierBit(rest.first(plus));
        if (!bit)
            return std::nullopt;
        modifiers |= *bit;
        rest = rest.mid(plus + 1);
    }
    return binding(rest, modifiers);
}

std::vector<Binding> gnome(const QString& schemaFolder)
{
    // Without GIO there are no GNOME settings to read.
    if (!openedOnce<Gio, openedGio>())
        return {};
    return GnomeReader(schemaFolder).read();
}

std::vector<Binding> kde(const QString& configFile)
{
    std::vector<Binding> found;
    QFile file(configFile);
    // A file that cannot be opened counts as no shortcuts, with no error told to the caller.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Group headers, comments, lines without a name before '=' and the group's display name
        // hold no shortcut. Only the first '=' divides, so a shortcut may itself contain one.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1Char('#')) || equals <= 0
            || line.startsWith(QLatin1String("_k_friendly_name")))
            continue;
        for (const QString& shortcut : activeKdeShortcuts(line.mid(equals + 1))) {
            if (const std::optional<Binding> parsed = parseKde(shortcut))
                found.push_back(*parsed);
        }
    }
    return found;
}

std::vector<Binding> current()
{
    // The variable may list several names: "ubuntu:GNOME" becomes ubuntu and GNOME, and one match
    // is enough. The GNOME family is tried before KDE.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'));
    if (desktopIs(desktops, {"GNOME", "Unity", "Budgie"}))
        return gnome();
    if (desktopIs(desktops, {"KDE"}))
        return kde(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   + QStringLiteral("/kglobalshortcutsrc"));
    return {};
}

} // namespace keldra::desktop_shortcuts
