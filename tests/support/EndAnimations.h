#pragma once

#include <QAbstractAnimation>
#include <QObject>

namespace keldra::test {

// Runs every animation under the object to its end, and those that their ends start, without
// waiting for them.
inline void endAnimations(QObject& root)
{
    for (int round = 0; round < 8; ++round) {
        bool ran = false;
        for (QAbstractAnimation* animation : root.findChildren<QAbstractAnimation*>()) {
            if (animation->state() != QAbstractAnimation::Running)
                continue;
            animation->setCurrentTime(animation->totalDuration());
            ran = true;
        }
        if (!ran)
            return;
    }
}

} // namespace keldra::test
