#include "auth/views/AddAccountControl.h"

#include "ui/ProgressSpinner.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Symbols.h"
#include "ui/SystemColors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace keldra {

AddAccountControl::AddAccountControl(QWidget* parent)
    : QPushButton(parent)
    , progress_(new ProgressSpinner(SystemColors::accent().current(), this, 16))
    , icon_(new QLabel(this))
    , title_(new QLabel(QStringLiteral("Add Account"), this))
    , menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("settings-accounts-add"));
    setAccessibleName(QStringLiteral("Add Account"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menu_->setObjectName(QStringLiteral("settings-accounts-add-menu"));
    for (ServerEnvironment environment : server_environment::allCases()) {
        QAction* item = menu_->addAction(server_environment::label(environment).replace(u'&', QLatin1String("&&")));
        connect(item, &QAction::triggered, this, [this, environment] { emit addRequested(environment); });
    }
    title_->setFont(Fonts::system(14, QFont::Medium));
    // Inside a button a label would take the button text role.
    title_->setForegroundRole(QPalette::WindowText);
    progress_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(progress_);
    layout->addWidget(icon_);
    layout->addWidget(title_);
    // Drawn wider (the picture it folds as), the label keeps to the leading edge.
    layout->addStretch();
    for (QWidget* child : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(title_)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QPushButton::clicked, this, &AddAccountControl::activate);
    connect(&Appearance::shared(), &Appearance::changed, this, &AddAccountControl::restyle);
    restyle();
}

void AddAccountControl::setOffersEnvironments(bool offers)
{
    offersEnvironments_ = offers;
}

void AddAccountControl::setAdding(bool adding)
{
    progress_->setVisible(adding);
    icon_->setVisible(!adding);
}

bool AddAccountControl::isAdding() const
{
    return !progress_->isHidden();
}

QSize AddAccountControl::sizeHint() const
{
    return layout()->sizeHint();
}

void AddAccountControl::activate()
{
    if (offersEnvironments_)
        menu_->popup(mapToGlobal(rect().bottomLeft()));
    else
        emit addRequested(std::nullopt);
}

void AddAccountControl::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        restyle();
}

void AddAccountControl::restyle()
{
    const QColor accent = (isEnabled() ? SystemColors::accent() : SystemColors::tertiaryLabel()).current();
    icon_->setPixmap(Symbols::pixmap(QStringLiteral("plus"), 13, accent, devicePixelRatioF()));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, accent);
    title_->setPalette(palette);
    progress_->setTint(accent);
}

// The label is the whole button: no frame, no menu indicator.
void AddAccountControl::paintEvent(QPaintEvent*)
{
}

} // namespace keldra
