/*
 * Sets QT_MEDIA_BACKEND to gstreamer, once per process, unless the environment already has a
 * value.
 */
#include "platform/MediaBackend.h"

#include <QtGlobal>

namespace keldra {

void chooseGStreamerMediaBackend()
{
    static const bool chosen = [] {
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace keldra
