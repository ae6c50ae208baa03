/*
 * Draws and assembles the building blocks of the import pages: tiles, notices, messages, cards,
 * buttons, timed lines and the scrolling page around them. The self-painted widgets ask for their
 * colours while painting and repaint when Appearance reports a change, so they have no colours to
 * refresh. The functions in `import_components` put these widgets together, name them and return
 * them for the caller to place. Notices and messages keep a layout for buttons, which starts empty
 * and is filled through `actions_`. Composite rows are read aloud as one element: the row carries
 * the spoken text and its parts are hidden.
 */
#include "imports/views/ImportComponents.h"

#include "api/models/ImportFormatting.h"
#include "imports/ImportKinds.h"
#include "memories/MemoryTypeStyle.h"
#include "platform/FileTypes.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/CachedDropShadow.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/SelectableText.h"
#include "ui/Symbols.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Used for both the card's own shape and the outline of its shadow; the two have to agree or the
// shadow shows at the corners.
constexpr qreal cardRadius = 20;
// Extra space between the lines of reading text and of a timed line's text.
constexpr qreal readingTextSpacing = 3;
constexpr qreal lineTextSpacing = 2;

// Shared by the running text and the timed lines. `ImportLines` also measures it to line up the
// times, so the font drawn and the font measured are the same.
QFont readingFont()
{
    return Fonts::named(QStringLiteral("Charter-Roman"), 16);
}

QFont secondaryButtonFont()
{
    return Fonts::system(15, QFont::Medium);
}

// The tile borrows the colours of the memory type the kind becomes.
MemoryType memoryTypeOf(ImportKind kind)
{
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later. Transcripts leave the switch and become meetings.
    switch (kind) {
    case ImportKind::audio:
        return MemoryType::quickCapture;
    case ImportKind::notes:
        return MemoryType::textNote;
    case ImportKind::transcript:
        break;
    }
    return MemoryType::meeting;
}

QFont tracked(QFont font)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    return font;
}

// For use inside a paintEvent. The painter ends when this returns, which lets the caller open its
// own on the same widget afterwards; two at once on one widget are not allowed.
void fillRounded(QWidget& widget, const QColor& colour, qreal radius)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget.rect()), radius, radius);
    painter.fillPath(shape, colour);
}

QLabel* centredParagraph(const QString& text, const QFont& font, PaletteWidgets::Role colour, QWidget* parent)
{
    QLabel* label = PaletteWidgets::paragraph(QString(), text, font, colour, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

VantleKindTile::VantleKindTile(ImportKind kind, int size, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
    setFixedSize(size, size);
    // The tile is decoration: the text beside it in the header says what is being imported.
    accessibility::setHidden(this, true);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QColor VantleKindTile::fill() const
{
    return memory_type::backgroundColor(memoryTypeOf(kind_)).current();
}

QColor VantleKindTile::tint() const
{
    return memory_type::paletteTint(memoryTypeOf(kind_)).current();
}

// Radius and symbol scale with the tile: at 44 points the corners are 11.88 and the symbol is 18,
// rounded from 18.48.
void VantleKindTile::paintEvent(QPaintEvent*)
{
    fillRounded(*this, fill(), width() * 0.27);
    const int symbolSize = qRound(width() * 0.42);
    QPainter painter(this);
    const QPixmap symbol = Symbols::pixmap(import_components::kindSymbol(kind_), symbolSize, tint(), devicePixelRatioF());
    // The pixmap is counted in device pixels and the widget in points. One 36 pixels wide at ratio
    // 2 is shown 18 wide, so in a 44 point tile it starts at 13.
    const QSizeF shown = QSizeF(symbol.size()) / symbol.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), symbol);
}

VantleNotice::VantleNotice(const QString& text, QWidget* parent)
    : QFrame(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Held to the top so that it stays beside the first line when the text wraps.
    row->addWidget(PaletteWidgets::symbol(QStringLiteral("exclamationmark.circle.fill"), 16, Palette::accent, this), 0,
                   Qt::AlignTop);
    row->addWidget(PaletteWidgets::paragraph(QStringLiteral("import-notice-text"), text, Fonts::system(14),
                                             Palette::bodyInk, this),
                   1);
    column->addLayout(row);
    // Empty until someone adds buttons, as `notice` does when it is given an action title.
    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    column->addLayout(actions_);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// The same warm fill in both appearances.
QColor VantleNotice::fill()
{
    return QColor(0xFF, 0xF7, 0xED);
}

void VantleNotice::paintEvent(QPaintEvent*)
{
    fillRounded(*this, fill(), 14);
}

VantleImportMessage::VantleImportMessage(const QString& symbol, const QString& title, const QString& detail, bool busy,
                                         QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);
    // This stretch and the equal one at the end keep the message in the vertical middle, however
    // many of the optional parts are there.
    layout->addStretch(1);
    layout->addWidget(PaletteWidgets::symbol(symbol, 30, Palette::accent, this), 0, Qt::AlignHCenter);
    layout->addWidget(centredParagraph(title, Fonts::named(QStringLiteral("Charter-Bold"), 18), Palette::headingInk, this));
    // An empty detail gets no label at all, so it leaves no gap between the title and what
    // follows.
    if (!detail.isEmpty())
        layout->addWidget(centredParagraph(detail, Fonts::named(QStringLiteral("Charter-Roman"), 15), Palette::mutedInk, this));
    if (busy)
        layout->addWidget(PaletteWidgets::spinner(Palette::accent, 16, this), 0, Qt::AlignHCenter);
    // The buttons sit in a widget of their own so that their width can be capped at 320 while the
    // paragraphs use the full width.
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(320);
    actions_ = new QVBoxLayout(holder);
    actions_->setContentsMargins(0, 8, 0, 0);
    actions_->setSpacing(8);
    layout->addWidget(holder, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// The background comes in as a function, not a colour, so that each paint can ask for the current
// one.
VantleImportCard::VantleImportCard(Fill background, QWidget* parent)
    : QFrame(parent)
    , background_(background)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    new CachedDropShadow({.kind = QStringLiteral("import-card"),
                          .blurRadius = 8,
                          .offset = QPointF(0, 2),
                          .colour = QColor::fromRgbF(20 / 255.0, 10 / 255.0, 0, 0.04),
                          .outline = [](QPainter& painter, const QRectF& rect) {
                              painter.setRenderHint(QPainter::Antialiasing);
                              QPainterPath shape;
                              shape.addRoundedRect(rect, cardRadius, cardRadius);
                              painter.fillPath(shape, Qt::black);
                          }},
                         this);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// The cast is unchecked and holds because the constructor installs a QVBoxLayout; the card's
// layout must not be swapped for one that is no box layout.
QBoxLayout* VantleImportCard::content() const
{
    return static_cast<QBoxLayout*>(layout());
}

void VantleImportCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    RoundedRectPixmap{.size = QSizeF(size()), .radius = cardRadius, .fill = background(), .outline = Palette::border()}
        .draw(painter);
}

VantleSecondaryButton::VantleSecondaryButton(const QString& title, bool fullWidth, QWidget* parent)
    : QPushButton(title, parent)
{
    // Inside the sheet's dialog: a Return typed in a field belongs to the footer's default alone.
    setAutoDefault(false);
    setFont(secondaryButtonFont());
    setCursor(Qt::PointingHandCursor);
    // Full width lets the button grow with its row; otherwise it keeps the width of its size hint.
    // The height is fixed either way.
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

// Leaves room for the 20 points that painting keeps free on both sides: a title 60 wide asks for
// 100. The height never falls below 44, which keeps the button easy to hit, but grows with a
// larger font.
QSize VantleSecondaryButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * 20, std::max(44, metrics.height())};
}

void VantleSecondaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressed and disabled look alike: the whole button, text included, is drawn at half strength.
    if (!isEnabled() || isDown())
        painter.setOpacity(0.5);
    // Half the height as radius makes the ends semicircles, 22 for a button 44 high, at any font
    // size.
    RoundedRectPixmap{.size = QSizeF(size()), .radius = height() / 2.0, .fill = Palette::panelBackground(),
                      .outline = Palette::border()}
        .draw(painter);
    painter.setFont(font());
    painter.setPen(Palette::accent());
    painter.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter, text());
}

namespace {

// Both the size hint and the painting add up these numbers, so a change here keeps the two in
// step.
constexpr int pillSymbolSize = 13;
constexpr int pillSymbolGap = 6;

QFont pillFont()
{
    return Fonts::system(14, QFont::Medium);
}

} // namespace

VantlePill::VantlePill(const QString& title, const QString& symbol, bool isActive, QWidget* parent)
    : QPushButton(title, parent)
    , symbol_(symbol)
{
    // As the secondary button: never the sheet's default, not even for a moment after a click.
    setAutoDefault(false);
    setFont(pillFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt flips a checkable button by itself on a click, so whoever shows pills as a choice of one
    // has to uncheck the others.
    setCheckable(true);
    setChecked(isActive);
    // Set by hand once, because the connection that mirrors the checked state into this property
    // is made only afterwards and misses the initial value.
    setProperty("selected", isActive);
    connect(this, &QPushButton::toggled, this, [this](bool checked) { setProperty("selected", checked); });
    ButtonAccessible::describe(*this);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

QColor VantlePill::idleInk()
{
    return QColor(0x7A, 0x72, 0x6D);
}

// From left to right: margin, symbol, gap, title, margin. A title 50 wide gives 16 + 13 + 6 + 50 +
// 16 = 101, and a text height of 17 gives 8 + 17 + 8 = 33. The insets must match those in
// paintEvent, or the title is cut off.
QSize VantlePill::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {16 + pillSymbolSize + pillSymbolGap + metrics.horizontalAdvance(text()) + 16,
            8 + std::max(metrics.height(), pillSymbolSize) + 8};
}

void VantlePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = isChecked();
    // One ink for symbol and title, so they change together when the pill is switched.
    const QColor ink = active ? QColor(Qt::white) : idleInk();
    RoundedRectPixmap{.size = QSizeF(size()), .radius = height() / 2.0,
                      .fill = active ? Palette::accent() : Palette::mutedSurface()}
        .draw(painter);
    const QPixmap sign = Symbols::pixmap(symbol_, pillSymbolSize, ink, devicePixelRatioF());
    const QSizeF shown = QSizeF(sign.size()) / sign.devicePixelRatio();
    painter.drawPixmap(QPointF(16, (height() - shown.height()) / 2), sign);
    painter.setFont(font());
    painter.setPen(ink);
    // The title starts at 16 + 13 + 6 = 35 whatever the real width of the symbol, so titles line
    // up between pills.
    painter.drawText(rect().adjusted(16 + pillSymbolSize + pillSymbolGap, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// Shows a note in place of a preview, since staging extracts no text from documents.
ImportDocumentCard::ImportDocumentCard(const QString& sourceName, QWidget* parent)
    : VantleImportCard(Palette::cardBackground, parent)
{
    setObjectName(QStringLiteral("import-preview-document"));
    content()->addWidget(import_components::sectionLabel(kindLabel(sourceName), this));
    content()->addWidget(PaletteWidgets::paragraph(
        QStringLiteral("import-document-note"),
        QStringLiteral("Keldra reads the text from this document when you continue. You'll see it before anything is saved."),
        Fonts::system(13), Palette::mutedInk, this));
}

// Goes by the file name alone, in either case: "Report.PDF" is a PDF document, and whatever else
// reaches this card is called a Word document.
QString ImportDocumentCard::kindLabel(const QString& sourceName)
{
    return QFileInfo(sourceName).suffix().toLower() == QLatin1String("pdf") ? QStringLiteral("PDF document")
                                                                            : QStringLiteral("Word document");
}

// Builds the widgets for all lines at once and does not follow later changes to the vector, so new
// lines need a new widget. No lines give an empty widget.
ImportLines::ImportLines(const std::vector<ImportLine>& lines, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const ImportLine& line : lines) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        QLabel* time = PaletteWidgets::equalDigits(QStringLiteral("import-line-time"), Fonts::system(12), Palette::faintInk, row);
        time->setText(formatDuration(line.start));
        // A common least width lets the texts of different rows start at the same place while the
        // times are short; a longer time pushes its own row to the right.
        time->setMinimumWidth(38);
        time->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The time sits on the baseline of the row's first text: the speaker's, else the line's.
        const QFont speakerFont = Fonts::system(12, QFont::DemiBold);
        // Both labels start at the top of the row, so the smaller font's baseline would sit
        // higher. If the first text has an ascent of 15 and the time one of 11, the time is moved
        // down by 4; the lower bound of 0 prevents a negative margin when the time's ascent is the
        // larger.
        const qreal firstAscent = QFontMetricsF(line.speaker ? speakerFont : readingFont()).ascent();
        time->setContentsMargins(0, std::max(0, qRound(firstAscent - QFontMetricsF(time->font()).ascent())), 0, 0);
        rowLayout->addWidget(time, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        // Collects what is read aloud in the order shown, for example "1:05, Speaker, Hello
        // there"; the speaker is left out when the line has none.
        QStringList spoken{time->text()};
        if (line.speaker) {
            QLabel* speaker = PaletteWidgets::text(QStringLiteral("import-line-speaker"), speakerFont, Palette::headingInk, row);
            speaker->setText(*line.speaker);
            column->addWidget(speaker);
            spoken.append(*line.speaker);
        }
        column->addWidget(new SelectableText(QStringLiteral("import-line-text"), line.text, readingFont(), Palette::ink,
                                             lineTextSpacing, row));
        spoken.append(line.text);
        rowLayout->addLayout(column, 1);
        row->setAccessibleName(spoken.join(QStringLiteral(", ")));
        // Has to come after the row is complete, because it hides just the widgets that exist now.
        // A part left visible would be read a second time after the row's own name.
        for (QWidget* part : row->findChildren<QWidget*>())
            accessibility::setHidden(part, true);
        layout->addWidget(row);
    }
}

namespace import_components {

// These names are looked up by `Symbols::pixmap` when a tile is painted. As in `memoryTypeOf`,
// transcripts take the value after the switch.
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
    QLabel* label = PaletteWidgets::text(QString(), tracked(Fonts::system(12, QFont::DemiBold)), Palette::mutedInk, parent);
    label->setText(text.toUpper());
    return label;
}

// Without an action title there is no button and the action is dropped, even if one was given.
VantleNotice* notice(const QString& text, const QString& objectName, const QString& actionTitle,
                     const QString& actionObjectName, std::function<void()> action, QWidget* parent)
{
    auto* notice = new VantleNotice(text, parent);
    notice->setObjectName(objectName);
    if (!actionTitle.isEmpty()) {
        QPushButton* button = secondaryButton(actionTitle, actionObjectName, notice);
        // The notice is the connection's context, so the action can no longer be called once the
        // notice is gone. What the action captures must live at least as long as the notice.
        QObject::connect(button, &QPushButton::clicked, notice, std::move(action));
        notice->actions()->addWidget(button);
        // Takes up the rest of the row, which keeps the button at the left in its own width.
        notice->actions()->addStretch(1);
    }
    return notice;
}

// Hands the card out as a plain QFrame; `cardLayout` is the way back to the layout that its
// content goes into.
QFrame* card(bool fieldBackground, const QString& objectName, QWidget* parent)
{
    auto* frame = new VantleImportCard(fieldBackground ? Palette::panelBackground : Palette::cardBackground, parent);
    frame->setObjectName(objectName);
    return frame;
}

// Meant for frames made by `card`: the cast is unchecked, and a frame with another sort of layout
// would give a wrong pointer.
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
    row->addWidget(new VantleKindTile(kind, 44, view), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    QLabel* eyebrowLabel = PaletteWidgets::text(QStringLiteral("import-header-eyebrow"),
                                                tracked(Fonts::system(12, QFont::DemiBold)), Palette::accent, view);
    // Upper case is for the eye only; the spoken name further down takes the eyebrow as it was
    // passed in.
    eyebrowLabel->setText(eyebrow.toUpper());
    column->addWidget(eyebrowLabel);
    // A long title is held to three lines, while the accessible name below still carries all of
    // it.
    auto* titleLabel = new LineLimitedLabel(3, view);
    titleLabel->setObjectName(QStringLiteral("import-header-title"));
    QFont titleFont = Fonts::named(QStringLiteral("Charter-Bold"), 19);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    titleLabel->setFont(titleFont);
    PaletteWidgets::followTextColour(*titleLabel, Palette::ink);
    titleLabel->setFullText(title);
    column->addWidget(titleLabel);
    if (!metadata.isEmpty()) {
        QLabel* meta = PaletteWidgets::text(QStringLiteral("import-header-metadata"), Fonts::system(12), Palette::faintInk, view);
        meta->setText(metadata);
        column->addWidget(meta);
    }
    row->addLayout(column, 1);
    // One element for assistive technology: the eyebrow, the title and the metadata together.
    QStringList spoken{eyebrow, title};
    if (!metadata.isEmpty())
        spoken.append(metadata);
    view->setAccessibleName(spoken.join(QStringLiteral(", ")));
    // Runs once all labels are in place, since labels added later would stay visible to assistive
    // technology.
    for (QWidget* part : view->findChildren<QWidget*>())
        accessibility::setHidden(part, true);
    return view;
}

SelectableText* text(const QString& text, QWidget* parent)
{
    return new SelectableText(QString(), text, readingFont(), Palette::ink, readingTextSpacing, parent);
}

QPushButton* secondaryButton(const QString& title, const QString& objectName, QWidget* parent)
{
    auto* button = new VantleSecondaryButton(title, false, parent);
    button->setObjectName(objectName);
    return button;
}

// Joins the type, size and length that are known with middle dots. The optionals are tested for
// presence, not value, so a size of 0 bytes is still shown, while a missing one leaves no trace.
QString metadataLine(const QString& sourceName, std::optional<qint64> byteCount, std::optional<double> duration)
{
    QStringList parts{import_kinds::fileTypeLabel(sourceName)};
    if (byteCount)
        parts << FileTypes::byteCountText(*byteCount);
    if (duration)
        parts << formatDuration(*duration);
    // A file type without a label comes back as an empty part; left in, it would put a separator
    // at the start of the line.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Returns the scroll area to be placed by the caller and sets `content` to the layout inside it,
// where the page's widgets go. Whatever `content` pointed to before is overwritten, not read.
QWidget* page(const QString& objectName, QWidget* parent, QBoxLayout*& content)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    // Makes the body follow the width of the viewport, so paragraphs wrap instead of causing a
    // sideways scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    PaletteWidgets::followBackground(*scroll->viewport(), Palette::pageBackground);
    auto* body = new QWidget(scroll);
    auto* centring = new QHBoxLayout(body);
    centring->setContentsMargins(32, 24, 32, 24);
    auto* column = new QWidget(body);
    // Keeps lines readable in a wide window: a viewport of 800 leaves 736 between the margins, of
    // which the column takes 600; one of 500 leaves 436, and the column takes it all.
    column->setMaximumWidth(600);
    content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    // Aligned to the top, so a short page keeps its natural height instead of being spread over
    // the whole viewport.
    centring->addWidget(column, 1, Qt::AlignTop);
    // Comes after the body has its layout, as QScrollArea requires, and passes ownership of the
    // body to the scroll area.
    scroll->setWidget(body);
    return scroll;
}

} // namespace import_components
} // namespace keldra
