/*
 * Checks how the runtime's places and records are formed, without a server or a provisioner. The
 * layout tests derive paths from a root and list what lies under it; the record tests encode a
 * sample runtime, decode it again and compare the whole values. Malformed records are made by
 * editing the JSON of that same valid sample, so each refusal can be traced to a single change.
 */
#include <sandcell/PreparedRuntime.h>
#include <sandcell/RuntimeLayout.h>
#include <sandcell/RuntimeRecordError.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace sandcell;

namespace {

// One image has no unpacked size and the other has 40, so a round trip covers both the absent and
// the present form of the optional field.
RuntimeManifest sampleManifest()
{
    return {"1.2.0",
            1,
            QString(40, QLatin1Char('a')),
            "arm64",
            "15.0",
            {{"registry.example/kernel-python@sha256:aa", "sha256:aa", "sha256:bb", 100, std::nullopt},
             {"registry.example/vminit@sha256:cc", "sha256:cc", "sha256:dd", 10, 40}},
            {QUrl("https://downloads.example/vmlinux"), QString(64, QLatin1Char('e')), 5}};
}

// The 115 bytes are the manifest's sizes added up: 100 and 10 for the images, 5 for the kernel.
// The time ends in 123 milliseconds and the last value has a fraction, so an encoding that dropped
// either would not compare equal.
PreparedRuntime sampleRuntime()
{
    return {sampleManifest(), "/tmp/rt/versions/1.2.0", QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC),
            115, 900, 800, 12.5};
}

// Makes the parent folders first, since opening a file does not create them. A failed ASSERT
// leaves only this helper, and the calling test carries on.
void writeRecordFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RuntimeLayoutTest, PlacesAreBuiltFromTheRoot)
{
    const RuntimeLayout layout{"/tmp/rt"};
    EXPECT_EQ(layout.version("1.2.0"), "/tmp/rt/versions/1.2.0");
    // Kernels are filed by digest outside the versions, while a prepared version has a `vmlinux`
    // of its own inside its folder.
    EXPECT_EQ(layout.kernel(QString(64, 'd')), "/tmp/rt/kernels/" + QString(64, 'd') + "/vmlinux");
    EXPECT_EQ(layout.blobs(), "/tmp/rt/blobs");
    EXPECT_EQ(layout.staging(), "/tmp/rt/staging");
    EXPECT_TRUE(RuntimeLayout::standard().root.endsWith("/Keldra/Runtime"));

    const PreparedRuntime runtime = sampleRuntime();
    EXPECT_EQ(runtime.imageName(), "keldra.local/notebook/kernel-python:1.2.0");
    EXPECT_EQ(runtime.initImageName(), "keldra.local/notebook/vminit:1.2.0");
    EXPECT_EQ(runtime.kernel(), "/tmp/rt/versions/1.2.0/vmlinux");
    EXPECT_EQ(runtime.imageStore(), "/tmp/rt/versions/1.2.0/store");
}

TEST(RuntimeLayoutTest, InstalledVersionsAreTheNamesUnderVersions)
{
    QTemporaryDir root;
    const RuntimeLayout layout{root.path()};
    EXPECT_TRUE(layout.installedVersions().isEmpty()) << "no versions folder";
    QDir().mkpath(root.path() + "/versions/1.2.0");
    QDir().mkpath(root.path() + "/versions/.hidden");
    // Names that start with a dot are skipped, whether file or folder, but a plain file still
    // counts: a listed name is no proof of a usable version.
    writeRecordFile(root.path() + "/versions/.DS_Store", "");
    writeRecordFile(root.path() + "/versions/plain-file", "");
    QStringList versions = layout.installedVersions();
    // Sorted here so the test does not depend on the order of the listing.
    versions.sort();
    EXPECT_EQ(versions, QStringList({"1.2.0", "plain-file"}));
}

TEST(PreparedRuntimeTest, TheRecordReadsBackAsWritten)
{
    PreparedRuntime runtime = sampleRuntime();
    EXPECT_EQ(PreparedRuntime::decoded(runtime.encoded()), runtime);
    runtime.manifest.images.kernelPython.unpackedBytes = 1000;
    // The record stores the folder as an address, so a space has to survive being encoded and
    // decoded.
    runtime.folder = "/tmp/with space/1.2.0";
    EXPECT_EQ(PreparedRuntime::decoded(runtime.encoded()), runtime);
    EXPECT_EQ(RuntimeManifest::decoded(runtime.manifest.encoded()), runtime.manifest);
    EXPECT_FALSE(sampleManifest().encoded().contains("null")) << "an absent size is left out";
}

TEST(PreparedRuntimeTest, ReadingTakesTheFolderFromTheLayout)
{
    QTemporaryDir root;
    const RuntimeLayout layout{root.path()};
    // The sample's record names a folder under /tmp/rt but is written beneath another root; the
    // place it is read from has to win.
    writeRecordFile(layout.version("1.2.0") + "/prepared.json", sampleRuntime().encoded());
    const PreparedRuntime read = PreparedRuntime::read(layout, "1.2.0");
    EXPECT_EQ(read.folder, layout.version("1.2.0")) << "the root has moved since it was written";
    EXPECT_EQ(read.manifest.runtimeVersion, "1.2.0");
    EXPECT_EQ(read.manifest, sampleManifest());
    // A version that is not there raises the same error type as a malformed record, so callers can
    // handle both alike.
    EXPECT_THROW(PreparedRuntime::read(layout, "0.9"), RuntimeRecordError);
}

// Each record breaks one rule of the form; unknown keys and a null size are fine.
TEST(PreparedRuntimeTest, RecordsOfAnotherFormAreRefused)
{
    // Applies one edit to a fresh copy of the valid record. `toObject` returns a copy, so the
    // manifest has to be put back after the edit or the change would be lost.
    const auto edited = [](const std::function<void(QJsonObject&, QJsonObject&)>& edit) {
        QJsonObject record = QJsonDocument::fromJson(sampleRuntime().encoded()).object();
        QJsonObject manifest = record["manifest"].toObject();
        edit(record, manifest);
        record["manifest"] = manifest;
        return QJsonDocument(record).toJson();
    };
    const struct {
        const char* what;
        std::function<void(QJsonObject&, QJsonObject&)> edit;
    } refused[] = {
        {"no peakBytes", [](QJsonObject& r, QJsonObject&) { r.remove("peakBytes"); }},
        {"text for a count", [](QJsonObject& r, QJsonObject&) { r["downloadedBytes"] = "115"; }},
        {"fraction for an integer", [](QJsonObject&, QJsonObject& m) { m["bridgeProtocol"] = 1.5; }},
        {"no minimumMacOS", [](QJsonObject&, QJsonObject& m) { m.remove("minimumMacOS"); }},
        {"folder not an address", [](QJsonObject& r, QJsonObject&) { r["folder"] = "relative/path"; }},
        {"kernel url not an address",
         [](QJsonObject&, QJsonObject& m) {
             QJsonObject kernel = m["kernel"].toObject();
             // The bracket opens an IPv6 host that is never closed, which makes the URL invalid.
             kernel["url"] = "http://[broken";
             m["kernel"] = kernel;
         }},
    };
    for (const auto& item : refused) {
        SCOPED_TRACE(item.what);
        EXPECT_THROW(PreparedRuntime::decoded(edited(item.edit)), RuntimeRecordError);
    }
    // Valid JSON whose top level is not an object is refused with the same error as the cut-off
    // text below.
    EXPECT_THROW(PreparedRuntime::decoded("[1]"), RuntimeRecordError);
    EXPECT_THROW(PreparedRuntime::decoded("{\"manifest\": tru"), RuntimeRecordError);

    const PreparedRuntime lenient = PreparedRuntime::decoded(edited([](QJsonObject& r, QJsonObject& m) {
        r["unknown"] = 1;
        QJsonObject images = m["images"].toObject();
        QJsonObject python = images["kernelPython"].toObject();
        python["unpackedBytes"] = QJsonValue::Null;
        images["kernelPython"] = python;
        m["images"] = images;
    }));
    // The null size has to read as an absent one and the unknown key has to vanish, or the result
    // would differ from the sample.
    EXPECT_EQ(lenient, sampleRuntime());
}

} // namespace
