/*
 * Holds what the launcher's modes share: key handling, the button that names the current mode, and
 * the pieces of a mode's header. A mode view calls modeButton() while it builds its header; that
 * also makes the menu layer over the view and wires its opening to heightChanged(). The card that
 * holds the view can then ask sizeHint() again, which grows while the menu is open. The
 * launcher_parts functions build plain widgets owned by the parent they are given.
 */
#include "launcher/views/LauncherModeMenu.h"

#include "launcher/LauncherController.h"
#include "launcher/views/LauncherModeMenuLayer.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace keldra {

// Other keys return false, so a mode's handleKey() can go on to test its own keys.
bool LauncherModeView::closeOrOpen(const QKeyEvent& event, LauncherController& launcher,
                                   const std::function<void()>& open)
{
    switch (event.key()) {
    case Qt::Key_Escape:
        launcher.dismiss(LauncherDismissReason::cancel);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open();
        return true;
    default:
        return false;
    }
}

// The layer is a child of the view, not of the button's parent, so it can cover the whole view.
// modeMenu_ holds one layer, so a view calls this once.
LauncherModeButton* LauncherModeView::modeButton(LauncherController& launcher, LauncherMode current, QWidget* parent)
{
    auto* button = new LauncherModeButton(current, parent);
    modeMenu_ = new LauncherModeMenuLayer(launcher, current, *this);
    connect(button, &QToolButton::clicked, modeMenu_, &LauncherModeMenuLayer::toggle);
    connect(modeMenu_, &LauncherModeMenuLayer::openChanged, this, &LauncherModeView::heightChanged);
    return button;
}

// A closed menu needs 0, which leaves the layout's own hint as it is. An open one raises a shorter
// hint to its need but does not lower a taller one.
QSize LauncherModeView::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    if (modeMenu_)
        hint.setHeight(std::max(hint.height(), modeMenu_->neededHeight()));
    return hint;
}

LauncherModeButton::LauncherModeButton(LauncherMode current, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("launcher-mode-button"));
    // Two modes remain beside the current one, so joining with " or " reads right: for Search it
    // gives "Create New or Import".
    QStringList others;
    for (LauncherMode mode : {LauncherMode::search, LauncherMode::create, LauncherMode::importFile}) {
        if (mode != current)
            others.append(title(mode));
    }
    setAccessibleName(QStringLiteral("Mode: ") + title(current));
    setAccessibleDescription(QStringLiteral("Opens a menu to switch to ") + others.join(QStringLiteral(" or ")));
    setToolTip(QStringLiteral("Switch between Search, Create New and Import"));
    // The icon carries a picture for plain and for doubled pixel density, so it stays sharp on
    // either screen.
    QIcon face;
    for (const qreal ratio : {1.0, 2.0})
        face.addPixmap(drawFace(symbol(current), ratio));
    setIcon(face);
    setIconSize(faceSize);
    setAutoRaise(true);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 6px 0; }"));
    setCursor(Qt::PointingHandCursor);
}

QPixmap LauncherModeButton::drawFace(const QString& symbol, qreal ratio)
{
    // At ratio 2 the 26 by 16 face has 52 by 32 pixels. Once the ratio is set, the painter works
    // in the 26 by 16 units.
    QPixmap face(faceSize * ratio);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QPointF(0, 0), Symbols::pixmap(symbol, 16, Palette::faintInk(), ratio));
    // The small chevron after it: a little fainter, and narrowed to 85 % about its centre.
    QColor chevronInk = Palette::faintInk();
    chevronInk.setAlphaF(0.8);
    const QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.down"), 8, chevronInk, ratio);
    // The target starts at 19, is 6.8 wide and so ends at 25.8, inside the face's 26; its top is
    // (16 - 8) / 2 = 4. The source rectangle counts device pixels, so it takes in the whole
    // chevron at either ratio.
    painter.drawPixmap(QRectF(16 + 3, (faceSize.height() - 8) / 2.0, 8 * 0.85, 8), chevron, QRectF(chevron.rect()));
    return face;
}

QString LauncherModeButton::title(LauncherMode mode)
{
    switch (mode) {
    case LauncherMode::search:
        return QStringLiteral("Search");
    case LauncherMode::create:
        return QStringLiteral("Create New");
    case LauncherMode::importFile:
        return QStringLiteral("Import");
    // The hidden state has no title and gives an empty string.
    case LauncherMode::hidden:
        break;
    }
    return {};
}

QString LauncherModeButton::symbol(LauncherMode mode)
{
    switch (mode) {
    case LauncherMode::search:
        return QStringLiteral("magnifyingglass");
    case LauncherMode::create:
        return QStringLiteral("plus.circle");
    case LauncherMode::importFile:
        return QStringLiteral("square.and.arrow.down");
    case LauncherMode::hidden:
        break;
    }
    return {};
}

namespace launcher_parts {

QLineEdit* field(const QString& objectName, const QString& placeholder, const QString& accessibleName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(accessibleName);
    edit->setFont(Fonts::named(QStringLiteral("Charter-Roman"), 16));
    edit->setFrame(false);
    // Starting from the field's own palette keeps the roles not set here. The transparent base
    // lets the surface behind the field show through.
    QPalette colors = edit->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::strongText());
    colors.setColor(QPalette::PlaceholderText, Palette::faintInk());
    edit->setPalette(colors);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    return edit;
}

QLabel* keyCap(const QString& key, const QColor& ink, QWidget* parent)
{
    QLabel* cap = Labels::keptText(QStringLiteral("launcher-key-cap"), Fonts::system(11, QFont::Medium), parent);
    cap->setText(key);
    QColor fill = Palette::quietFill();
    fill.setAlphaF(0.7);
    // The fill is written with its alpha, since the plain form of name() would drop the 0.7. The
    // ink is written in that plain form, so an alpha in it is lost.
    cap->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; padding: 2px 6px; color: %2; }")
                           .arg(fill.name(QColor::HexArgb), ink.name()));
    // What the key does is said by the control it belongs to.
    accessibility::setHidden(cap, true);
    // Keeps the cap at its text's size; the header row would otherwise be free to stretch it.
    cap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cap->setAlignment(Qt::AlignCenter);
    return cap;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    QColor color = Palette::faintHairline();
    color.setAlphaF(0.6);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(color.name(QColor::HexArgb)));
    return line;
}

QWidget* headerRow(QWidget* parent, QWidget* leading, QLineEdit* field, std::initializer_list<QWidget*> trailing)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(56);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(8);
    layout->addWidget(leading);
    // The field alone has a stretch factor, so spare width goes to it and the controls after it
    // stay at the trailing edge.
    layout->addWidget(field, 1);
    for (QWidget* widget : trailing)
        layout->addWidget(widget);
    layout->addWidget(keyCap(QStringLiteral("esc"), Palette::faintInk(), row));
    return row;
}

void clear(QLayout& layout)
{
    discardLayoutItems(layout);
}

QLabel* noMatchLine(QWidget* parent)
{
    // The line is made without text; whoever shows it sets the words.
    QLabel* line = Labels::plainText(QStringLiteral("launcher-no-match"), Fonts::named(QStringLiteral("Charter-Roman"), 14), parent);
    line->setAlignment(Qt::AlignCenter);
    line->setFixedHeight(96);
    Labels::setTextColor(*line, Palette::faintInk());
    return line;
}

} // namespace launcher_parts

} // namespace keldra
