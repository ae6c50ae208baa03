/*
 * Fills an EmailPictureCache up to and past its limit and checks which addresses still have an
 * entry. Pictures leave in the order their addresses were first stored, and the limit counts
 * pictures, not bytes.
 */
#include "email/EmailPictureCache.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

QUrl pictureAddress(int n)
{
    return QUrl(QStringLiteral("https://pictures.example/%1.png").arg(n));
}

QImage pictureOf(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

TEST(EmailPictureCacheTest, TheFirstStoredPicturesGoBeyondTheCount)
{
    EmailPictureCache cache;
    // The <= makes limit + 1 stores, one too many, so picture 0 has to go and picture 1 becomes
    // the oldest.
    for (int n = 0; n <= EmailPictureCache::limit; ++n)
        cache.store(pictureOf(1), QSizeF(1, 1), pictureAddress(n));
    EXPECT_EQ(cache.count(), EmailPictureCache::limit);
    EXPECT_FALSE(cache.entry(pictureAddress(0)));
    EXPECT_TRUE(cache.entry(pictureAddress(1)));
    EXPECT_TRUE(cache.entry(pictureAddress(EmailPictureCache::limit)));
}

TEST(EmailPictureCacheTest, StoringAgainReplacesButKeepsThePlace)
{
    EmailPictureCache cache;
    for (int n = 0; n < EmailPictureCache::limit; ++n)
        cache.store(pictureOf(1), QSizeF(1, 1), pictureAddress(n));
    // Address 0 is already known, so this replaces its entry and needs no further room.
    cache.store(pictureOf(2), QSizeF(2, 2), pictureAddress(0));
    ASSERT_TRUE(cache.entry(pictureAddress(0)));
    EXPECT_EQ(cache.entry(pictureAddress(0))->size, QSizeF(2, 2));
    EXPECT_EQ(cache.entry(pictureAddress(0))->image.size(), QSize(2, 2));

    // Neither the lookups nor the second store protect it.
    cache.store(pictureOf(1), QSizeF(1, 1), pictureAddress(EmailPictureCache::limit));
    EXPECT_FALSE(cache.entry(pictureAddress(0)));
    EXPECT_TRUE(cache.entry(pictureAddress(1)));
}

TEST(EmailPictureCacheTest, LargePicturesCountAsOneEach)
{
    // Copies share one decoded image, so the test holds a single large picture in memory.
    const QImage large = pictureOf(3000);
    // A 3000 by 3000 picture takes 36 MB at four bytes a pixel, so a budget in bytes could show
    // here as a missing picture 0.
    EmailPictureCache cache;
    for (int n = 0; n < EmailPictureCache::limit; ++n)
        cache.store(large, QSizeF(3000, 3000), pictureAddress(n));
    EXPECT_EQ(cache.count(), EmailPictureCache::limit);
    EXPECT_TRUE(cache.entry(pictureAddress(0)));
    EXPECT_TRUE(cache.entry(pictureAddress(EmailPictureCache::limit - 1)));
}

} // namespace
