#pragma once

#include "sandcell/RuntimePreparing.h"

#include <QtGlobal>
#include <stdexcept>

namespace sandcell {

// Fills a runtime folder: an image store ("store") with every image of both layouts, the init
// image and the kernel-python image unpacked into folders ("initfs", "rootfs"), and a copy of
// the kernel ("vmlinux"). Layers are unpacked without ever leaving their folder. Keeps no state;
// on failure what was written stays for the caller to remove.
class ContainerizationPreparer : public RuntimePreparing {
public:
    // A layout, image or layer this preparer refuses.
    class PrepareError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // What one image may unpack to.
    static constexpr quint64 baseCapacity = 4294967296;

    QCoro::Task<void> prepare(RuntimeManifest manifest, QString kernelPythonLayout, QString vminitLayout,
                              QString kernel, QString into, QString imageName, QString initImageName) override;
    // The platform images are unpacked for: "linux" and the host's architecture.
    static QString hostArchitecture();
};

} // namespace sandcell
