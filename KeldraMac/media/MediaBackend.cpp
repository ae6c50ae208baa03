/*
 * Sets the backend variable at most once per process and leaves a value already present untouched.
 */
#include "media/MediaBackend.h"

#include <QByteArray>

namespace keldra {

void chooseGStreamerMediaBackend()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace keldra
