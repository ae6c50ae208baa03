#pragma once

#include <sandcell/PreparedRuntime.h>
#include <sandcell/RuntimeLayout.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace sandcell::test {

inline bool writeTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A root file system for a runtime image that is published but never run: only its Python's name.
inline QString placeholderRoot(const QString& folder)
{
    QDir().mkpath(folder + QStringLiteral("/usr/bin"));
    writeTestFile(folder + QStringLiteral("/usr/bin/python3"), "#!/bin/sh\n");
    QFile::setPermissions(folder + QStringLiteral("/usr/bin/python3"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// A prepared runtime folder with its record, an image store holding its kernel image and a root.
inline PreparedRuntime installTestRuntime(const RuntimeLayout& layout, const QString& version)
{
    PreparedRuntime runtime;
    runtime.folder = layout.version(version);
    runtime.manifest.runtimeVersion = version;
    runtime.manifest.bridgeProtocol = 1;
    runtime.manifest.images.kernelPython.indexDigest = QStringLiteral("sha256:digest-") + version;
    runtime.manifest.kernel.url = QUrl(QStringLiteral("https://runtime.example/vmlinux"));
    runtime.preparedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    QDir().mkpath(runtime.folder + QStringLiteral("/store"));
    QDir().mkpath(runtime.baseRootfs());
    writeTestFile(runtime.imageStore() + QStringLiteral("/index.json"),
                  R"({"schemaVersion":2,"manifests":[{"annotations":{"org.opencontainers.image.ref.name":")"
                      + runtime.imageName().toUtf8() + R"("}}]})");
    writeTestFile(runtime.folder + QStringLiteral("/prepared.json"), runtime.encoded());
    return runtime;
}

} // namespace sandcell::test
