/*
 * Fills a new runtime folder from two image layouts and a kernel file. Both layouts are loaded
 * into one store under the folder, the init image is unpacked to initfs and the Python image to
 * rootfs, and the kernel is copied in beside them. All of this runs on a pool thread; a failure is
 * carried back as an exception_ptr and rethrown to the awaiting caller.
 */
#include "sandcell/ContainerizationPreparer.h"

#include "ImageStore.h"
#include "LayerUnpacker.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include <sys/stat.h>

namespace sandcell {

namespace {

// The arguments of prepare as one value, which is copied over to the pool thread.
struct PreparerPaths {
    QString kernelPythonLayout;
    QString vminitLayout;
    QString kernel;
    QString into;
    QString imageName;
    QString initImageName;
};

// A new folder holding the image's layers applied in order.
void unpackPreparedImage(const ImageStore& store, const nlohmann::json& image, const QString& folder)
{
    // Picks the layers for this machine's architecture, since an image can hold variants for
    // several.
    const QStringList layers = store.layers(image, ContainerizationPreparer::hostArchitecture());
    // mkdir fails when the folder exists, so layers are never unpacked over older content. It
    // makes no parents either: those exist because opening the store made its folders.
    if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0)
        throw ContainerizationPreparer::PrepareError("The folder " + folder.toStdString()
                                                     + " cannot be made: " + std::strerror(errno) + ".");
    LayerUnpacker unpacker(folder, ContainerizationPreparer::baseCapacity);
    // Order matters: a later layer can replace or remove what an earlier one put there.
    for (const QString& layer : layers)
        unpacker.apply(layer);
}

void prepareRuntimeNow(const PreparerPaths& paths)
{
    ImageStore store(paths.into + QStringLiteral("/store"));
    store.load(paths.kernelPythonLayout);
    store.load(paths.vminitLayout);
    unpackPreparedImage(store, store.image(paths.initImageName), paths.into + QStringLiteral("/initfs"));
    const nlohmann::json image = store.image(paths.imageName);
    unpackPreparedImage(store, image, paths.into + QStringLiteral("/rootfs"));
    // Never over an existing kernel: a folder is prepared once.
    std::filesystem::copy_file(QFile::encodeName(paths.kernel).toStdString(),
                               QFile::encodeName(paths.into + QStringLiteral("/vmlinux")).toStdString(),
                               std::filesystem::copy_options::none);
}

std::exception_ptr prepareRuntimeCaught(const PreparerPaths& paths)
{
    try {
        prepareRuntimeNow(paths);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

QCoro::Task<void> ContainerizationPreparer::prepare(RuntimeManifest, QString kernelPythonLayout, QString vminitLayout,
                                                    QString kernel, QString into, QString imageName,
                                                    QString initImageName)
{
    const PreparerPaths paths{kernelPythonLayout, vminitLayout, kernel, into, imageName, initImageName};
    const std::exception_ptr failure = co_await QtConcurrent::run(prepareRuntimeCaught, paths);
    if (failure)
        std::rethrow_exception(failure);
}

// Image indexes name some architectures differently from Qt: "x86_64" becomes "amd64" and "i386"
// becomes "386", while "arm64" is the same in both and passes through.
QString ContainerizationPreparer::hostArchitecture()
{
    const QString architecture = QSysInfo::currentCpuArchitecture();
    if (architecture == QLatin1String("x86_64"))
        return QStringLiteral("amd64");
    if (architecture == QLatin1String("i386"))
        return QStringLiteral("386");
    return architecture;
}

} // namespace sandcell
