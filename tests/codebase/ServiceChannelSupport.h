/*
 * Gathers what a ServiceChunkStream delivers into one byte array by running a nested event loop
 * until the stream reports its end or the time limit passes.
 */
#pragma once

#include "codebase/ServiceChunkStream.h"

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace keldra::test {

// Everything a stream carries until it ends, read as its consumer would. Fails after the limit.
inline QByteArray drainStream(ServiceChunkStream& stream, int* chunkCount = nullptr, int limitMs = 20000)
{
    QObject context;
    QEventLoop loop;
    QByteArray all;
    bool ended = false;
    int chunks = 0;
    stream.setReadyHandler(&context, [&] {
        auto taken = stream.take();
        for (const QByteArray& chunk : taken.chunks)
            all += chunk;
        chunks += int(taken.chunks.size());
        if (taken.ended) {
            ended = true;
            loop.quit();
        }
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    // If the end was already taken, its quit() found no running loop, and exec() would then wait
    // out the whole limit.
    if (!ended)
        loop.exec();
    // The handler refers to locals of this function, so it must be gone before they are.
    stream.setReadyHandler(nullptr, {});
    EXPECT_TRUE(ended) << "the stream did not end";
    if (chunkCount)
        *chunkCount = chunks;
    return all;
}

} // namespace keldra::test
