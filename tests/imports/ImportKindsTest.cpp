/*
 * Checks the rules keyed on a file's extension: which import kinds it allows, its size limit, the
 * open dialog patterns and the type label. The first two tests run through tables, where an empty
 * kind list means the extension can't be imported and resolves to no kind at all.
 */
#include "imports/ImportKinds.h"

#include <gtest/gtest.h>

using namespace keldra;
namespace kinds = keldra::import_kinds;

namespace {

using Kinds = std::vector<ImportKind>;

TEST(ImportKindsTest, ExtensionsGiveKindsAndLimits)
{
    struct Case {
        const char* extension;
        Kinds kinds;
        qint64 limit;
    };
    // Audio gets 50 * 1024 * 1024 bytes and pdf or docx 25 * 1024 * 1024, while text formats get a
    // decimal million. Extensions with no kinds also report a million, so a limit alone doesn't
    // mean a file is accepted. The three spellings of mp3 show that case is ignored.
    const std::vector<Case> cases{
        {"mp3", {ImportKind::audio}, 52'428'800},
        {"MP3", {ImportKind::audio}, 52'428'800},
        {"Mp3", {ImportKind::audio}, 52'428'800},
        {"caf", {ImportKind::audio}, 52'428'800},
        {"txt", {ImportKind::notes, ImportKind::transcript}, 1'000'000},
        {"pdf", {ImportKind::notes}, 26'214'400},
        {"DOCX", {ImportKind::notes}, 26'214'400},
        {"md", {ImportKind::notes}, 1'000'000},
        {"vtt", {ImportKind::transcript}, 1'000'000},
        {"srt", {ImportKind::transcript}, 1'000'000},
        {"mov", {}, 1'000'000},
        {"doc", {}, 1'000'000},
        {"", {}, 1'000'000},
    };
    for (const auto& c : cases) {
        const QString ext = QString::fromLatin1(c.extension);
        // Vector equality includes order, so txt must list notes before transcript, in line with
        // notes being its default below.
        EXPECT_EQ(kinds::kinds(ext), c.kinds) << c.extension;
        EXPECT_EQ(kinds::maxBytes(ext), c.limit) << c.extension;
    }
}

TEST(ImportKindsTest, RequestedKindHoldsOnlyWhereAllowed)
{
    // A request is a preference, not an override: txt honours transcript, but mp3 asked for as
    // notes still becomes audio, and mov stays without a kind whatever is asked.
    const std::vector<std::tuple<const char*, std::optional<ImportKind>, std::optional<ImportKind>>> cases{
        {"txt", std::nullopt, ImportKind::notes},
        {"txt", ImportKind::transcript, ImportKind::transcript},
        {"mp3", ImportKind::notes, ImportKind::audio},
        {"pdf", ImportKind::transcript, ImportKind::notes},
        {"mov", ImportKind::audio, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& [ext, requested, expected] : cases)
        EXPECT_EQ(kinds::resolvedKind(QString::fromLatin1(ext), requested), expected) << ext;
}

TEST(ImportKindsTest, OpenDialogGlobsAndTypeLabels)
{
    const QStringList notes = kinds::nameGlobs(ImportKind::notes);
    // The comparison is order sensitive; markdown sorts before md because a comes before d.
    EXPECT_EQ(notes, (QStringList{QStringLiteral("*.markdown"), QStringLiteral("*.md"), QStringLiteral("*.txt")}));
    const QStringList any = kinds::nameGlobs(std::nullopt);
    // Passing no kind asks for the patterns of all kinds, so this total has to change when an
    // extension is added or removed.
    EXPECT_EQ(any.size(), 17);
    EXPECT_TRUE(any.contains(QStringLiteral("*.caf")));
    EXPECT_TRUE(any.contains(QStringLiteral("*.pdf")));
    EXPECT_TRUE(std::is_sorted(any.begin(), any.end()));
    EXPECT_EQ(kinds::nameGlobs(kinds::documentExtensions()), (QStringList{QStringLiteral("*.docx"), QStringLiteral("*.pdf")}));

    EXPECT_EQ(kinds::fileTypeLabel(QStringLiteral("take.m4a")), QStringLiteral("M4A"));
    EXPECT_EQ(kinds::fileTypeLabel(QStringLiteral("report.final.pdf")), QStringLiteral("PDF"));
    // Equality treats null and empty QStrings alike, so either passes for a name without a suffix.
    EXPECT_EQ(kinds::fileTypeLabel(QStringLiteral("README")), QString());
}

} // namespace
