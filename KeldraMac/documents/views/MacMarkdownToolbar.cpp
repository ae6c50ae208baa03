/*
 * Lays out a row of buttons that pass a format to a callback, and draws their symbols in the
 * palette's colours. No button pointers are kept: each format or history button carries a dynamic
 * property, and later passes search the direct children and read it to know what to enable or
 * draw. The undo state is a snapshot, so a toolbar made by following takes a new one whenever the
 * router reports a change. Enabled states must be set before colouring, because the undo and redo
 * glyphs take their colour from them.
 */
#include "documents/views/MacMarkdownToolbar.h"

#include "documents/MacEditorCommandRouter.h"
#include "ui/Appearance.h"
#include "ui/BareToolButton.h"
#include "ui/Palette.h"
#include "ui/ShortcutText.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace keldra {

namespace {

constexpr int buttonSide = 28;
constexpr int glyphSize = 12;

// A format button has the first property, undo and redo have the second, and the heading menu has
// neither; applyColors tells the three kinds apart by this.
const char* const formatProperty = "markdownFormat";
const char* const historyKindProperty = "isUndo";

QString plainStyle()
{
    // Qt's own menu arrow is hidden because headingIcon draws a chevron into the icon.
    return QStringLiteral("QToolButton { border: none; background: transparent; padding: 0px; }"
                          "QToolButton::menu-indicator { image: none; width: 0px; }");
}

// A vertical separator 16 points high with 4 points on each side.
class ToolbarDivider : public QWidget {
public:
    explicit ToolbarDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("toolbar-divider"));
        setFixedSize(9, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(4, 0, 1, height()), Palette::separator());
    }
};

// The heading menu's face: two symbols side by side, 3 points apart.
QIcon headingIcon(const QColor& color)
{
    // The width is 12 for the text symbol, 3 for the gap and 8 for the chevron, 23 in all. The
    // pixmap has twice as many pixels each way, and the ratio of 2 lets the painter below work in
    // points.
    QPixmap face(QSize(23, 12) * 2);
    face.setDevicePixelRatio(2);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    // Target rectangles are in points, source rectangles in the symbol's pixels: 12 points at
    // scale 2 are 24 pixels. The chevron, 8 high, starts at 2 to sit in the middle of the 12.
    painter.drawPixmap(QRectF(0, 0, 12, 12), Symbols::pixmap(QStringLiteral("textformat.size"), 12, color, 2),
        QRectF(0, 0, 24, 24));
    painter.drawPixmap(QRectF(15, 2, 8, 8), Symbols::pixmap(QStringLiteral("chevron.down"), 8, color, 2),
        QRectF(0, 0, 16, 16));
    return QIcon(face);
}

} // namespace

MacMarkdownToolbar::History MacMarkdownToolbar::History::read(std::shared_ptr<MacEditorCommandRouter> router)
{
    // The document whose undo history the command acts on, while the router may still act.
    const auto liveDocument = [](const MacEditorCommandRouter* current) -> QTextDocument* {
        if (!current || !current->isActive() || !current->target())
            return nullptr;
        return current->target()->textView.data();
    };
    History history;
    if (const QTextDocument* document = liveDocument(router.get())) {
        history.canUndo = document->isUndoAvailable();
        history.canRedo = document->isRedoAvailable();
    }
    // The closure holds a share of the router, so the router lives as long as the snapshot does.
    // The document is looked up at the call, so a target changed since the snapshot is the one
    // that is undone.
    history.undo = [router, liveDocument] {
        if (QTextDocument* document = liveDocument(router.get()))
            document->undo();
    };
    history.redo = [router, liveDocument] {
        if (QTextDocument* document = liveDocument(router.get()))
            document->redo();
    };
    return history;
}

MacMarkdownToolbar::MacMarkdownToolbar(std::function<void(MarkdownFormat)> onFormat, bool embedded,
                                       std::optional<History> history, QWidget* parent)
    : QWidget(parent)
    , onFormat_(std::move(onFormat))
    , embedded_(embedded)
    , history_(std::move(history))
{
    setObjectName(QStringLiteral("markdown-toolbar"));
    // An embedded toolbar keeps its own width inside the host's row; otherwise it spans the width
    // it is given.
    setSizePolicy(embedded_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    build();
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMarkdownToolbar::applyColors);
    // build makes the buttons without icons, so the first colouring is also what gives them their
    // symbols.
    applyColors();
}

const std::vector<MarkdownFormat>& MacMarkdownToolbar::inlineFormats()
{
    // The order here is the order of the buttons. The list is built on the first call and lives
    // until the program ends, so the returned reference stays valid.
    static const std::vector<MarkdownFormat> formats{MarkdownFormat::bold, MarkdownFormat::italic,
        MarkdownFormat::strikethrough, MarkdownFormat::code};
    return formats;
}

const std::vector<MarkdownFormat>& MacMarkdownToolbar::blockFormats()
{
    static const std::vector<MarkdownFormat> formats{MarkdownFormat::bulletList, MarkdownFormat::numberedList,
        MarkdownFormat::blockquote};
    return formats;
}

void MacMarkdownToolbar::build()
{
    // The layout has to exist before any of the add methods run, since they reach it through
    // layout().
    auto* row = new QHBoxLayout(this);
    row->setSpacing(2);
    row->setContentsMargins(embedded_ ? QMargins() : QMargins(16, 4, 16, 4));
    // Without a history there are no undo and redo buttons, and setHistory later does nothing.
    if (history_) {
        addHistoryButton(true);
        addHistoryButton(false);
        addDivider();
    }
    addHeadingMenu();
    addDivider();
    for (const MarkdownFormat format : inlineFormats())
        addFormatButton(format);
    addDivider();
    for (const MarkdownFormat format : blockFormats())
        addFormatButton(format);
    addDivider();
    addFormatButton(MarkdownFormat::link);
    addDivider();
    addFormatButton(MarkdownFormat::clearFormatting);
    if (!embedded_)
        row->addStretch(1);
}

void MacMarkdownToolbar::addDivider()
{
    layout()->addWidget(new ToolbarDivider(this));
}

void MacMarkdownToolbar::addFormatButton(MarkdownFormat format)
{
    auto* button = new BareToolButton(this);
    button->setObjectName(QStringLiteral("format-") + markdown_format::id(format));
    // Stored as an int, and cast back to the format in applyColors.
    button->setProperty(formatProperty, int(format));
    button->setToolTip(markdown_format::helpText(format));
    button->setAccessibleName(markdown_format::helpText(format));
    button->setFixedSize(buttonSide, buttonSide);
    button->setIconSize(QSize(glyphSize, glyphSize));
    // A click must not take the keyboard focus from the editor whose selection is about to be
    // formatted.
    button->setFocusPolicy(Qt::NoFocus);
    // The hand shows over format buttons only.
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QToolButton::clicked, this, [this, format] {
        // An empty std::function throws when called, so a toolbar built without a callback ignores
        // the click.
        if (onFormat_)
            onFormat_(format);
    });
    layout()->addWidget(button);
}

void MacMarkdownToolbar::addHistoryButton(bool isUndo)
{
    auto* button = new BareToolButton(this);
    button->setObjectName(isUndo ? QStringLiteral("undo-edit") : QStringLiteral("redo-edit"));
    button->setProperty(historyKindProperty, isUndo);
    button->setToolTip(isUndo ? ShortcutText::hint(tr("Undo"), Qt::CTRL | Qt::Key_Z)
                              : ShortcutText::hint(tr("Redo"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    button->setAccessibleName(button->toolTip());
    button->setFixedSize(buttonSide, buttonSide);
    button->setIconSize(QSize(glyphSize, glyphSize));
    button->setFocusPolicy(Qt::NoFocus);
    // history_ is read unchecked here: build calls this method only when a history was given.
    button->setEnabled(isUndo ? history_->canUndo : history_->canRedo);
    connect(button, &QToolButton::clicked, this, [this, isUndo] {
        // A copy: undoing takes a new snapshot, which replaces the one being called.
        const std::function<void()> action = isUndo ? history_->undo : history_->redo;
        if (action)
            action();
    });
    layout()->addWidget(button);
}

MacMarkdownToolbar* MacMarkdownToolbar::following(std::shared_ptr<MacEditorCommandRouter> router, bool embedded,
                                                  QWidget* parent)
{
    // The router must not be null, since the callback calls it unchecked. The callback and the
    // connection below each hold a share of it, so it lives at least as long as the toolbar; the
    // connection ends with the toolbar, its context object.
    auto* toolbar = new MacMarkdownToolbar([router](MarkdownFormat format) { router->apply(format); }, embedded,
                                           History::read(router), parent);
    connect(router.get(), &MacEditorCommandRouter::historyChanged, toolbar,
            [toolbar, router] { toolbar->setHistory(History::read(router)); });
    return toolbar;
}

void MacMarkdownToolbar::setHistory(History history)
{
    if (!history_)
        return;
    history_ = std::move(history);
    // Property lookup gives an invalid QVariant for the format buttons and the heading menu, which
    // keep their enabled state. A valid one is true for undo and false for redo.
    for (QToolButton* button : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (const QVariant kind = button->property(historyKindProperty); kind.isValid())
            button->setEnabled(kind.toBool() ? history_->canUndo : history_->canRedo);
    }
    // Has to follow the loop: a redo button that was just disabled is redrawn in the fainter ink
    // because isEnabled is now false.
    applyColors();
}

void MacMarkdownToolbar::addHeadingMenu()
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("heading-menu"));
    button->setAccessibleName(tr("Heading"));
    // A press opens the menu at once; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFixedSize(40, buttonSide);
    button->setIconSize(QSize(23, 12));
    button->setStyleSheet(plainStyle());
    button->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("heading-menu-list"));
    const std::pair<QString, MarkdownFormat> items[] = {
        {tr("Heading 1"), MarkdownFormat::heading1},
        {tr("Heading 2"), MarkdownFormat::heading2},
        {tr("Heading 3"), MarkdownFormat::heading3},
    };
    for (const auto& [title, format] : items) {
        QAction* action = menu->addAction(title);
        action->setObjectName(markdown_format::id(format));
        // The init capture copies the format: a C++17 lambda cannot capture a structured binding
        // by its name.
        connect(action, &QAction::triggered, this, [this, format = format] {
            if (onFormat_)
                onFormat_(format);
        });
    }
    button->setMenu(menu);
    layout()->addWidget(button);
}

void MacMarkdownToolbar::applyColors()
{
    const QColor enabled = Palette::mutedInk();
    const QColor disabled = Palette::faintestInk();
    for (QToolButton* button : findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (const QVariant format = button->property(formatProperty); format.isValid()) {
            button->setIcon(Symbols::icon(markdown_format::symbol(MarkdownFormat(format.toInt())), glyphSize, enabled));
        } else if (const QVariant kind = button->property(historyKindProperty); kind.isValid()) {
            const QString symbol = kind.toBool() ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("arrow.uturn.forward");
            // Drawn in the disabled colour for both modes, so the style does not fade it further.
            QIcon icon;
            const QColor color = button->isEnabled() ? enabled : disabled;
            const QPixmap glyph = Symbols::pixmap(symbol, glyphSize, color, devicePixelRatioF());
            icon.addPixmap(glyph, QIcon::Normal);
            icon.addPixmap(glyph, QIcon::Disabled);
            button->setIcon(icon);
        } else {
            // Any direct child button with neither property gets the heading face, so a new kind
            // of button needs a property and a branch of its own.
            button->setIcon(headingIcon(enabled));
        }
    }
    // The background of a toolbar that is not embedded is painted from the palette too, so it is
    // repainted along with the icons.
    update();
}

void MacMarkdownToolbar::paintEvent(QPaintEvent*)
{
    // An embedded toolbar paints nothing, which leaves the host's background showing.
    if (embedded_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelBackground());
}

} // namespace keldra
