#include "platform/CalendarStore.h"

#include "platform/FunctionTable.h"
#include "platform/OpenedLibrary.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

// GIO names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <memory>
#include <optional>

namespace keldra::calendar_store {

namespace {

// libecal's functions, and those of GLib and libical-glib it brings along, found through its handle.
#define KELDRA_ECAL_FUNCTIONS(X) \
    X(e_source_registry_new_sync) \
    X(e_source_registry_ref_default_calendar) \
    X(e_source_registry_check_enabled) \
    X(e_cal_client_connect_sync) \
    X(e_client_is_readonly) \
    X(e_client_error_quark) \
    X(e_cal_client_add_timezone_sync) \
    X(e_cal_client_create_object_sync) \
    X(i_cal_component_new_from_string) \
    X(i_cal_component_get_first_component) \
    X(i_cal_component_get_next_component) \
    X(i_cal_component_clone) \
    X(i_cal_timezone_new) \
    X(i_cal_timezone_set_component) \
    X(g_cancellable_new) \
    X(g_cancellable_cancel) \
    X(g_app_info_get_default_for_type) \
    X(g_app_info_launch) \
    X(g_main_context_new) \
    X(g_main_context_push_thread_default) \
    X(g_main_context_pop_thread_default) \
    X(g_main_context_unref) \
    X(g_object_unref) \
    X(g_error_free) \
    X(g_free)

struct EcalFunctions {
    KELDRA_ECAL_FUNCTIONS(KELDRA_FUNCTION_POINTER)
};

std::optional<EcalFunctions> openEcal()
{
    return openFunctions<EcalFunctions>(KELDRA_LIBECAL_SONAME, KELDRA_TAKE_FUNCTIONS(KELDRA_ECAL_FUNCTIONS));
}

const EcalFunctions* ecal()
{
    return openedOnce<EcalFunctions, openEcal>();
}

const QString storeRegistryName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
const QString storeCalendarName = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");
constexpr int storeBusTimeoutMs = 5000;

std::optional<QDBusMessage> askBus(const QDBusConnection& bus, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    QDBusMessage reply = bus.call(call, QDBus::Block, storeBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply;
}

bool storeNameOwned(const QDBusConnection& bus, const QString& name)
{
    const std::optional<QDBusMessage> reply = askBus(bus, QStringLiteral("NameHasOwner"), {name});
    return reply && reply->arguments().constFirst().toBool();
}

// Every GLib object, error and string the write makes is given back through these.
struct EcalObjectUnref {
    void operator()(gpointer object) const { ecal()->g_object_unref(object); }
};
template <class T>
using EcalObject = std::unique_ptr<T, EcalObjectUnref>;

struct EcalErrorFree {
    void operator()(GError* error) const { ecal()->g_error_free(error); }
};
using EcalError = std::unique_ptr<GError, EcalErrorFree>;

// A refusal by the calendar itself, not a fault on the way to it. A calendar that wants a password
// has not refused: it could not be reached with the one it has.
bool refusedByCalendar(const GError* error)
{
    return error && error->domain == ecal()->e_client_error_quark() && error->code == E_CLIENT_ERROR_PERMISSION_DENIED;
}

// The store's calls attach their sources to the thread's default main context: one of the call's
// own keeps them out of the main thread's loop, which would otherwise run them under its feet.
class EcalThreadContext {
public:
    EcalThreadContext()
        : context_(ecal()->g_main_context_new())
    {
        ecal()->g_main_context_push_thread_default(context_);
    }
    ~EcalThreadContext()
    {
        ecal()->g_main_context_pop_thread_default(context_);
        ecal()->g_main_context_unref(context_);
    }
    EcalThreadContext(const EcalThreadContext&) = delete;
    EcalThreadContext& operator=(const EcalThreadContext&) = delete;

private:
    GMainContext* context_;
};

// The event's zones, so that its times keep their zone in the calendar.
Outcome addZones(ECalClient* client, ICalComponent* calendar, GCancellable* cancellable)
{
    const EcalFunctions& f = *ecal();
    for (EcalObject<ICalComponent> zone(f.i_cal_component_get_first_component(calendar, I_CAL_VTIMEZONE_COMPONENT)); zone;
         zone.reset(f.i_cal_component_get_next_component(calendar, I_CAL_VTIMEZONE_COMPONENT))) {
        EcalObject<ICalTimezone> rules(f.i_cal_timezone_new());
        // The zone takes the component it is given: a copy, so the calendar keeps its own.
        const EcalObject<ICalComponent> copy(f.i_cal_component_clone(zone.get()));
        if (!f.i_cal_timezone_set_component(rules.get(), copy.get()))
            return Outcome::notSaved;
        GError* raw = nullptr;
        const bool added = f.e_cal_client_add_timezone_sync(client, rules.get(), cancellable, &raw);
        const EcalError error(raw);
        if (!added)
            return refusedByCalendar(error.get()) ? Outcome::refused : Outcome::notSaved;
    }
    return Outcome::saved;
}

Outcome writeEvent(ECalClient* client, const QByteArray& text, GCancellable* cancellable)
{
    const EcalFunctions& f = *ecal();
    const EcalObject<ICalComponent> calendar(f.i_cal_component_new_from_string(text.constData()));
    const EcalObject<ICalComponent> event(calendar ? f.i_cal_component_get_first_component(calendar.get(), I_CAL_VEVENT_COMPONENT)
                                                   : nullptr);
    if (!event)
        return Outcome::notSaved;
    if (const Outcome zones = addZones(client, calendar.get(), cancellable); zones != Outcome::saved)
        return zones;
    GError* raw = nullptr;
    gchar* uid = nullptr;
    const bool created = f.e_cal_client_create_object_sync(client, event.get(), E_CAL_OPERATION_FLAG_NONE, &uid, cancellable, &raw);
    const EcalError error(raw);
    f.g_free(uid);
    if (!created)
        return refusedByCalendar(error.get()) ? Outcome::refused : Outcome::notSaved;
    return Outcome::saved;
}

} // namespace

bool reachable(const QDBusConnection& bus)
{
    // A registry the bus could only start means no desktop runs the store here; its calendar
    // factory is started on demand by the desktop too, so that one may be.
    if (!ecal() || !bus.isConnected() || !storeNameOwned(bus, storeRegistryName))
        return false;
    if (storeNameOwned(bus, storeCalendarName))
        return true;
    const std::optional<QDBusMessage> activatable = askBus(bus, QStringLiteral("ListActivatableNames"), {});
    return activatable && activatable->arguments().constFirst().toStringList().contains(storeCalendarName);
}

Cancellation::Cancellation()
{
    if (ecal())
        cancellable_ = std::shared_ptr<void>(ecal()->g_cancellable_new(), EcalObjectUnref());
}

void Cancellation::cancel() const
{
    if (cancellable_)
        ecal()->g_cancellable_cancel(static_cast<GCancellable*>(cancellable_.get()));
}

Outcome addEvent(const QByteArray& calendar, const Cancellation& cancellation)
{
    if (!ecal())
        return Outcome::unopened;
    const EcalFunctions& f = *ecal();
    auto* cancellable = static_cast<GCancellable*>(cancellation.cancellable_.get());
    const EcalThreadContext context;
    GError* raw = nullptr;
    const EcalObject<ESourceRegistry> registry(f.e_source_registry_new_sync(cancellable, &raw));
    EcalError error(raw);
    if (!registry)
        return Outcome::unopened;
    const EcalObject<ESource> source(f.e_source_registry_ref_default_calendar(registry.get()));
    if (!source || !f.e_source_registry_check_enabled(registry.get(), source.get()))
        return Outcome::noCalendar;
    // No wait for a remote calendar to come online: one that is offline keeps the event until then.
    raw = nullptr;
    const EcalObject<EClient> client(
        f.e_cal_client_connect_sync(source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, static_cast<guint32>(-1), cancellable, &raw));
    error.reset(raw);
    if (!client)
        return refusedByCalendar(error.get()) ? Outcome::refused : Outcome::unopened;
    if (f.e_client_is_readonly(client.get()))
        return Outcome::refused;
    return writeEvent(reinterpret_cast<ECalClient*>(client.get()), calendar, cancellable);
}

bool openCalendarProgram()
{
    if (!ecal())
        return false;
    const EcalFunctions& f = *ecal();
    const EcalObject<GAppInfo> program(f.g_app_info_get_default_for_type("text/calendar", FALSE));
    if (!program)
        return false;
    GError* raw = nullptr;
    const bool launched = f.g_app_info_launch(program.get(), nullptr, nullptr, &raw);
    const EcalError error(raw);
    return launched;
}

} // namespace keldra::calendar_store
