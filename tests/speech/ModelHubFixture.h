/*
 * Points the stored model hub settings at a test server and removes them again. The settings lie
 * in the shared Defaults, so they outlast the test that set them unless forgetModelHub() or a
 * similar cleanup runs.
 */
#pragma once

#include "core/Defaults.h"
#include "devserver/DevServer.h"
#include "devserver/ModelFileRoutes.h"
#include "speech/WhisperModel.h"

#include <map>

namespace keldra::test {

// Speech models come from the stand-in's hub, checked against the digests of its own files.
inline void useStandInModelHub(const devserver::DevServer& server)
{
    Defaults::shared().setString(QString::fromLatin1(WhisperModel::hubKey), QString::fromStdString(server.modelHubURL()));
    std::map<QString, QString> digests;
    // Digests are keyed by file name. The server must have a digest for each catalog model, as the
    // result is used unchecked.
    for (const WhisperModel& model : WhisperModel::catalog())
        digests[model.fileName()] = QString::fromStdString(*devserver::modelFileDigest(model.fileName().toStdString()));
    Defaults::shared().setStringMap(QString::fromLatin1(WhisperModel::hubDigestsKey), digests);
}

inline void forgetModelHub()
{
    Defaults::shared().remove(QString::fromLatin1(WhisperModel::hubKey));
    Defaults::shared().remove(QString::fromLatin1(WhisperModel::hubDigestsKey));
}

} // namespace keldra::test
