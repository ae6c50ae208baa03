/*
 * Opens four FFmpeg libraries at run time and fills a table of function pointers from them. load()
 * hands this work to openedOnce and may answer null. api() dereferences that answer unchecked, so
 * load() must have succeeded first.
 */
#include "platform/Ffmpeg.h"

#include "platform/OpenedLibrary.h"

#include <QString>

#include <dlfcn.h>

#include <array>

namespace keldra::ffmpeg {

namespace {

QByteArray soname(const char* library, int major)
{
    return QStringLiteral("lib%1.so.%2").arg(QLatin1String(library)).arg(major).toUtf8();
}

// The libraries stay open for the rest of the process, as linked ones would.
std::optional<Functions> opened()
{
    // The major versions come from the headers compiled against, since struct layouts hold only
    // within one major version.
    const std::array<QByteArray, 4> names{soname("avutil", LIBAVUTIL_VERSION_MAJOR),
                                          soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                                          soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                          soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    std::array<void*, 4> handles{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        handles[i] = dlopen(names[i].constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[i])
            return std::nullopt;
    }
    const auto find = [&handles](const char* name) -> void* {
        // The libraries are searched in turn, so the function list need not say which one holds a
        // name.
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
    Functions functions;
    bool complete = true;
// takeFunction stands left of && so that it runs for each name even after one was missing.
#define KELDRA_FFMPEG_RESOLVE(name) complete = takeFunction(functions.name, find(#name)) && complete;
    KELDRA_FFMPEG_FUNCTIONS(KELDRA_FFMPEG_RESOLVE)
#undef KELDRA_FFMPEG_RESOLVE
    if (!complete)
        return std::nullopt;
    return functions;
}

} // namespace

const Functions* load()
{
    return openedOnce<Functions, opened>();
}

const Functions& api()
{
    return *load();
}

} // namespace keldra::ffmpeg
