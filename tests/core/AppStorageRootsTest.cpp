/*
 * Checks that both storage roots join a home folder and the identifier, and end in one slash.
 */
#include "core/AppStorageRoots.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(AppStorageRootsTest, RootsAreOneIdentifierFolderBelowTheDataAndCacheHomes)
{
    // A home folder may come with or without its trailing slash.
    EXPECT_EQ(AppStorageRoots::make("/home/u/.local/share", "/home/u/.cache/", "my.bundle.id"),
        (AppStorageRoots{"/home/u/.local/share/my.bundle.id/", "/home/u/.cache/my.bundle.id/"}));
    EXPECT_EQ(AppStorageRoots::make("/d", "/c", "").applicationSupport, "/d/com.tovarine.ios/");
    EXPECT_EQ(AppStorageRoots::make("/d", "/c", "").caches, "/c/com.tovarine.ios/");
}

} // namespace
} // namespace keldra
