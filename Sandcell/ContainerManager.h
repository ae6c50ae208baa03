#pragma once

#include "ImageStore.h"

#include "sandcell/PreparedRuntime.h"

#include <QString>

namespace sandcell {

// The containers of one runtime version: its image store, read once, and the container folders
// under "store/containers", one per running machine. The kernel host keeps one per version.
class ContainerManager {
public:
    // Throws ContainerizationPreparer::PrepareError when the runtime has no readable image store.
    explicit ContainerManager(const PreparedRuntime& runtime);

    // Throws ContainerizationPreparer::PrepareError when the image is not in the store; never
    // fetched from anywhere.
    void requireImage(const QString& reference) const;
    QString containerFolder(const QString& containerId) const;
    // Throws std::filesystem::filesystem_error.
    void createContainerFolder(const QString& containerId) const;
    // Removes the container's folder with everything in it; failures are ignored.
    void deleteContainer(const QString& containerId) const;

private:
    QString containers_;
    ImageStore store_;
};

} // namespace sandcell
