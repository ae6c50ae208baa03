/*
 * Draws a card of tappable rows and rebuilds its buttons when the row data changes. The
 * constructor and setRows() both go through rebuild(), which makes one button per row and keeps
 * buttons_ in the order of rows_. Painting is split: paintEvent() draws the card and hairlines on
 * the widget itself, while the buttons above it show only their labels and chevron. The press
 * style fades a button with its children, so the card behind a held row keeps its colour.
 */
#include "threads/views/MailRows.h"

#include "threads/views/MailPressStyle.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int rowHorizontalPadding = 16;
constexpr int rowVerticalPadding = 14;
constexpr int rowsCornerRadius = 16;
constexpr int rowChevronSize = 13;
constexpr int rowMaximumLines = 2;

const QColor chevronGrey(196, 196, 199);

// A row's button: its labels are children, so the button itself draws nothing.
class MailRowButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

QLabel* clippedLabel(const QString& objectName, const QString& text, const QFont& font, const QColor& color,
                     QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // With a line spacing of 20 the label stops at 40, and the rest of a long text is cut off.
    label->setMaximumHeight(QFontMetrics(font).lineSpacing() * rowMaximumLines);
    // Presses pass through the label to the row's button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Labels::setTextColor(*label, color);
    return label;
}

} // namespace

const Color& mailFill()
{
    static const Color fill = SystemColors::label().withOpacity(0.06);
    return fill;
}

const Color& mailHairline()
{
    static const Color hairline = SystemColors::label().withOpacity(0.12);
    return hairline;
}

MailRows::MailRows(std::vector<MailRow> rows, std::function<void(const MailRow&)> onTap, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), onTap_(std::move(onTap))
{
    // rebuild() adds the buttons to this layout, so it has to exist first.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void MailRows::setRows(std::vector<MailRow> rows)
{
    // Equal rows keep their buttons, so a refresh with the same data does not disturb one being
    // held down.
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    rebuild();
}

void MailRows::rebuild()
{
    // Deleting a button also takes it out of the layout. The list is cleared next because its
    // pointers now dangle.
    for (QAbstractButton* button : buttons_)
        delete button;
    buttons_.clear();
    for (std::size_t position = 0; position < rows_.size(); ++position) {
        QAbstractButton* button = makeButton(rows_[position], position == 0);
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
    setVisible(!rows_.empty());
    update();
}

QAbstractButton* MailRows::makeButton(const MailRow& row, bool isFirst)
{
    auto* button = new MailRowButton(this);
    button->setObjectName(QStringLiteral("mail-row"));
    button->setAccessibleName(row.title);
    button->setEnabled(row.isEnabled);
    button->setCursor(Qt::PointingHandCursor);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(clippedLabel(QStringLiteral("mail-row-title"), row.title,
                                  Fonts::system(17, isFirst ? QFont::Bold : QFont::Normal), Palette::ink(), button));
    if (row.detail)
        texts->addWidget(clippedLabel(QStringLiteral("mail-row-detail"), *row.detail, Fonts::system(13),
                                      Palette::mutedInk(), button));

    auto* chevron = new QLabel(button);
    chevron->setPixmap(Symbols::pixmap(QStringLiteral("chevron.right"), rowChevronSize, chevronGrey, devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(rowHorizontalPadding, rowVerticalPadding, rowHorizontalPadding, rowVerticalPadding);
    line->setSpacing(8);
    line->addLayout(texts, 1);
    line->addSpacing(8);
    line->addWidget(chevron, 0, Qt::AlignVCenter);

    MailPressStyle::apply(*button, disabledOpacity);
    // A disabled button never clicks.
    connect(button, &QAbstractButton::clicked, this, [this, row] {
        if (onTap_)
            onTap_(row);
    });
    return button;
}

void MailRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), rowsCornerRadius, rowsCornerRadius);
    painter.fillPath(card, mailFill().current());
    // The test uses index + 1 because size() - 1 would wrap around for an empty list. The last row
    // gets no line.
    for (std::size_t index = 0; index + 1 < buttons_.size(); ++index) {
        const QRect row = buttons_[index]->geometry();
        // bottom() is the last pixel row inside the button, so + 1 gives the shared edge and -
        // 0.25 centres the line on it: a row at 0 with height 50 gets a line from 49.75 to 50.25.
        // It is indented on the left only.
        painter.fillRect(QRectF(row.left() + rowHorizontalPadding, row.bottom() + 1 - 0.25, row.width() - rowHorizontalPadding, 0.5),
                         mailHairline().current());
    }
}

} // namespace keldra
