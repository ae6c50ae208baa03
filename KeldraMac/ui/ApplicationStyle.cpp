#include "ui/ApplicationStyle.h"

#include "ui/DeferredIconEngine.h"
#include "ui/KeptPixmap.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>
#include <QWidget>

#include <initializer_list>
#include <optional>

namespace keldra {

namespace {

const QString picturesFolder = QStringLiteral(":/qt-project.org/styles/commonstyle/images/");

// Read as PNG and nothing else: told the format, a reader still asks the plugins first.
QIcon pngIcon(const QString& name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        QImageReader reader(picturesFolder + name + u'-' + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

bool isRightToLeft(const QStyleOption* option, const QWidget* widget)
{
    if (option)
        return option->direction == Qt::RightToLeft;
    return widget ? widget->isRightToLeft() : QApplication::isRightToLeft();
}

// The brushes of the palette's current group, or nothing where one is a gradient or a picture. A
// palette's own key differs between widgets of a screen built anew, though their colours are the same.
std::optional<QString> paletteColours(const QPalette& palette)
{
    QString colours;
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const QBrush& brush = palette.brush(QPalette::ColorRole(role));
        if (brush.gradient() || !brush.textureImage().isNull())
            return std::nullopt;
        colours += QString::number(int(brush.style())) + u'/' + QString::number(quint64(brush.color().rgba64()), 16) + u',';
    }
    return colours;
}

// Everything the style reads to draw a scroll bar at rest.
std::optional<QString> scrollBarKey(const QStyleOptionSlider& bar, qreal ratio, const QStyle* base)
{
    const std::optional<QString> colours = paletteColours(bar.palette);
    if (!colours)
        return std::nullopt;
    return QString::asprintf("%dx%d@%g:%x:%x:%d:%d:%d:%d:%d:%d:%d:%d:%d:%llx:", bar.rect.width(), bar.rect.height(),
                             ratio, unsigned(bar.state), unsigned(bar.subControls), int(bar.orientation),
                             int(bar.upsideDown), int(bar.direction), bar.minimum, bar.maximum, bar.sliderPosition,
                             bar.sliderValue, bar.singleStep, bar.pageStep, qulonglong(quintptr(base))) +
           *colours;
}

} // namespace

// Over the style Qt chose for the application, the user's choice (-style, QT_STYLE_OVERRIDE)
// included; a proxy made without one would take the desktop's.
void ApplicationStyle::install()
{
    QApplication::setStyle(new ApplicationStyle(QApplication::style()->name()));
}

QIcon ApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
        return DeferredIconEngine::icon(
            [name = isRightToLeft(option, widget) ? QStringLiteral("toolbar-ext-h-rtl") : QStringLiteral("toolbar-ext-h")] {
                return pngIcon(name, {8, 16, 32});
            });
    case SP_ToolBarVerticalExtensionButton:
        return DeferredIconEngine::icon([] { return pngIcon(QStringLiteral("toolbar-ext-v"), {5, 10, 20}); });
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const
{
    const auto* bar = control == CC_ScrollBar && keepsScrollBar(option, widget)
        ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const std::optional<QString> key = bar ? scrollBarKey(*bar, ratio, baseStyle()) : std::nullopt;
    if (!key) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QImage picture;
    if (const QImage* kept = keptScrollBars_.object(*key)) {
        picture = *kept;
    } else {
        picture = scrollBarPicture(*bar, *painter, ratio, widget);
        keptScrollBars_.insert(*key, new QImage(picture), qsizetype(picture.sizeInBytes()));
    }
    drawKept(*painter, bar->rect.topLeft(), picture);
}

// At rest the style shows no part hovered or pressed; a transient bar fades by itself.
bool ApplicationStyle::keepsScrollBar(const QStyleOptionComplex* option, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    return bar && !bar->rect.isEmpty() && !(bar->state & (State_MouseOver | State_Sunken)) &&
           bar->activeSubControls == SC_None && !styleHint(SH_ScrollBar_Transient, option, widget);
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    // Disabled text in its faint ink alone: the etched copy in the light colour showed white under
    // it in the dark appearance.
    if (hint == SH_EtchDisabledText)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QImage ApplicationStyle::scrollBarPicture(const QStyleOptionSlider& bar, const QPainter& painter, qreal ratio,
                                          const QWidget* widget) const
{
    QImage picture(bar.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter drawing(&picture);
    drawing.setPen(painter.pen());
    drawing.setFont(painter.font());
    drawing.setRenderHints(painter.renderHints());
    drawing.translate(-bar.rect.topLeft());
    QProxyStyle::drawComplexControl(CC_ScrollBar, &bar, &drawing, widget);
    return picture;
}

} // namespace keldra
