#pragma once

#include "ui/MotionPreference.h"

namespace keldra::test {

// Holds the motion setting for a test, whatever the desktop says, and follows the desktop again
// when the test ends, however it ends. Header-only: the support library sits below the shared views.
class MotionOverride {
public:
    explicit MotionOverride(bool reduceMotion) { set(reduceMotion); }
    ~MotionOverride() { MotionPreference::shared().setOverride(std::nullopt); }
    MotionOverride(const MotionOverride&) = delete;
    MotionOverride& operator=(const MotionOverride&) = delete;

    void set(bool reduceMotion) { MotionPreference::shared().setOverride(reduceMotion); }
};

} // namespace keldra::test
