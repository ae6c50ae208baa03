#pragma once

#include "BenchTiming.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>

namespace keldra::bench {

// A file of random bytes, written a mebibyte at a time; false when it could not be written.
inline bool writeRandomFile(const QString& path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < bytes; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// The fastest of three runs, in seconds.
template <class Work>
double bestOfThree(Work work)
{
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = SteadyClock::now();
        work();
        best = std::min(best, secondsSince(start));
    }
    return best;
}

} // namespace keldra::bench
