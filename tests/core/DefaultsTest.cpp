/*
 * Checks a key-value store kept in one JSON file: what is set through one object must be there for
 * the next one opened on the same path. The tests therefore write in an inner scope and read
 * through a fresh object, or put raw contents into the file to see how foreign or broken data is
 * read. The last two tests cover the temporary files that writes leave in the folder, and the
 * folder lock that tells a running write from a dead one.
 */
#include "core/Defaults.h"

#include "support/OutputCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

// Gives each test its own temporary folder, which goes away with the fixture.
class DefaultsTest : public testing::Test {
protected:
    // The two inner folders do not exist at first, so a test that starts with a setter also proves
    // that the store creates them.
    QString path() const { return dir_.path() + QStringLiteral("/nested/folder/defaults.json"); }

    void writeFile(const QByteArray& contents) const
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).absolutePath()));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    nlohmann::json fileContents() const
    {
        // Reads the file past Defaults, to show how values are stored and not just how they are
        // read back.
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return nlohmann::json::parse(file.readAll().toStdString());
    }

    QTemporaryDir dir_;
};

TEST_F(DefaultsTest, ValuesSurviveReopening)
{
    {
        Defaults defaults(path());
        defaults.setBool(QStringLiteral("keldra_update_alpha"), true);
        defaults.setBool(QStringLiteral("keldra_diagnostics_enabled"), false);
        defaults.setString(QStringLiteral("keldra_server_environment"), QStringLiteral("https://ä.example"));
        defaults.setString(QStringLiteral("removed"), QStringLiteral("x"));
        defaults.remove(QStringLiteral("removed"));
    }
    const Defaults reopened(path());
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("keldra_update_alpha")));
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("keldra_diagnostics_enabled")));
    EXPECT_EQ(reopened.string(QStringLiteral("keldra_server_environment")), QStringLiteral("https://ä.example"));
    EXPECT_EQ(reopened.string(QStringLiteral("removed")), std::nullopt);
    // An absent flag reads as false, so boolValue() cannot tell "never set" from "set to false".
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("never_set")));
}

TEST_F(DefaultsTest, ValuesOfAnotherKindReadAsAbsent)
{
    Defaults defaults(path());
    defaults.setBool(QStringLiteral("flag"), true);
    // The word "true" as text is not converted to a flag, nor the flag to text.
    defaults.setString(QStringLiteral("text"), QStringLiteral("true"));
    EXPECT_EQ(defaults.string(QStringLiteral("flag")), std::nullopt);
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("text")));
}

TEST_F(DefaultsTest, BytesSurviveReopeningAndOtherValuesAreNotBytes)
{
    // The length is given because the bytes hold a zero: nine characters of JSON, the zero and
    // 0xff make 11. Without it the array would end after nine. The last byte is not valid UTF-8,
    // so it could not be kept as plain JSON text.
    const QByteArray bytes("[{\"a\":1}]\0\xff", 11);
    {
        Defaults defaults(path());
        defaults.setData(QStringLiteral("emails.recentlyOpened.v1"), bytes);
        // Text in the shape of base64 is still text, and data() must not take it for bytes.
        defaults.setString(QStringLiteral("text"), QStringLiteral("W10="));
    }
    const Defaults reopened(path());
    EXPECT_EQ(reopened.data(QStringLiteral("emails.recentlyOpened.v1")), bytes);
    EXPECT_EQ(reopened.data(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(reopened.data(QStringLiteral("missing")), std::nullopt);

    // Bytes are kept as an object with a "base64" member. Asterisks are outside that alphabet, and
    // the value then reads as absent, not as empty or partly decoded bytes.
    writeFile(R"({"broken":{"base64":"**"}})");
    EXPECT_EQ(Defaults(path()).data(QStringLiteral("broken")), std::nullopt);
}

TEST_F(DefaultsTest, TextMapsSurviveReopeningAndUpdateInPlace)
{
    const std::map<QString, QString> sessions{{"s1", "nb-1"}, {"s2", "nb-2"}};
    {
        Defaults defaults(path());
        defaults.setStringMap(QStringLiteral("keldra_notebook_open_sessions"), sessions);
        // The callback changes the stored map and the result is saved: s1 goes and s2 stays. For a
        // key without a map, as "fresh" below, it starts from an empty one.
        defaults.updateStringMap(QStringLiteral("keldra_notebook_open_sessions"),
                                 [](std::map<QString, QString>& map) { map.erase(QStringLiteral("s1")); });
        defaults.updateStringMap(QStringLiteral("fresh"), [](std::map<QString, QString>& map) { map["a"] = "b"; });
    }
    const Defaults reopened(path());
    EXPECT_EQ(reopened.stringMap(QStringLiteral("keldra_notebook_open_sessions")),
              (std::map<QString, QString>{{"s2", "nb-2"}}));
    EXPECT_EQ(reopened.stringMap(QStringLiteral("fresh")), (std::map<QString, QString>{{"a", "b"}}));

    // One value that is not text makes the whole map absent: "mixed" does not read as just its "a"
    // entry.
    writeFile(R"({"mixed":{"a":"b","c":1},"list":["a"],"text":"a"})");
    Defaults other(path());
    for (const char* key : {"mixed", "list", "text", "missing"})
        EXPECT_EQ(other.stringMap(QString::fromLatin1(key)), std::nullopt) << key;
    // A map that cannot be read is handed over empty, so the update replaces it, and the old "a"
    // entry is gone afterwards.
    other.updateStringMap(QStringLiteral("mixed"), [](std::map<QString, QString>& map) {
        EXPECT_TRUE(map.empty());
        map["x"] = "y";
    });
    EXPECT_EQ(other.stringMap(QStringLiteral("mixed")), (std::map<QString, QString>{{"x", "y"}}));
}

TEST_F(DefaultsTest, NumbersSurviveReopeningAndNonFiniteOnesAreRefused)
{
    // A whole number in the file still reads as a double, while digits in quotes do not. Both
    // entries must also outlast the write of "width" below.
    writeFile(R"({"whole": 300, "text": "360"})");
    {
        Defaults defaults(path());
        defaults.setDouble(QStringLiteral("width"), 412.5);
        // Started after the valid write, so the two expected lines belong to the NaN and the
        // infinity. JSON has no form for either; both are refused and 412.5 stays.
        test::OutputCapture output;
        defaults.setDouble(QStringLiteral("width"), std::nan(""));
        defaults.setDouble(QStringLiteral("width"), HUGE_VAL);
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Defaults] ")).size(), 2);
    }
    const Defaults reopened(path());
    EXPECT_EQ(reopened.optionalDouble(QStringLiteral("width")), 412.5);
    EXPECT_EQ(reopened.optionalDouble(QStringLiteral("whole")), 300.0);
    EXPECT_EQ(reopened.optionalDouble(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(reopened.optionalDouble(QStringLiteral("never_set")), std::nullopt);
}

TEST_F(DefaultsTest, KeysWithSeparatorsStayFlat)
{
    const QString keys[] = {QStringLiteral("recentlyOpened.objects"), QStringLiteral("threads/filter"),
                            QStringLiteral("column|width"), QStringLiteral("a/b.c|d")};
    {
        Defaults defaults(path());
        for (const QString& key : keys)
            defaults.setString(key, key + QStringLiteral(" value"));
    }
    const nlohmann::json stored = fileContents();
    ASSERT_TRUE(stored.is_object());
    // As many top-level entries as keys, so nothing else is stored beside them.
    EXPECT_EQ(stored.size(), std::size(keys));
    const Defaults reopened(path());
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // The full key must be found at the top level; a key split at its separator would be
        // stored under its first part only.
        EXPECT_TRUE(stored.contains(key.toStdString()));
        EXPECT_EQ(reopened.string(key), key + QStringLiteral(" value"));
    }
}

TEST_F(DefaultsTest, UnreadableFileIsIgnoredAndReplacedOnNextChange)
{
    // Three ways to be unusable: broken JSON, valid JSON that is not an object, and bytes that are
    // not UTF-8.
    for (const QByteArray& contents : {QByteArray("{ not json"), QByteArray("[1, 2]"), QByteArray("\xff\xfe")}) {
        SCOPED_TRACE(contents.toStdString());
        writeFile(contents);
        // Must exist before the store is opened, since the one message comes while the constructor
        // reads the file.
        test::OutputCapture output;
        Defaults defaults(path());
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Defaults] ")).size(), 1);
        EXPECT_EQ(defaults.string(QStringLiteral("after")), std::nullopt);

        // The broken contents do not block later writes, and a second store on the path sees the
        // new value at once.
        defaults.setString(QStringLiteral("after"), QStringLiteral("ok"));
        EXPECT_EQ(Defaults(path()).string(QStringLiteral("after")), QStringLiteral("ok"));
    }
}

// A write killed before its rename leaves its temporary file beside the file; the next start
// removes those of the file, and nothing else in the folder.
TEST_F(DefaultsTest, LeftoversOfInterruptedWritesAreRemoved)
{
    Defaults defaults(path());
    // The first write creates the folder, without which the files below could not be opened.
    defaults.setString(QStringLiteral("key"), QStringLiteral("value"));
    const QDir folder = QFileInfo(path()).absoluteDir();
    // A leftover is the file's own name, a dot and six letters or digits. The others each miss
    // that in one way: three, seven or five characters after the dot, or another file's name.
    const QStringList leftovers{QStringLiteral("defaults.json.Ab12Cd"), QStringLiteral("defaults.json.zzzzzz")};
    const QStringList others{QStringLiteral("defaults.json.bak"), QStringLiteral("defaults.json.Ab12Cd7"),
                             QStringLiteral("other.json.Ab12Cd"), QStringLiteral("defaults.json.Ab12C")};
    for (const QString& name : leftovers + others) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    defaults.removeInterruptedWrites();
    for (const QString& name : leftovers)
        EXPECT_FALSE(folder.exists(name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(folder.exists(name)) << name.toStdString();
    EXPECT_EQ(Defaults(path()).string(QStringLiteral("key")), QStringLiteral("value"));
}

// While a write runs (here: another process's, holding the folder's lock as every write does), its
// temporary file is not a leftover; the clean-up leaves the folder alone, and a write still goes
// through beside it.
TEST_F(DefaultsTest, TheTemporaryFileOfARunningWriteStays)
{
    Defaults defaults(path());
    defaults.setString(QStringLiteral("key"), QStringLiteral("value"));
    const QDir folder = QFileInfo(path()).absoluteDir();
    // The name has the form of a leftover, so nothing but the lock can keep it.
    QFile running(folder.filePath(QStringLiteral("defaults.json.Ab12Cd")));
    ASSERT_TRUE(running.open(QIODevice::WriteOnly));

    // flock() belongs to the open file, not to the process, so a separate open of the folder
    // conflicts with the store's own locks as another process's would.
    const int writer = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // Shared locks go together, so the write below can run beside this one, but an exclusive lock
    // cannot be had. The clean-up must then give up at once: waiting would hang the test, as the
    // same thread releases the lock later.
    ASSERT_EQ(::flock(writer, LOCK_SH), 0);
    defaults.removeInterruptedWrites();
    EXPECT_TRUE(folder.exists(running.fileName().section(u'/', -1)));
    defaults.setString(QStringLiteral("key"), QStringLiteral("newer"));
    ::close(writer);

    // Closing the only descriptor has released the lock, so the same call now removes the file.
    defaults.removeInterruptedWrites();
    EXPECT_FALSE(QFileInfo::exists(running.fileName())) << "once no write runs, it is a leftover";
    EXPECT_EQ(Defaults(path()).string(QStringLiteral("key")), QStringLiteral("newer"));
}

} // namespace
} // namespace keldra
