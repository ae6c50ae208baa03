#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

namespace sandcell {

// An image store in the form of an OCI image layout: the images of every layout loaded into it,
// found again by the names their layouts gave them. Throws ContainerizationPreparer::PrepareError.
class ImageStore {
public:
    // Opens the store at the folder, making it when it is not there.
    explicit ImageStore(QString folder);

    // Takes in every image of an OCI image layout folder; blobs are hard-linked where they can be.
    void load(const QString& layoutFolder);
    // The descriptor of the image stored under that name; never fetched from anywhere.
    nlohmann::json image(const QString& reference) const;
    // The layer blobs of an image for linux and that architecture, lowest first.
    QStringList layers(const nlohmann::json& image, const QString& architecture) const;

    // A blob's path inside a layout folder; refuses anything but a sha256 digest.
    static QString blobPath(const QString& layoutFolder, const nlohmann::json& descriptor);

private:
    QString folder_;
    nlohmann::json index_;

    void takeBlobs(const QString& layoutFolder, const nlohmann::json& descriptor, bool required, int depth);
    nlohmann::json document(const nlohmann::json& descriptor) const;
};

} // namespace sandcell
