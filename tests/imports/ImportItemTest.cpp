/*
 * Pins the value rules of an import item: what a freshly chosen file starts with, what makes two
 * items unequal, and how its stage, kind and staged preview decide whether it is local only or may
 * upload. The upload checks start from previewOf, which builds an item in the preview stage, and
 * then vary one condition to see the answer change.
 */
#include "imports/ImportItem.h"
#include "imports/ImportStager.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

using Stage = ImportItem::Stage;

// Stage, kind and staged file are set together because canUpload is checked against their
// combination. The preview is taken by value, so a caller's named preview stays intact.
ImportItem previewOf(ImportKind kind, ImportPreview preview)
{
    ImportItem item = ImportItem::chosen(QStringLiteral("call.vtt"));
    item.stage = Stage::of(Stage::Kind::preview);
    item.kind = kind;
    item.staged = StagedImportFile{QStringLiteral("call.vtt"), QStringLiteral("/s"), 1, {}, {kind}, std::move(preview)};
    return item;
}

TEST(ImportItemTest, ChosenFileStartsStagingUnderAFreshId)
{
    const ImportItem item = ImportItem::chosen(QStringLiteral("Weekly sync.m4a"));
    EXPECT_TRUE(isImportId(item.id));
    EXPECT_EQ(item.sourceName, QStringLiteral("Weekly sync.m4a"));
    EXPECT_EQ(item.title, QStringLiteral("Weekly sync"));
    EXPECT_EQ(item.stage, Stage::of(Stage::Kind::staging));
    EXPECT_FALSE(item.staged || item.kind || item.workspaceId || item.audioDuration || item.refusal || item.draft);
    // Only the last suffix is dropped, so q3.final.pdf keeps its inner dot.
    EXPECT_EQ(ImportItem::chosen(QStringLiteral("q3.final.pdf")).title, QStringLiteral("q3.final"));
    // Choosing the same name twice must still give two separate items.
    EXPECT_NE(ImportItem::chosen(QStringLiteral("a.txt")).id, ImportItem::chosen(QStringLiteral("a.txt")).id);
}

TEST(ImportItemTest, EqualityCoversStageMessagesAndDraftProgress)
{
    ImportItem item = ImportItem::chosen(QStringLiteral("a.txt"));
    // Copying keeps the id equal. Two chosen() calls would already differ by id, and the
    // inequality checks would prove nothing about stages.
    ImportItem other = item;
    item.stage = Stage::failed(QStringLiteral("a.txt is empty."));
    other.stage = Stage::failed(QStringLiteral("a.txt couldn't be read."));
    EXPECT_NE(item, other);
    other.stage = item.stage;
    EXPECT_EQ(item, other);

    ImportDraft draft;
    draft.id = item.id;
    draft.progressPct = 10;
    item.stage = other.stage = Stage::of(Stage::Kind::server);
    item.draft = other.draft = draft;
    // Everything else matches here, so 10 against 11 percent alone must make the items unequal.
    other.draft->progressPct = 11;
    EXPECT_NE(item, other);
}

TEST(ImportItemTest, StagesSayWhatOutlivesTheSheetAndWhatMayUpload)
{
    ImportItem item = ImportItem::chosen(QStringLiteral("a.txt"));
    // A failed item still counts as local only; the answer turns false from uploading onwards.
    const std::vector<std::pair<Stage, bool>> localOnly{{Stage::failed(QStringLiteral("x")), true},
        {Stage::of(Stage::Kind::staging), true}, {Stage::of(Stage::Kind::preview), true},
        {Stage::of(Stage::Kind::uploading), false}, {Stage::of(Stage::Kind::server), false}};
    for (const auto& [stage, expected] : localOnly) {
        item.stage = stage;
        EXPECT_EQ(item.isLocalOnly(), expected) << int(stage.kind);
    }

    ImportPreview timed{ImportPreview::Kind::text};
    // One subtitle line is enough for a transcript to upload. Without any, the same text preview
    // is refused as a transcript but accepted as notes.
    timed.subtitleLines = {ImportLine{0, 1, std::nullopt, QStringLiteral("Hi")}};
    EXPECT_TRUE(previewOf(ImportKind::transcript, timed).canUpload());
    EXPECT_FALSE(previewOf(ImportKind::transcript, ImportPreview{ImportPreview::Kind::text}).canUpload());
    EXPECT_TRUE(previewOf(ImportKind::notes, ImportPreview{ImportPreview::Kind::text}).canUpload());
    ImportItem noKind = previewOf(ImportKind::notes, ImportPreview{ImportPreview::Kind::text});
    // The staged preview stays in place, so the missing kind alone must block the upload.
    noKind.kind.reset();
    EXPECT_FALSE(noKind.canUpload());
    ImportItem uploading = previewOf(ImportKind::audio, ImportPreview{ImportPreview::Kind::audio});
    uploading.stage = Stage::of(Stage::Kind::uploading);
    EXPECT_FALSE(uploading.canUpload());
}

} // namespace
