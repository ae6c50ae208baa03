/*
 * Puts a rename card over a content widget and takes it away again. The modifier's refresh()
 * compares the isPresented_ binding with overlay_ and builds a new backdrop and card or fades the
 * present one out. Cancel, rename and a click on the backdrop all end in setPresented(), which
 * writes the binding and then refreshes. Typed text goes straight into the text binding, so
 * onRename_ takes no argument. After the flag is changed from elsewhere, refresh() has to be
 * called for it to show.
 */
#include "ui/MacRenameDialog.h"

#include "ui/Appearance.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int renameFadeMilliseconds = 150;


// Gives the colour as #rrggbb for a style sheet; any alpha is dropped.
QString rgb(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

// The two strings fill %1 and %2 in a single call; the numbers then take the lowest markers left,
// the radius %3 and the padding %4.
void styleRenameDialogButton(QPushButton& button, const QString& text, const QString& fill, int radius, int horizontalPadding)
{
    button.setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                        " padding: 6px %4px; }")
                             .arg(text, fill)
                             .arg(radius)
                             .arg(horizontalPadding));
}

// The dimmed area under the card; a click on it, outside the card, is the caller's to handle.
class RenameBackdrop final : public QWidget {
public:
    RenameBackdrop(QWidget* parent, std::function<void()> onClick)
        : QWidget(parent)
        , onClick_(std::move(onClick))
    {
        setObjectName(QStringLiteral("rename-dialog-backdrop"));
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 71)); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting the press keeps Qt from passing it on to the content widget, the backdrop's
        // parent.
        event->accept();
        onClick_();
    }

private:
    std::function<void()> onClick_;
};

} // namespace

MacRenameDialog::MacRenameDialog(QString title, QString placeholder, Binding<QString> text,
                                 std::function<void()> onCancel, std::function<void()> onRename, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , onCancel_(std::move(onCancel))
    , onRename_(std::move(onRename))
    , title_(Labels::plainText(QStringLiteral("rename-dialog-title"), Fonts::named(QStringLiteral("Charter-Bold"), 17),
                               this))
    , field_(new QLineEdit(this))
    , cancel_(Labels::plainButton(QStringLiteral("rename-dialog-cancel"), tr("Cancel"), Fonts::system(13),
                                           this))
    , rename_(Labels::plainButton(QStringLiteral("rename-dialog-rename"), tr("Rename"),
                                           Fonts::system(13, QFont::DemiBold), this))
{
    setObjectName(QStringLiteral("rename-dialog"));
    setFixedWidth(340);
    title_->setText(title);
    field_->setObjectName(QStringLiteral("rename-dialog-field"));
    field_->setPlaceholderText(placeholder);
    field_->setFont(Fonts::system(14));
    // Filled once, when the card is built; the card does not follow later changes of the binding.
    field_->setText(text_.get());
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(rename_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(title_);
    column->addWidget(field_);
    column->addLayout(buttons);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    // textEdited fires for the user's edits and not for setText(), so filling the field from code
    // writes nothing back.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) { text_.set(typed); });
    // Neither callback is tested before it is called, here or in keyPressEvent(), so both must be
    // callable.
    connect(cancel_, &QPushButton::clicked, this, [this] { onCancel_(); });
    connect(rename_, &QPushButton::clicked, this, [this] { onRename_(); });
    // The style sheets hold the colours as text, so a change of appearance has to rebuild them; a
    // repaint alone would keep the old ones.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRenameDialog::applyColors);
    applyColors();
}

// The field and the buttons leave Escape and Return to the card.
void MacRenameDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter on the numeric keypad arrives with KeypadModifier, so that one is let through. Return
    // with Shift, for example, goes to the base class.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        onCancel_();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onRename_();
        break;
    default:
        // The base class ignores the key, and the return skips accept() below, so the key can go
        // on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// A click on the card stays on the card.
void MacRenameDialog::mousePressEvent(QMouseEvent* event)
{
    // Qt hands an unaccepted press to the parent, here the backdrop, which would close the dialog.
    event->accept();
}

void MacRenameDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(card);
}

void MacRenameDialog::applyColors()
{
    Labels::setTextColor(*title_, Palette::headingInk());
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 8px;"
                                         " padding: 8px 10px; }")
                              .arg(rgb(Palette::mutedSurface()), rgb(Palette::border())));
    styleRenameDialogButton(*cancel_, rgb(Palette::mutedInk()), QStringLiteral("transparent"), 0, 12);
    styleRenameDialogButton(*rename_, QStringLiteral("white"), rgb(Palette::accent()), 6, 14);
    update();
}

MacRenameDialogModifier::MacRenameDialogModifier(QWidget* content, Binding<bool> isPresented, QString title,
                                                 QString placeholder, Binding<QString> text,
                                                 std::function<void()> onRename)
    : QObject(content)
    , content_(content)
    , isPresented_(std::move(isPresented))
    , title_(std::move(title))
    , placeholder_(std::move(placeholder))
    , text_(std::move(text))
    , onRename_(std::move(onRename))
{
    // The filter lets the overlay follow the content's size. The refresh after it shows the dialog
    // at once if the binding is already true.
    content->installEventFilter(this);
    refresh();
}

MacRenameDialogModifier::~MacRenameDialogModifier()
{
    // The overlay is a child of content_, not of this object, so it has to be deleted explicitly.
    delete overlay_;
}

void MacRenameDialogModifier::refresh()
{
    // When the flag and the overlay agree, neither branch runs, so repeated calls do no harm.
    if (isPresented_.get() && !overlay_)
        present();
    else if (!isPresented_.get() && overlay_)
        dismiss();
}

MacRenameDialog* MacRenameDialogModifier::dialog() const
{
    // Null from the start of a dismissal, even while the old card is still fading out.
    return overlay_ ? overlay_->findChild<MacRenameDialog*>() : nullptr;
}

void MacRenameDialogModifier::present()
{
    auto* backdrop = new RenameBackdrop(content_, [this] { setPresented(false); });
    auto* card = new MacRenameDialog(
        title_, placeholder_, text_, [this] { setPresented(false); },
        [this] {
            // Runs while the flag is still set and the card is in place; the dismissal follows.
            onRename_();
            setPresented(false);
        },
        backdrop);
    auto* centre = new QVBoxLayout(backdrop);
    centre->addWidget(card, 0, Qt::AlignCenter);
    // No layout manages the backdrop within content_, so its size is set by hand here and again in
    // eventFilter().
    backdrop->setGeometry(content_->rect());
    backdrop->show();
    backdrop->raise();
    overlay_ = backdrop;
    card->field()->setFocus();
    // The first call, with a zero duration, sets the starting point for the 150 ms fade that
    // follows.
    fade::to(backdrop, 0, 0);
    fade::to(backdrop, 1, renameFadeMilliseconds);
}

void MacRenameDialogModifier::dismiss()
{
    QPointer<QWidget> leaving = overlay_;
    // Cleared before the fade, so a refresh() within those 150 ms can present a new card while the
    // old one is still leaving.
    overlay_ = nullptr;
    // A click on the fading overlay would otherwise call setPresented(false) again and could close
    // a newly opened card.
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->clearFocus();
    // Deleted from the event loop: the dismissal may come from inside the card's own key or click.
    fade::to(leaving, 0, renameFadeMilliseconds, [leaving] {
        // The guarded pointer is null if the backdrop was destroyed during the fade, for instance
        // together with content_.
        if (!leaving)
            return;
        leaving->hide();
        leaving->deleteLater();
    });
}

void MacRenameDialogModifier::setPresented(bool presented)
{
    // The binding is written first, because refresh() decides by reading it back.
    isPresented_.set(presented);
    refresh();
}

bool MacRenameDialogModifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize && overlay_)
        overlay_->setGeometry(content_->rect());
    // The event is only observed; passing on the base class result lets the content widget handle
    // its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace keldra
