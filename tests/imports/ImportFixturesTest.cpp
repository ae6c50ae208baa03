#include "core/Timestamp.h"
#include "imports/ImportIntakeError.h"
#include "imports/ImportStager.h"
#include "support/RunTask.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(KELDRA_IMPORT_FIXTURES "/") + QLatin1String(name);
}

// What the container of each committed recording tells: a recorder's M4A its length and date, a
// bare MP3 only its length, a cut-off file nothing.
TEST(ImportFixturesTest, RecordingsTellTheirLengthAndDate)
{
    struct Case {
        const char* file;
        std::optional<double> seconds;
        std::optional<QString> recorded;
    };
    const Case cases[] = {
        {"meeting.m4a", 2.86, QStringLiteral("2025-03-04T09:15:00Z")},
        {"untagged.mp3", 2.95, std::nullopt},
        {"truncated.m4a", std::nullopt, std::nullopt},
        {"missing.m4a", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<double> seconds = runTask(importAudioDuration(fixture(c.file)));
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) {
            EXPECT_NEAR(*seconds, *c.seconds, 0.05);
        }
        const std::optional<Timestamp> recorded = runTask(importRecordingDate(fixture(c.file)));
        EXPECT_EQ(recorded ? std::optional(timestamp::formatInternetDateTime(*recorded)) : std::nullopt, c.recorded);
    }
}

// Subtitles with a byte-order mark, lone CR line ends, cue settings and a line that only looks like
// a cue timing; a file without timings; text that is not UTF-8.
TEST(ImportFixturesTest, TextFilesStageAsTheirLinesOrTheirRefusal)
{
    QTemporaryDir root;
    const ImportStager stager(root.path());
    const auto stage = [&](const char* name) {
        return runTask(stager.stage(fixture(name), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    };

    const StagedImportFile vtt = stage("speakers.vtt");
    ASSERT_EQ(vtt.preview.subtitleLines.size(), 2u);
    EXPECT_EQ(vtt.preview.subtitleLines[0], (ImportLine{1.0, 4.5, QStringLiteral("Alex"), QStringLiteral("We ship on Friday.")}));
    EXPECT_EQ(vtt.preview.subtitleLines[1].speaker, QStringLiteral("Sam"));
    EXPECT_EQ(vtt.preview.subtitleLines[1].end, 7.25);
    EXPECT_FALSE(vtt.preview.text.startsWith(QChar(0xFEFF)));

    const StagedImportFile srt = stage("standup.srt");
    ASSERT_EQ(srt.preview.subtitleLines.size(), 2u);
    EXPECT_EQ(srt.preview.subtitleLines[1], (ImportLine{3.5, 6.0, std::nullopt, QStringLiteral("Today, the server routes.")}));

    const StagedImportFile untimed = stage("untimed.vtt");
    EXPECT_TRUE(untimed.preview.subtitleLines.empty());

    try {
        stage("latin1.txt");
        FAIL() << "text that is not UTF-8 is refused";
    } catch (const ImportIntakeError& error) {
        EXPECT_EQ(error.kind(), ImportIntakeError::Kind::notUTF8);
    }
}

// The office suite's PDF and DOCX stage whole as documents to import as notes: neither is read as
// text (a DOCX is a zip archive, which the text preview would refuse as not UTF-8).
TEST(ImportFixturesTest, DocumentsStageWholeAsNotes)
{
    QTemporaryDir root;
    const ImportStager stager(root.path());
    for (const char* name : {"plan.pdf", "plan.docx"}) {
        SCOPED_TRACE(name);
        QFile original(fixture(name));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        const StagedImportFile staged = runTask(stager.stage(fixture(name), QUuid::createUuid().toString(QUuid::WithoutBraces)));
        EXPECT_EQ(staged.preview.kind, ImportPreview::Kind::document);
        EXPECT_EQ(staged.kinds, std::vector{ImportKind::notes});
        EXPECT_EQ(staged.byteCount, bytes.size());
        EXPECT_EQ(staged.sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        QFile copy(staged.stagedPath);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);
    }
}

} // namespace
