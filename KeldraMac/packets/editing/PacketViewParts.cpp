/*
 * Builds the small widgets and layouts the packet views are made of, and empties a layout again.
 * The functions keep no state; new widgets go to the parent passed in, which deletes them with
 * itself. A web link takes two steps: isWebLink tests the text, then linkButton gets the parsed
 * address.
 */
#include "packets/editing/PacketViewParts.h"

#include "documents/views/MacRichTextEditor.h"
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/ExternalLinks.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/RoundedFill.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <limits>

namespace keldra::packet_views {

QLabel* label(const QString& objectName, const QString& text, const QFont& font, Role colour, QWidget* parent, bool wraps)
{
    QLabel* result = PaletteWidgets::text(objectName, font, colour, parent);
    result->setWordWrap(wraps);
    result->setText(text);
    // Set once here, so a caller that later shortens the visible text leaves the full text to
    // screen readers.
    result->setAccessibleName(text);
    return result;
}

QPushButton* linkButton(const QString& objectName, const QString& title, const QUrl& url, const QFont& font,
                        QWidget* parent)
{
    QPushButton* button = PaletteWidgets::textButton(objectName, title, font, Palette::accent, parent);
    button->setToolTip(Labels::plainToolTip(url.toString()));
    // The handler holds its own copy of the address, so callers may pass a temporary QUrl.
    QObject::connect(button, &QPushButton::clicked, button, [url] { ExternalLinks::open(url); });
    return button;
}

RoundedFill* capsule(QLabel* label, std::function<QColor()> colour, int vertical, QWidget* parent)
{
    auto* result = new RoundedFill(std::numeric_limits<qreal>::max(), [colour = std::move(colour)] { return Color::withOpacity(colour(), 0.12); },
                                   parent);
    auto* padding = new QHBoxLayout(result);
    padding->setContentsMargins(8, vertical, 8, vertical);
    label->setParent(result);
    padding->addWidget(label);
    return result;
}

RoundedFill* card(qreal radius, int padding, QWidget* parent)
{
    auto* result = new RoundedFill(radius, &Palette::mutedSurface, parent);
    // PacketBuildRows::makeCard fetches this layout back from the card and casts it to
    // QVBoxLayout, so the type must stay.
    auto* layout = new QVBoxLayout(result);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(4);
    return result;
}

QFont monospaced(qreal pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    return font;
}

bool isWebLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // A relative path such as docs/plan parses as a valid QUrl but has no host, so it is refused.
    return url.isValid() && !url.host().isEmpty() && ExternalLinks::isOpenable(url);
}

QWidget* readOnlyMarkdown(const QString& markdown, int topInset, QWidget* parent)
{
    return new MacRichTextEditor(markdown, {.isEditable = false, .isActive = true, .topInset = topInset}, parent);
}

QVBoxLayout* stack(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void clear(QBoxLayout& layout)
{
    // Widgets are deleted at once, so this must not run directly from a signal of a widget in the
    // layout. Nested box layouts are walked because their widgets belong to the parent widget and
    // would outlive the layout item.
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (auto* inner = qobject_cast<QBoxLayout*>(item->layout()))
            clear(*inner);
        // A nested layout is its own item: deleting the item deletes it.
        delete item;
    }
}

} // namespace keldra::packet_views
