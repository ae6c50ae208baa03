/*
 * Checks that the application support root lies under Qt's generic data location and ends in a
 * slash, and that the databases root is directly inside it.
 */
#include "core/AppStorageRoots.h"
#include "storage/DatabaseLocation.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(DatabaseLocationTest, TheProgramsRootsHoldTheAccountDatabases)
{
    const AppStorageRoots& roots = AppStorageRoots::shared();
    EXPECT_EQ(roots.applicationSupport,
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/ai.keldraapp.mac/");
    EXPECT_EQ(DatabaseLocation::databasesRoot(), roots.applicationSupport + "databases");
}

} // namespace
} // namespace keldra
