/*
 * Pins down how lenient_bool_column::boolValue turns an SQLite value into a bool. Each case binds
 * a value with a chosen storage class, writes it as the only row and reads it back by column name.
 * Texts, numbers and the null, blob and missing-column cases are tested separately because they
 * follow different rules.
 */
#include "storage/LenientBoolColumn.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace keldra;

namespace {

// One real database file with one row per stored value, read back column "v" by column name.
class LenientBoolColumnTest : public ::testing::Test {
protected:
    LenientBoolColumnTest() : db_((dir_.path() + QStringLiteral("/rows.sqlite")).toStdString(),
                                  SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        // No declared type, so SQLite keeps each value as bound. A TEXT column would turn integer
        // 2 into "2", which is expected to read as false although the integer reads as true.
        db_.exec("CREATE TABLE r (v)");
    }

    bool stored(const std::function<void(SQLite::Statement&)>& bind)
    {
        db_.exec("DELETE FROM r");
        SQLite::Statement insert(db_, "INSERT INTO r (v) VALUES (?)");
        bind(insert);
        insert.exec();
        SQLite::Statement select(db_, "SELECT v FROM r");
        EXPECT_TRUE(select.executeStep());
        return lenient_bool_column::boolValue(QStringLiteral("v"), select);
    }

    bool storedText(const char* text)
    {
        return stored([text](SQLite::Statement& s) { s.bind(1, text); });
    }

    // Declared before the database, which needs its path on construction and is closed before the
    // folder is removed.
    QTemporaryDir dir_;
    SQLite::Database db_;
};

} // namespace

TEST_F(LenientBoolColumnTest, TextsReadAsTrueOnlyForTheTrueWords)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"t", true}, {"true", true}, {"1", true}, {"y", true}, {"yes", true},
        {"YES", true}, {"True", true}, {"T", true}, {"Y", true},
        {"no", false}, {"0", false}, {"false", false}, {"", false}, {" yes", false}, {"true ", false},
        {"2", false}, {"on", false}, {"tru", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storedText(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(LenientBoolColumnTest, NumbersReadAsTrueUnlessZero)
{
    // Some values catch narrowing: 2^40 has 32 zero low bits, and 0.5 and 1e-300 truncate to
    // integer 0, yet all three must read as true.
    const struct {
        std::function<void(SQLite::Statement&)> bind;
        bool expected;
        const char* label;
    } cases[] = {
        {[](SQLite::Statement& s) { s.bind(1, 0); }, false, "integer 0"},
        {[](SQLite::Statement& s) { s.bind(1, 1); }, true, "integer 1"},
        {[](SQLite::Statement& s) { s.bind(1, 2); }, true, "integer 2"},
        {[](SQLite::Statement& s) { s.bind(1, -1); }, true, "integer -1"},
        {[](SQLite::Statement& s) { s.bind(1, static_cast<int64_t>(1) << 40); }, true, "integer 2^40"},
        {[](SQLite::Statement& s) { s.bind(1, 0.5); }, true, "real 0.5"},
        {[](SQLite::Statement& s) { s.bind(1, 0.0); }, false, "real 0.0"},
        {[](SQLite::Statement& s) { s.bind(1, -0.0); }, false, "real -0.0"},
        {[](SQLite::Statement& s) { s.bind(1, 1e-300); }, true, "real 1e-300"},
        {[](SQLite::Statement& s) { s.bind(1, INFINITY); }, true, "real infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stored(c.bind), c.expected) << c.label;
}

TEST_F(LenientBoolColumnTest, NullBlobAndMissingColumnReadAsFalse)
{
    EXPECT_FALSE(stored([](SQLite::Statement& s) { s.bind(1); }));
    // Passing a length binds a blob, so even the bytes of a true word read as false.
    EXPECT_FALSE(stored([](SQLite::Statement& s) { s.bind(1, "yes", 3); }));

    // Stores a true value, so the false for the missing name cannot come from the row's content.
    stored([](SQLite::Statement& s) { s.bind(1, 1); });
    SQLite::Statement select(db_, "SELECT v FROM r");
    ASSERT_TRUE(select.executeStep());
    EXPECT_FALSE(lenient_bool_column::boolValue(QStringLiteral("missing"), select));
    EXPECT_TRUE(lenient_bool_column::boolValue(QStringLiteral("v"), select));
}
