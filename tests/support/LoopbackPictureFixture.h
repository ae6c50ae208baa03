#pragma once

#include "auth/AccountPicture.h"
#include "ui/Appearance.h"

#include <gtest/gtest.h>

namespace keldra::test {

// Account pictures may load from the loopback picture server, drawn in the light appearance.
class LoopbackPictureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        AccountPicture::allowLoopbackHTTPForTesting(true);
        Appearance::shared().setOverride(false);
    }
    void TearDown() override
    {
        AccountPicture::allowLoopbackHTTPForTesting(false);
        Appearance::shared().setOverride(std::nullopt);
    }
};

} // namespace keldra::test
