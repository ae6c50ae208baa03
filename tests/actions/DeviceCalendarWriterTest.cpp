// The desktop calendar writer: the event written into the desktop's calendar store (a private one on
// the tests' own bus), or handed to the calendar program as an iCalendar file where none runs.

#include "providers/EventKitCalendarWriter.h"

#include "platform/CalendarStore.h"
#include "support/FileModes.h"
#include "support/RunTask.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <libical/ical.h>

// GIO names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace keldra;

namespace keldra {

// An outcome in a failure's words: its kind and sentence.
void PrintTo(const DeviceCalendarWriteResult& result, std::ostream* out)
{
    // Indexed by the kind's integer value, so the words must stay in the order of the enumeration,
    // and a new kind needs a word here or the index runs past the end. GoogleTest finds PrintTo by
    // argument-dependent lookup, which is why it stands in the result's own namespace.
    constexpr const char* kinds[] = {"saved", "denied", "failed", "handedOver"};
    *out << kinds[static_cast<int>(result.kind)] << " \"" << result.message.toStdString() << '"';
}

} // namespace keldra

namespace {

ActionJSON writerText(const char* text)
{
    return ActionJSON::string(QString::fromUtf8(text));
}

// Freeing a component frees the ones inside it. Pointers taken from a parsed calendar, such as its
// event, are therefore not freed separately and must not be used after the calendar is gone.
struct IcalFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};

// The result is null when the parser finds no component, so callers check it where that could be
// in question.
std::unique_ptr<icalcomponent, IcalFree> parsedCalendar(const QByteArray& text)
{
    return std::unique_ptr<icalcomponent, IcalFree>(icalparser_parse_string(text.constData()));
}

// Berlin is one hour ahead of UTC in December, so the event runs from 08:30 to 09:15 UTC. The
// location has outer spaces to trim, and a comma and a semicolon that iCalendar text has to
// escape. The second person has no name.
DeviceCalendarEvent berlinEvent()
{
    const ActionJSON people = ActionJSON::array({
        ActionJSON::object({{QStringLiteral("name"), writerText("Ann Lee")}, {QStringLiteral("email"), writerText("ann@example.com")}}),
        ActionJSON::object({{QStringLiteral("email"), writerText("bob@example.com")}}),
    });
    return *DeviceCalendarEvent::fromFields(
        {
            {QStringLiteral("title"), writerText("Budget review")},
            {QStringLiteral("start"), writerText("2026-12-18T09:30:00")},
            {QStringLiteral("timeZone"), writerText("Europe/Berlin")},
            {QStringLiteral("location"), writerText(" Room 4, 2nd floor; east ")},
            {QStringLiteral("description"), writerText("Numbers for Q4\nbring slides")},
            {QStringLiteral("attendees"), people},
            {QStringLiteral("durationMinutes"), ActionJSON::number(45)},
        },
        QTimeZone::utc());
}

qint64 epochSeconds(const QDateTime& instant)
{
    return instant.toSecsSinceEpoch();
}

const QString storeRegistryName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
// Also used further down to find the process that serves the calendars and stop it.
const QString storeCalendarName = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");

// A session bus of its own on which no calendar store runs. The store may be installed there, as
// services the bus could start (which never take their names).
class StorelessBus {
public:
    // Dropping the connection frees its name for the next test's bus: connectToBus gives back an
    // existing connection if the name is still taken. The daemon is then killed and waited for,
    // since a QProcess should not be destroyed while its process runs.
    ~StorelessBus()
    {
        QDBusConnection::disconnectFromBus(connectionName);
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }

    // False without a dbus-daemon to start.
    bool start(bool storeInstalled = false)
    {
        // This is the one service folder in the configuration below, so the bus knows of no
        // service installed on the computer, just what is written here.
        const QString services = folder_.filePath(QStringLiteral("services"));
        if (!QDir().mkpath(services))
            return false;
        for (const QString& name : {storeRegistryName, storeCalendarName}) {
            QFile service(services + u'/' + name + QStringLiteral(".service"));
            // With storeInstalled false no file is opened and the folder stays empty. With it
            // true, the bus could start both names, but /bin/false exits at once, so neither name
            // gets an owner.
            if (storeInstalled && (!service.open(QIODevice::WriteOnly)
                                   || !service.write("[D-BUS Service]\nName=" + name.toUtf8() + "\nExec=/bin/false\n")))
                return false;
        }
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The socket is created in the temporary folder and so goes away with it. The policy lets
        // a client own names and send messages without further rules.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=" + folder_.path().toUtf8() + "</listen>"
                     "<servicedir>" + services.toUtf8() + "</servicedir><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        // Closed before the daemon starts, because the text may still be buffered and the daemon
        // would read an incomplete file.
        config.close();
        // Without forking, the daemon stays the child that the destructor kills. It prints its
        // address to standard output, which is how the test learns where to connect.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // The printed address is awaited for up to ten seconds. It doubles as the sign that the
        // bus is up.
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000))
            return false;
        // The line ends in a line break, which is not part of the address.
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        return QDBusConnection::connectToBus(address, connectionName).isConnected();
    }

    // Looks the connection up by name, so it is usable once start has returned true.
    QDBusConnection bus() const { return QDBusConnection(connectionName); }

private:
    // Every instance shares this name, so two of these buses must not exist at the same time.
    static inline const QString connectionName = QStringLiteral("keldra-storeless");
    QTemporaryDir folder_;
    QProcess daemon_;
};

} // namespace

TEST(DeviceCalendarWriterTest, TheCalendarFileReadsBackAsTheEventWithNobodyInvited)
{
    const DeviceCalendarEvent event = berlinEvent();
    const auto text = EventKitCalendarWriter::calendarText(event);
    ASSERT_TRUE(text);
    // Read back with libical instead of comparing text, so the order of properties and the folding
    // of lines do not matter.
    const auto calendar = parsedCalendar(*text);
    ASSERT_TRUE(calendar);
    EXPECT_STREQ(icalproperty_get_version(icalcomponent_get_first_property(calendar.get(), ICAL_VERSION_PROPERTY)), "2.0");
    ASSERT_EQ(icalcomponent_count_components(calendar.get(), ICAL_VEVENT_COMPONENT), 1);
    // Belongs to the calendar parsed above, which has to stay alive for as long as the event is
    // read.
    icalcomponent* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);

    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(vevent)), event.title);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_location(vevent)), QStringLiteral("Room 4, 2nd floor; east"));
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(vevent)), *event.notes);
    EXPECT_TRUE(QString::fromUtf8(icalcomponent_get_description(vevent)).contains(QStringLiteral("Invite: Ann Lee (ann@example.com)")));
    // An attendee or organizer property is what would turn the copy into an invitation. The people
    // appear in the description and nowhere else.
    EXPECT_EQ(icalcomponent_count_properties(vevent, ICAL_ATTENDEE_PROPERTY), 0);
    EXPECT_EQ(icalcomponent_count_properties(vevent, ICAL_ORGANIZER_PROPERTY), 0);
    // The iCalendar format requires an identifier and a time stamp in each event. Their values
    // differ from file to file, so just their presence is checked.
    EXPECT_NE(icalcomponent_get_first_property(vevent, ICAL_UID_PROPERTY), nullptr);
    EXPECT_NE(icalcomponent_get_first_property(vevent, ICAL_DTSTAMP_PROPERTY), nullptr);

    // The times carry the zone by its own name, and the file's own zone rules give back the instants.
    icaltimezone* zone = icalcomponent_get_timezone(calendar.get(), "Europe/Berlin");
    // Looked up in the parsed calendar itself, so a file that names the zone without including its
    // rules fails here.
    ASSERT_NE(zone, nullptr);
    for (const auto& [kind, instant] : {std::pair{ICAL_DTSTART_PROPERTY, event.start}, std::pair{ICAL_DTEND_PROPERTY, event.end}}) {
        icalproperty* property = icalcomponent_get_first_property(vevent, kind);
        ASSERT_NE(property, nullptr);
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        ASSERT_NE(tzid, nullptr);
        EXPECT_STREQ(icalparameter_get_tzid(tzid), "Europe/Berlin");
        // The value is a plain wall-clock time of 09:30. Reading it with the file's zone must give
        // 08:30 UTC, the instant of the original event.
        const icaltimetype value = icalvalue_get_datetime(icalproperty_get_value(property));
        EXPECT_EQ(icaltime_as_timet_with_zone(value, zone), epochSeconds(instant));
    }

    // A zone given as UTC is written in UTC, without zone rules.
    auto utcEvent = event;
    // Changes the zone and leaves the start and end instants alone, so the UTC file must still
    // begin at 08:30 UTC.
    utcEvent.timeZone = QTimeZone::utc();
    const auto utcCalendar = parsedCalendar(*EventKitCalendarWriter::calendarText(utcEvent));
    icalcomponent* utcVevent = icalcomponent_get_first_component(utcCalendar.get(), ICAL_VEVENT_COMPONENT);
    EXPECT_EQ(icalcomponent_count_components(utcCalendar.get(), ICAL_VTIMEZONE_COMPONENT), 0);
    const icaltimetype utcStart = icalcomponent_get_dtstart(utcVevent);
    EXPECT_TRUE(icaltime_is_utc(utcStart));
    EXPECT_EQ(icaltime_as_timet(utcStart), epochSeconds(event.start));
}

TEST(DeviceCalendarWriterTest, ControlCharactersOfTheTextsStayOutOfTheFile)
{
    auto event = berlinEvent();
    // The vertical tab is removed and not replaced by a space, which joins the words into
    // "Budgetreview". U+0001 and U+0085 cover both ranges of control characters.
    event.title = QStringLiteral("Budget\vreview\u0001\u0085");
    // The delete character and the form feed disappear, while the carriage return and line feed
    // between them read back as a single line break.
    event.location = QStringLiteral("Room\u007f 4\r\n\fEast");
    // QStringLiteral takes its length from the literal, so the final U+0000 is part of the string
    // and does not just end it.
    event.notes = QStringLiteral("Line one\nLine\ttwo\u001b\u0000");
    const auto text = EventKitCalendarWriter::calendarText(event);
    ASSERT_TRUE(text);
    // Carriage returns and line feeds are allowed because the lines of an iCalendar file end with
    // them, and tabs because they are valid in its text.
    for (const QChar c : QString::fromUtf8(*text))
        EXPECT_TRUE(c.category() != QChar::Other_Control || c == u'\r' || c == u'\n' || c == u'\t') << "U+" << std::hex << static_cast<int>(c.unicode());
    // Line breaks and tabs stay what they were.
    const auto calendar = parsedCalendar(*text);
    icalcomponent* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    EXPECT_STREQ(icalcomponent_get_summary(vevent), "Budgetreview");
    EXPECT_STREQ(icalcomponent_get_location(vevent), "Room 4\nEast");
    EXPECT_STREQ(icalcomponent_get_description(vevent), "Line one\nLine\ttwo");
}

TEST(DeviceCalendarWriterTest, WithoutAStoreTheWriterHandsAPrivateFileToTheCalendarProgram)
{
    StorelessBus storeless;
    ASSERT_TRUE(storeless.start());
    QTemporaryDir folder;
    std::vector<QString> opened;
    bool opens = true;
    // The lambda reads opens by reference, so the same writer can be made to meet a refusing
    // desktop later. The folder and the bus are passed in, which keeps the test away from the
    // user's own.
    EventKitCalendarWriter writer([&](const QString& path) { opened.push_back(path); return opens; }, folder.path(),
                                  storeless.bus());

    // Not saved: the calendar program has yet to ask the user.
    const auto result = test::runTask(writer.add(berlinEvent()));
    EXPECT_EQ(result, DeviceCalendarWriteResult::handedOver());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].startsWith(folder.path() + u'/'));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".ics")));
    // Readable and writable by the owner alone, since the file holds the names and addresses from
    // the event's notes.
    EXPECT_EQ(test::modeOf(opened[0]), 0600);
    QFile written(opened[0]);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto calendar = parsedCalendar(written.readAll());
    ASSERT_TRUE(calendar);
    EXPECT_STREQ(icalcomponent_get_summary(icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT)), "Budget review");

    // Nothing takes the file: the user is told, and the file does not stay behind.
    opens = false;
    // The opener is still called and records the path before refusing, which is how the test knows
    // which file should be gone.
    EXPECT_EQ(test::runTask(writer.add(berlinEvent())), DeviceCalendarWriteResult::failed(EventKitCalendarWriter::noCalendarMessage()));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_FALSE(QFile::exists(opened[1]));

    // The file cannot be written, or the event has no date a calendar can hold: nothing is opened.
    opens = true;
    // The folder does not exist and the writer does not create it, so the write fails before
    // anything could be opened.
    EventKitCalendarWriter nowhere([&](const QString& path) { opened.push_back(path); return true; },
                                   folder.filePath(QStringLiteral("missing/folder")), storeless.bus());
    EXPECT_EQ(test::runTask(nowhere.add(berlinEvent())), DeviceCalendarWriteResult::failed(EventKitCalendarWriter::saveFailedMessage()));
    auto farAway = berlinEvent();
    // iCalendar dates have four digits for the year, so the year 12026 cannot be expressed and no
    // file text can be made.
    farAway.end = QDateTime(QDate(12026, 1, 1), QTime(9, 0), QTimeZone::utc());
    EXPECT_EQ(test::runTask(writer.add(farAway)), DeviceCalendarWriteResult::failed(EventKitCalendarWriter::saveFailedMessage()));
    EXPECT_EQ(opened.size(), 2u);
    // The one file left is the first, which was handed over: the calendar program may read it
    // after the writer has answered, so it is not deleted.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

TEST(DeviceCalendarWriterTest, AStoreThatIsOnlyInstalledIsNotWrittenTo)
{
    StorelessBus installedOnly;
    ASSERT_TRUE(installedOnly.start(true));
    // Being able to start the store does not count as reaching it: on this bus both names can be
    // activated, yet neither is owned.
    EXPECT_FALSE(calendar_store::reachable(installedOnly.bus()));
    QTemporaryDir folder;
    std::vector<QString> opened;
    EventKitCalendarWriter writer([&](const QString& path) { opened.push_back(path); return true; }, folder.path(),
                                  installedOnly.bus());
    EXPECT_EQ(test::runTask(writer.add(berlinEvent())), DeviceCalendarWriteResult::handedOver());
    EXPECT_EQ(opened.size(), 1u);
}

namespace {

// For GLib objects the caller holds a reference to. The handle gives that reference back on every
// way out of a function, including the early returns below.
struct StoreObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using StoreObject = std::unique_ptr<T, StoreObjectUnref>;

// What the tests read back: an event of a calendar, with its times as the calendar's zones give them.
struct StoredEvent {
    std::string summary;
    std::string location;
    std::string description;
    int attendees = 0;
    std::string startZone;
    std::string endZone;
    qint64 start = 0;
    qint64 end = 0;
};

// An empty result means that the property names no zone, as for a time written in UTC.
std::string storeTimeZone(ICalProperty* property)
{
    StoreObject<ICalParameter> tzid(i_cal_property_get_first_parameter(property, I_CAL_TZID_PARAMETER));
    return tzid ? i_cal_parameter_get_tzid(tzid.get()) : "";
}

// A named zone is fetched from the calendar, so the result also depends on the store having kept
// the zone's rules. If it has not, the answer is -1, which cannot match the event's start or end.
// Without a name the zone stays null.
qint64 storeInstant(ECalClient* client, ICalProperty* property, bool start)
{
    const std::string zoneName = storeTimeZone(property);
    ICalTimezone* zone = nullptr;
    if (!zoneName.empty() && !e_cal_client_get_timezone_sync(client, zoneName.c_str(), &zone, nullptr, nullptr))
        return -1;
    StoreObject<ICalTime> time(start ? i_cal_property_get_dtstart(property) : i_cal_property_get_dtend(property));
    return i_cal_time_as_timet_with_zone(time.get(), zone);
}

StoredEvent storedEvent(ECalClient* client, ICalComponent* component)
{
    StoredEvent event;
    // The library returns null for a field that is absent, and a std::string must not be built
    // from null.
    const auto text = [](const char* value) { return std::string(value ? value : ""); };
    event.summary = text(i_cal_component_get_summary(component));
    event.location = text(i_cal_component_get_location(component));
    event.description = text(i_cal_component_get_description(component));
    event.attendees = i_cal_component_count_properties(component, I_CAL_ATTENDEE_PROPERTY);
    StoreObject<ICalProperty> start(i_cal_component_get_first_property(component, I_CAL_DTSTART_PROPERTY));
    StoreObject<ICalProperty> end(i_cal_component_get_first_property(component, I_CAL_DTEND_PROPERTY));
    // The fields read so far are returned, with both zones empty and both times zero, so a
    // comparison fails plainly instead of crashing.
    if (!start || !end)
        return event;
    event.startZone = storeTimeZone(start.get());
    event.endZone = storeTimeZone(end.get());
    event.start = storeInstant(client, start.get(), true);
    event.end = storeInstant(client, end.get(), false);
    return event;
}

// The private store of the tests' session bus, read and arranged through libecal itself.
class DeviceCalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips instead of failing where no store runs. A skip in SetUp also keeps the test body
        // from running, so the bodies can rely on the registry.
        if (!calendar_store::reachable(QDBusConnection::sessionBus()))
            GTEST_SKIP() << "no calendar store on the session bus (tests/support/with-calendar-store starts one)";
        registry.reset(e_source_registry_new_sync(nullptr, nullptr));
        ASSERT_TRUE(registry);
    }

    // Null when the registry has no source of that identifier. Callers check for it.
    StoreObject<ESource> source(const char* uid) const
    {
        return StoreObject<ESource>(e_source_registry_ref_source(registry.get(), uid));
    }

    // The setting belongs to the store and outlasts the test, so each test chooses its own default
    // first. A failed ASSERT leaves this helper but not the calling test.
    void makeDefault(const char* uid) const
    {
        const StoreObject<ESource> chosen = source(uid);
        ASSERT_TRUE(chosen) << uid;
        e_source_registry_set_default_calendar(registry.get(), chosen.get());
    }

    // A calendar of the store's own files, as the user would add one, switched off.
    std::string addSwitchedOffCalendar() const
    {
        StoreObject<ESource> added(e_source_new(nullptr, nullptr, nullptr));
        e_source_set_display_name(added.get(), "Switched off");
        e_source_set_parent(added.get(), "local-stub");
        // The backend's name makes this a calendar kept in local files, which needs no account or
        // server.
        e_source_backend_set_backend_name(
            static_cast<ESourceBackend*>(e_source_get_extension(added.get(), E_SOURCE_EXTENSION_CALENDAR)), "local");
        // Set before the commit, so the store gets the calendar as switched off from the start.
        e_source_set_enabled(added.get(), FALSE);
        EXPECT_TRUE(e_source_registry_commit_source_sync(registry.get(), added.get(), nullptr, nullptr));
        // The identifier belongs to the source. It is copied into the returned string before the
        // source is released.
        return e_source_get_uid(added.get());
    }

    // Every event of the calendar, read as the store keeps it.
    std::vector<StoredEvent> eventsOf(const char* uid) const
    {
        const StoreObject<ESource> calendar = source(uid);
        // A missing calendar, a failed connection and a failed query all give an empty list, the
        // same as a calendar without events.
        if (!calendar)
            return {};
        // The value -1 tells libecal not to wait for the calendar to be fully connected.
        StoreObject<EClient> client(e_cal_client_connect_sync(calendar.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                                                              static_cast<guint32>(-1), nullptr, nullptr));
        if (!client)
            return {};
        auto* events = reinterpret_cast<ECalClient*>(client.get());
        GSList* components = nullptr;
        // The query is an expression that is true for every event.
        if (!e_cal_client_get_object_list_sync(events, "#t", &components, nullptr, nullptr))
            return {};
        std::vector<StoredEvent> found;
        for (GSList* item = components; item; item = item->next)
            found.push_back(storedEvent(events, static_cast<ICalComponent*>(item->data)));
        // Frees the list together with its components. The events found are copies made of strings
        // and numbers, so nothing points into it afterwards.
        g_slist_free_full(components, g_object_unref);
        return found;
    }

    // Members are built in the order they are declared. The writer's initializer asks for the
    // folder's path, so the folder has to stand before it.
    QTemporaryDir folder;
    std::vector<QString> handed;
    // The writer must not hand anything to the calendar program while the store runs.
    EventKitCalendarWriter writer{[this](const QString& path) { handed.push_back(path); return true; }, folder.path()};
    StoreObject<ESourceRegistry> registry;
};

} // namespace

TEST_F(DeviceCalendarStoreTest, TheEventLandsInTheDefaultCalendarWithItsFieldsAndNobodyInvited)
{
    makeDefault("system-calendar");
    const DeviceCalendarEvent event = berlinEvent();
    // The store is shared by the tests and keeps what they write, so the check counts from here
    // and does not expect an empty calendar.
    const std::size_t before = eventsOf("system-calendar").size();

    EXPECT_EQ(test::runTask(writer.add(event)), DeviceCalendarWriteResult::saved());
    EXPECT_TRUE(handed.empty());

    const std::vector<StoredEvent> events = eventsOf("system-calendar");
    ASSERT_EQ(events.size(), before + 1);
    const auto stored = std::find_if(events.begin(), events.end(), [](const StoredEvent& e) { return e.summary == "Budget review"; });
    ASSERT_NE(stored, events.end());
    EXPECT_EQ(stored->location, "Room 4, 2nd floor; east");
    EXPECT_EQ(QString::fromStdString(stored->description), *event.notes);
    EXPECT_EQ(stored->attendees, 0);
    // The times keep the event's zone, whose rules the calendar now holds.
    EXPECT_EQ(stored->startZone, "Europe/Berlin");
    EXPECT_EQ(stored->endZone, "Europe/Berlin");
    EXPECT_EQ(stored->start, epochSeconds(event.start));
    EXPECT_EQ(stored->end, epochSeconds(event.end));
}

namespace {

// A process of the store stopped as a hung one is, until the test ends.
class PausedProcess {
public:
    // The process number is kept if the stop signal was sent and is zero otherwise, so a process
    // that was not stopped here is not resumed either. Zero is refused up front because kill would
    // take it as the caller's own process group.
    explicit PausedProcess(uint pid)
        : pid_(pid > 0 && ::kill(static_cast<pid_t>(pid), SIGSTOP) == 0 ? pid : 0)
    {
    }
    // Runs on a failed assertion too, so the store is not left stopped for the tests that follow.
    ~PausedProcess() { resume(); }
    // A copy would resume the process when it was destroyed, while the original still counted on
    // it being stopped.
    PausedProcess(const PausedProcess&) = delete;
    PausedProcess& operator=(const PausedProcess&) = delete;

    bool paused() const { return pid_ != 0; }

    void resume()
    {
        if (pid_)
            ::kill(static_cast<pid_t>(pid_), SIGCONT);
        // Makes a second call do nothing, so the destructor may follow an explicit resume.
        pid_ = 0;
    }

private:
    uint pid_;
};

} // namespace

TEST_F(DeviceCalendarStoreTest, AStoreThatDoesNotAnswerIsGivenUpAtTheDeadlineWithoutHoldingTheQuit)
{
    makeDefault("system-calendar");
    // The first write has the bus start the calendar factory, which the second finds stopped.
    ASSERT_EQ(test::runTask(writer.add(berlinEvent())), DeviceCalendarWriteResult::saved());
    // Asks the bus which process owns the calendar name. There is an owner because the write above
    // has just succeeded.
    PausedProcess factory(QDBusConnection::sessionBus().interface()->servicePid(storeCalendarName).value());
    ASSERT_TRUE(factory.paused());

    // The two-second deadline is well inside the thirty seconds the test waits, so the answer has
    // to come from the writer giving up and not from the test running out of time.
    EventKitCalendarWriter hurried([this](const QString& path) { handed.push_back(path); return true; }, folder.path(),
                                   QDBusConnection::sessionBus(), std::chrono::seconds(2));
    // The store would hold its calls for minutes; the answer comes while it is still stopped, and
    // the quit, which waits for the thread pool, has nothing of the write to wait for.
    EXPECT_EQ(test::runTask(hurried.add(berlinEvent()), std::chrono::seconds(30)),
              DeviceCalendarWriteResult::failed(EventKitCalendarWriter::saveFailedMessage()));
    // Checked while the factory is still stopped. A pool thread blocked in a call to the store
    // would be counted here.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);

    // The store that comes back takes the next event; the one given up on may land too.
    factory.resume();
    const std::size_t before = eventsOf("system-calendar").size();
    EXPECT_EQ(test::runTask(writer.add(berlinEvent())), DeviceCalendarWriteResult::saved());
    // The abandoned event may arrive before the first count, between the two, or not at all.
    // Starting from 5, for example, both 6 and 7 are right.
    EXPECT_GE(eventsOf("system-calendar").size(), before + 1);
    EXPECT_TRUE(handed.empty());
}

TEST_F(DeviceCalendarStoreTest, ADefaultCalendarThatCannotTakeTheEventIsRefusedOrNamed)
{
    const std::string switchedOff = addSwitchedOffCalendar();
    // Counted before the default is changed, to be compared once both refusals are over.
    const std::size_t personal = eventsOf("system-calendar").size();
    struct Case {
        // A string and not a literal, since the identifier of the calendar just added is known
        // only at run time.
        std::string uid;
        DeviceCalendarWriteResult result;
    };
    const Case cases[] = {
        // The store's birthdays calendar is read-only: the calendar's access is off.
        {"birthdays", DeviceCalendarWriteResult::denied()},
        {switchedOff, DeviceCalendarWriteResult::failed(EventKitCalendarWriter::noCalendarMessage())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        // The writer is not told which calendar to use. It finds the default through the store, so
        // this line selects the case.
        makeDefault(c.uid.c_str());
        EXPECT_EQ(test::runTask(writer.add(berlinEvent())), c.result);
        EXPECT_TRUE(eventsOf(c.uid.c_str()).empty());
    }
    // A refused event must not end up in another calendar instead.
    EXPECT_EQ(eventsOf("system-calendar").size(), personal);
    // A store that runs but refuses is an answer in itself: the writer does not fall back to
    // handing over a file.
    EXPECT_TRUE(handed.empty());
    // The case above compares the writer's result with this same function, so the sentence is
    // spelled out once here to fix its wording.
    EXPECT_EQ(EventKitCalendarWriter::noCalendarMessage(),
              QStringLiteral("There is no calendar to add this to. Set a default calendar in your calendar program."));
}
