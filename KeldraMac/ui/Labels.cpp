#include "ui/Labels.h"

#include "ui/KeptLabel.h"
#include "ui/KeptPushButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

namespace keldra::Labels {

namespace {

QLabel* setUpPlainText(QLabel* label, const QString& objectName, const QFont& font)
{
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

QLabel* plainText(const QString& objectName, const QFont& font, QWidget* parent)
{
    return setUpPlainText(new QLabel(parent), objectName, font);
}

QLabel* keptText(const QString& objectName, const QFont& font, QWidget* parent)
{
    return setUpPlainText(new KeptLabel(parent), objectName, font);
}

namespace {

QPushButton* setUpPlainButton(QPushButton* button, const QString& objectName, const QString& title, const QFont& font)
{
    button->setText(menuText(title));
    button->setObjectName(objectName);
    // No accessible name of its own: the button's is its text, with "&&" read as "&", and it
    // follows every later setText().
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

QPushButton* plainButton(const QString& objectName, const QString& title, const QFont& font, QWidget* parent)
{
    return setUpPlainButton(new QPushButton(parent), objectName, title, font);
}

QPushButton* keptButton(const QString& objectName, const QString& title, const QFont& font, QWidget* parent)
{
    return setUpPlainButton(new KeptPushButton(parent), objectName, title, font);
}

void setTextColor(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // Buttons draw their titles in ButtonText, and so does a label inside a button (its foreground
    // follows the button's background role); a disabled button keeps the style's dimmed ink.
    if (qobject_cast<QAbstractButton*>(&widget)) {
        palette.setColor(QPalette::Active, QPalette::ButtonText, color);
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, color);
    } else {
        palette.setColor(QPalette::ButtonText, color);
    }
    widget.setPalette(palette);
}

QString menuText(QString text)
{
    return text.replace(u'&', QLatin1String("&&"));
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace keldra::Labels
