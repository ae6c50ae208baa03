/*
 * Keeps one runtime's images and container folders together under its image store folder. The
 * constructor refuses a runtime without a store index before the store is opened, and the
 * container methods then work on paths formed from the containers folder and a container id.
 */
#include "ContainerManager.h"

#include "sandcell/ContainerizationPreparer.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace sandcell {

namespace {

// Opening a store makes its folders: a runtime without one is refused first instead.
QString existingImageStore(const PreparedRuntime& runtime)
{
    if (!QFileInfo(runtime.imageStore() + QStringLiteral("/index.json")).isFile())
        throw ContainerizationPreparer::PrepareError("The runtime's image store is missing.");
    return runtime.imageStore();
}

} // namespace

ContainerManager::ContainerManager(const PreparedRuntime& runtime)
    : containers_(runtime.imageStore() + QStringLiteral("/containers/")), store_(existingImageStore(runtime))
{
}

void ContainerManager::requireImage(const QString& reference) const
{
    // The image found is dropped; the lookup matters only because it throws for an unknown
    // reference.
    store_.image(reference);
}

QString ContainerManager::containerFolder(const QString& containerId) const
{
    return containers_ + containerId;
}

void ContainerManager::createContainerFolder(const QString& containerId) const
{
    std::filesystem::create_directories(QFile::encodeName(containerFolder(containerId)).toStdString());
}

void ContainerManager::deleteContainer(const QString& containerId) const
{
    // The error_code overload reports failures without throwing, so a caller's cleanup goes on to
    // its next step.
    std::error_code ignored;
    std::filesystem::remove_all(QFile::encodeName(containerFolder(containerId)).toStdString(), ignored);
}

} // namespace sandcell
