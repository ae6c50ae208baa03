/*
 * Builds a titled group: a header button or a plain title above a card that stacks the given rows
 * with hairlines between them. A click on the header runs the owner's callback, and the owner's
 * answer comes back through setOpen, where the card, the caret and the accessibility state change
 * together. The constructor ends with the same setOpen, so the first state takes that path too.
 * The card and the dividers read their colours while painting; the title's colour is set again
 * when Appearance changes.
 */
#include "ui/MacTemplateGroup.h"

#include "ui/AccessibilityHiding.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/SectionCaret.h"
#include "ui/Unfold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr qreal groupCardRadius = 10;

// The rounded card behind the rows with its hairline outline; rows are clipped to its corners.
class TemplateCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), groupCardRadius, groupCardRadius);
        painter.fillPath(card, Palette::panelBackground());
        painter.setPen(QPen(Palette::border(), 0.5));
        // A 0.5 wide pen straddles its path, so the path is moved in by 0.25: the stroke then
        // covers 0 to 0.5 and none of it falls outside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), groupCardRadius, groupCardRadius);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), groupCardRadius, groupCardRadius);
        // The rows are child widgets that paint over the card, so the card's own painting cannot
        // round them; the mask does, and it has to be rebuilt for each size.
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
};

// A hairline between two rows, starting at the rows' title column.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("template-divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(MacTemplateGroup::dividerInset, 0, width() - MacTemplateGroup::dividerInset, 1),
            Palette::separator());
    }
};

// The foldable header: title, flexible space, caret; the whole row is the button.
class GroupHeader : public QPushButton {
public:
    GroupHeader(const QString& title, QWidget* parent);
};

// The header reads as one heading named by the title that a press folds, with nothing inside it.
QAccessibleInterface* headerFactory(const QString& className, QObject* object)
{
    // GroupHeader declares no Q_OBJECT, so Qt knows it by QPushButton's class name and the
    // dynamic_cast has to tell it from other push buttons. A null answer leaves the object to Qt's
    // other factories.
    if (className != QLatin1String(QPushButton::staticMetaObject.className()))
        return nullptr;
    auto* header = dynamic_cast<GroupHeader*>(object);
    if (!header || accessibility::isHidden(header))
        return nullptr;
    return new ButtonAccessible(header, QAccessible::Heading);
}

GroupHeader::GroupHeader(const QString& title, QWidget* parent)
    : QPushButton(parent)
{
    // The static runs the installation once for the process, with the first header made, however
    // many groups follow.
    [[maybe_unused]] static const bool described = (QAccessible::installFactory(headerFactory), true);
    setObjectName(QStringLiteral("template-group-header"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
}

QLabel* titleLabel(const QString& title, QWidget* parent)
{
    QLabel* label = Labels::plainText(QStringLiteral("template-group-title"), Fonts::system(13, QFont::DemiBold), parent);
    label->setText(title);
    Labels::setTextColor(*label, Palette::mutedInk());
    return label;
}

} // namespace

MacTemplateGroup::MacTemplateGroup(QString title, bool isOpen, std::function<void()> toggle, std::vector<QWidget*> rows,
                                   QWidget* parent)
    : QWidget(parent)
    , title_(std::move(title))
    , isOpen_(isOpen)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QLabel* label = nullptr;
    if (toggle) {
        auto* header = new GroupHeader(title_, this);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(4, 0, 4, 0);
        label = titleLabel(title_, header);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label);
        row->addStretch();
        caret_ = new SectionCaret(isOpen_, 10, header);
        row->addWidget(caret_);
        // QPushButton takes its size hint from its own text, which is empty here, and not from the
        // layout inside it; without this minimum the title could be cut.
        header->setMinimumHeight(label->sizeHint().height());
        connect(header, &QPushButton::clicked, this, [this, toggle = std::move(toggle)] {
            // The owner may answer with setOpen; the owner's own changes come at once.
            folding_ = true;
            // setOpen animates when called inside this call; an owner that answers later gets the
            // change at once. folding_ is written again afterwards, so the group must still exist
            // when the callback returns.
            toggle();
            folding_ = false;
        });
        headerButton_ = header;
        layout->addWidget(header);
    } else {
        auto* plain = new QWidget(this);
        auto* row = new QHBoxLayout(plain);
        row->setContentsMargins(4, 0, 4, 0);
        label = titleLabel(title_, plain);
        accessibility::markHeading(label);
        row->addWidget(label);
        layout->addWidget(plain);
    }

    card_ = new TemplateCard(this);
    card_->setObjectName(QStringLiteral("template-card"));
    auto* stack = new QVBoxLayout(card_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Three rows give two dividers, one row none. Adding a row to the card's layout makes the card
    // its parent.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            stack->addWidget(new RowDivider(card_));
        stack->addWidget(rows[i]);
    }
    layout->addWidget(card_);
    connect(&Appearance::shared(), &Appearance::changed, this, [this, label] {
        Labels::setTextColor(*label, Palette::mutedInk());
        update();
    });
    setOpen(isOpen_);
}

void MacTemplateGroup::setOpen(bool isOpen)
{
    const int milliseconds = folding_ ? motion::standard : 0;
    isOpen_ = isOpen;
    if (isOpen_)
        unfold::open(card_, milliseconds);
    else
        unfold::close(card_, milliseconds);
    if (caret_)
        caret_->setOpen(isOpen_, milliseconds);
    if (headerButton_) {
        // Read as expanded or collapsed, as every disclosure is.
        headerButton_->setProperty("open", isOpen_);
        // The event names which states changed, not their new values, and a fold flips both. The
        // property is set first, so a reader that answers the event finds the new value.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(headerButton_, changed);
        QAccessible::updateAccessibility(&event);
        headerButton_->setAccessibleDescription(isOpen_ ? tr("Hides this section") : tr("Shows this section"));
    }
}

int MacTemplateGroup::dividerCount() const
{
    // Looks at the card's own children, so a widget of the same name deeper inside a row is not
    // counted.
    return int(card_->findChildren<QWidget*>(QStringLiteral("template-divider"), Qt::FindDirectChildrenOnly).size());
}

} // namespace keldra
