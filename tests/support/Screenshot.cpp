/*
 * Renders widgets to images, saves them as PNG files and judges by pixel comparison whether a view
 * really drew something. Both savers take their path from one helper, and the light and dark
 * checks rest on one pixel count, which measures everything that departs from a given fill colour.
 * The checks return an assertion result with a reason, so a failing test says which picture or
 * part was at fault.
 */
#include "support/Screenshot.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

namespace keldra::test {

namespace {

QString screenshotPath(const QString& name)
{
    // Beside the test binaries, in the build folder's "screenshots", unless told otherwise.
    const QString folder = qEnvironmentVariable("KELDRA_SCREENSHOT_DIR",
                                                QCoreApplication::applicationDirPath() + "/../screenshots");
    QDir().mkpath(folder);
    return folder + u'/' + name + QStringLiteral(".png");
}

} // namespace

QString saveScreenshot(QWidget& widget, const QString& name)
{
    const QString path = screenshotPath(name);
    widget.grab().save(path);
    return path;
}

QString saveScreenshot(const QImage& image, const QString& name)
{
    const QString path = screenshotPath(name);
    image.save(path);
    return path;
}

QImage takeScreenshot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    saveScreenshot(image, name);
    return image;
}

bool isBlank(const QImage& image)
{
    // The null test comes first because a null image has no pixel at 0, 0 to read; such an image
    // counts as blank.
    return image.isNull() || pixelsUnlike(image, image.rect(), image.pixelColor(0, 0)) == 0;
}

int pixelsUnlike(const QImage& image, const QRect& area, const QColor& colour)
{
    // Clipping keeps every pixel read inside the image. An area wholly outside leaves an empty
    // rectangle, whose bottom lies above its top, so the loops don't run and the count is 0.
    const QRect inside = area & image.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixel(x, y) != colour.rgba();
    return count;
}

testing::AssertionResult drawnInLightAndDark(const LightAndDark& shots)
{
    // Blankness is ruled out first: two plain fills of different colours would pass the comparison
    // below.
    if (isBlank(shots.light))
        return testing::AssertionFailure() << "the light picture shows nothing but a fill";
    if (isBlank(shots.dark))
        return testing::AssertionFailure() << "the dark picture shows nothing but a fill";
    if (shots.light == shots.dark)
        return testing::AssertionFailure() << "the light and dark pictures are the same";
    return testing::AssertionSuccess();
}

testing::AssertionResult shownInLightAndDark(const LightAndDark& shots, const QWidget& root, const QWidget* part)
{
    if (!part)
        return testing::AssertionFailure() << "the part is missing";
    const std::string name = (part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                           : part->objectName()).toStdString();
    // Visibility is asked relative to root, so root itself need not be on screen.
    if (!part->isVisibleTo(&root) || part->size().isEmpty())
        return testing::AssertionFailure() << name << " is not shown";
    // What the part drew differs from the colour at its top-left corner, its fill or the page's.
    const QRect area(part->mapTo(&root, QPoint()), part->size());
    for (const QImage* shot : {&shots.light, &shots.dark})
        if (pixelsUnlike(*shot, area, shot->pixelColor(area.topLeft())) == 0)
            return testing::AssertionFailure() << name << " draws nothing in the " << (shot == &shots.dark ? "dark" : "light")
                                               << " picture";
    return testing::AssertionSuccess();
}

std::string hex(const QColor& colour)
{
    return colour.name().toStdString();
}

} // namespace keldra::test
