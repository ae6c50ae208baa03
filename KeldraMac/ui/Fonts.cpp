#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace keldra::Fonts {

namespace {

const QString serifFamily = QStringLiteral("Charis SIL");

struct Style {
    QFont::Weight weight = QFont::Normal;
    bool italic = false;
};

Style styleOf(const QString& postScriptName)
{
    const QString style = postScriptName.section(u'-', 1);
    return {style.startsWith(QLatin1String("Bold")) ? QFont::Bold : QFont::Normal,
        style.endsWith(QLatin1String("Italic"))};
}

// Asking the font database costs a fontconfig query; screens ask for their fonts each time they are
// built, so the answer is kept until the database changes.
bool hasSerifFamily()
{
    static std::atomic<int> known{-1};
    static const bool watching = [] {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { known = -1; });
        return true;
    }();
    Q_UNUSED(watching);
    int answer = known;
    if (answer < 0) {
        answer = QFontDatabase::hasFamily(serifFamily) ? 1 : 0;
        known = answer;
    }
    return answer == 1;
}

// Sizes are Qt pixels; QFont takes fractional sizes only in points, so convert at the screen's
// logical resolution to keep sizes like 12.96.
qreal pointsForPixels(qreal pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

} // namespace

QFont system(qreal pointSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointsForPixels(pointSize));
    font.setWeight(weight);
    return font;
}

QFont monospaced(qreal pointSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointsForPixels(pointSize));
    font.setWeight(weight);
    return font;
}

QFont named(const QString& postScriptName, qreal pointSize)
{
    const Style style = styleOf(postScriptName);
    QFont font = system(pointSize, style.weight);
    if (postScriptName.startsWith(QLatin1String("Charter")) && hasSerifFamily())
        font.setFamily(serifFamily);
    font.setItalic(style.italic);
    return font;
}

QFont sectionTitle()
{
    QFont font = system(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

} // namespace keldra::Fonts
