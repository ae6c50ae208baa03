/*
 * Builds the row of a plan step once, from the look it is given, and reports wishes to open or
 * close it through a callback. The row does not change its own state: a click or an arrow key only
 * calls setOpen_, and the chevron turns when the owner makes a new row with the other look. The
 * same parts that are laid out are also gathered as words for assistive tools.
 */
#include "tasks/views/PlanStepRow.h"

#include "tasks/TaskActionTypeStyle.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/IconFillStyle.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "ui/TintedChip.h"
#include "work/views/WorkStatusLine.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace keldra {

namespace {

constexpr int planTypeTileSide = 24;

class PlanTypeTile : public QWidget {
public:
    PlanTypeTile(TaskActionType type, QWidget* parent)
        : QWidget(parent)
        , type_(type)
    {
        setFixedSize(planTypeTileSide, planTypeTileSide);
        const QString name = task_action_type::displayName(type);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(rect());
        painter.setPen(Qt::NoPen);
        // Worked out at each paint, so a repaint after a change between light and dark takes the
        // fitting gradient.
        painter.setBrush(IconFillStyle{task_action_type::tintBackground(type_)}.gradient(tile, Appearance::shared().isDark()));
        painter.drawRoundedRect(tile, 6, 6);
        const QPixmap symbol = Symbols::pixmap(task_action_type::systemImage(type_), 11, task_action_type::tint(type_),
                                               devicePixelRatioF());
        // The pixmap is made in device pixels, so it is centred by its logical size: at a ratio of
        // 2, a pixmap 20 pixels wide counts as 10 and starts at (24 - 10) / 2 = 7.
        const QSizeF size = symbol.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
    }

private:
    TaskActionType type_;
};

QLabel* planStepChevron(bool open, QWidget* parent)
{
    auto* chevron = new QLabel(parent);
    chevron->setPixmap(Symbols::turnedPixmap(QStringLiteral("chevron.right"), 10, Palette::tertiaryLabel(), open ? 90 : 0,
                                             chevron->devicePixelRatioF()));
    chevron->setFixedWidth(10);
    chevron->setAlignment(Qt::AlignCenter);
    return chevron;
}

} // namespace

QWidget* planTypeIcon(TaskActionType type, QWidget* parent)
{
    return new PlanTypeTile(type, parent);
}

PlanStepRow::PlanStepRow(const Look& look, std::function<void(bool open)> setOpen, QWidget* parent)
    : PlainButton(parent)
    , open_(look.open)
    , setOpen_(std::move(setOpen))
{
    // The row takes whatever width it is given, and its height follows from how the title wraps in
    // that width.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    setPadding(QMargins(0, 2, 0, 2));
    auto* content = new QWidget;
    content->setSizePolicy(policy);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(planStepChevron(look.open, content));
    line->addWidget(planTypeIcon(look.type, content));
    auto* title = new LineLimitedLabel(2, content);
    title->setObjectName(QStringLiteral("plan-step-title"));
    title->setFont(Fonts::system(13, QFont::Medium));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Palette::label());
    title->setPalette(palette);
    title->setFullText(look.title);
    line->addWidget(title, 1);
    line->addSpacing(8);
    // The title comes first because it becomes the accessible name; mid(1) below leaves it out of
    // the description, which then starts with the type's name, followed by "Recommended" and the
    // status text where there are any.
    QStringList spoken{look.title, task_action_type::displayName(look.type)};
    if (look.recommended) {
        auto* pill = new TintedChip(tr("Recommended"), Fonts::system(10, QFont::DemiBold), Palette::accent(), 0.12,
                                    QMargins(6, 2, 6, 2), 8, content);
        pill->setObjectName(QStringLiteral("plan-recommended"));
        line->addWidget(pill);
        spoken << pill->text();
    }
    if (look.status) {
        auto* status = new WorkStatusLine(*look.status, content);
        line->addWidget(status);
        if (const std::optional<QString> text = look.status->text())
            spoken << *text;
    }
    setContent(content);
    setAccessibleName(look.title);
    setAccessibleDescription(spoken.mid(1).join(QStringLiteral(", ")));
    // open_ stays as it was built, so this asks for the opposite of what the row shows. The
    // callback is called unchecked and must be set.
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen_(!open_); });
}

void PlanStepRow::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
        const bool open = event->key() == Qt::Key_Right;
        // Right on an open step changes nothing, yet the key is still accepted, so it does not
        // travel on to the parent.
        if (open != open_)
            setOpen_(open);
        event->accept();
        return;
    }
    PlainButton::keyPressEvent(event);
}

} // namespace keldra
