#include "imports/views/ImportComponents.h"

#include "api/models/ImportFormatting.h"
#include "imports/ImportKinds.h"
#include "platform/FileTypes.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra::import_components {

namespace {

// Keeps the widget filled with the role's colour as the appearance changes.
void followBackground(QWidget& widget, PaletteWidgets::Role colour)
{
    widget.setAutoFillBackground(true);
    const auto apply = [&widget, colour] {
        QPalette colours = widget.palette();
        colours.setColor(QPalette::Window, colour());
        widget.setPalette(colours);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::changed, &widget, apply);
}

QColor noticeFill()
{
    return Palette::accent().lighter(Appearance::shared().isDark() ? 60 : 190);
}

} // namespace

QString kindSymbol(ImportKind kind)
{
    switch (kind) {
    case ImportKind::audio:
        return QStringLiteral("waveform");
    case ImportKind::notes:
        return QStringLiteral("note.text");
    case ImportKind::transcript:
        break;
    }
    return QStringLiteral("text.quote");
}

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(QString(), Fonts::system(11, QFont::DemiBold), Palette::secondaryText, parent);
    label->setText(text.toUpper());
    return label;
}

QWidget* message(const QString& symbol, const QString& title, const QString& detail, bool busy,
                 const QString& objectName, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(objectName);
    auto* layout = new QVBoxLayout(view);
    layout->setSpacing(10);
    layout->addStretch(1);
    QLabel* mark = PaletteWidgets::symbol(symbol, 32, Palette::accent, view);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* heading = PaletteWidgets::paragraph(QString(), title, Fonts::named(QStringLiteral("Charter-Bold"), 19),
                                                Palette::primaryText, view);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    if (!detail.isEmpty()) {
        QLabel* body = PaletteWidgets::paragraph(QString(), detail, Fonts::system(13), Palette::secondaryText, view);
        body->setAlignment(Qt::AlignHCenter);
        layout->addWidget(body);
    }
    if (busy)
        layout->addWidget(PaletteWidgets::spinner(Palette::secondaryText, 16, view), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

QWidget* notice(const QString& text, const QString& objectName, const QString& actionTitle,
                const QString& actionObjectName, std::function<void()> action, QWidget* parent)
{
    auto* strip = new QFrame(parent);
    strip->setObjectName(objectName);
    followBackground(*strip, noticeFill);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(PaletteWidgets::paragraph(QString(), text, Fonts::system(13), Palette::primaryText, strip), 1);
    if (!actionTitle.isEmpty()) {
        QPushButton* button = secondaryButton(actionTitle, actionObjectName, strip);
        QObject::connect(button, &QPushButton::clicked, strip, std::move(action));
        layout->addWidget(button);
    }
    return strip;
}

QFrame* card(bool fieldBackground, const QString& objectName, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setFrameShape(QFrame::StyledPanel);
    followBackground(*frame, fieldBackground ? Palette::panelBackground : Palette::cardBackground);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    return frame;
}

QBoxLayout* cardLayout(QFrame& card)
{
    return static_cast<QBoxLayout*>(card.layout());
}

QWidget* header(ImportKind kind, const QString& eyebrow, const QString& title, const QString& metadata, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(PaletteWidgets::symbol(kindSymbol(kind), 28, Palette::accent, view), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(sectionLabel(eyebrow, view));
    column->addWidget(PaletteWidgets::paragraph(QStringLiteral("import-header-title"), title,
                                                Fonts::named(QStringLiteral("Charter-Bold"), 22), Palette::primaryText, view));
    QLabel* meta = PaletteWidgets::text(QStringLiteral("import-header-metadata"), Fonts::system(12), Palette::secondaryText, view);
    meta->setText(metadata);
    column->addWidget(meta);
    row->addLayout(column, 1);
    return view;
}

QLabel* text(const QString& text, QWidget* parent)
{
    QLabel* label = PaletteWidgets::paragraph(QString(), text, Fonts::named(QStringLiteral("Charter-Roman"), 14),
                                              Palette::primaryText, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* lines(const std::vector<ImportLine>& lines, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const ImportLine& line : lines) {
        QString head = formatDuration(line.start);
        if (line.speaker)
            head += QStringLiteral("  ") + *line.speaker;
        QLabel* time = PaletteWidgets::text(QString(), Fonts::system(11, QFont::Medium), Palette::secondaryText, view);
        time->setText(head);
        layout->addWidget(time);
        layout->addWidget(text(line.text, view));
    }
    return view;
}

QPushButton* secondaryButton(const QString& title, const QString& objectName, QWidget* parent)
{
    QPushButton* button = Labels::plainButton(objectName, title, Fonts::system(13, QFont::Medium), parent);
    button->setAccessibleName(title);
    return button;
}

QString metadataLine(const QString& sourceName, std::optional<qint64> byteCount, std::optional<double> duration)
{
    QStringList parts{import_kinds::fileTypeLabel(sourceName)};
    if (byteCount)
        parts << FileTypes::byteCountText(*byteCount);
    if (duration)
        parts << formatDuration(*duration);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

QWidget* page(const QString& objectName, QWidget* parent, QBoxLayout*& content)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* centring = new QHBoxLayout(body);
    centring->setContentsMargins(32, 24, 32, 24);
    auto* column = new QWidget(body);
    column->setMaximumWidth(600);
    content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    centring->addWidget(column, 1, Qt::AlignTop);
    scroll->setWidget(body);
    return scroll;
}

} // namespace keldra::import_components
