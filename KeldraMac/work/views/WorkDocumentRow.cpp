/*
 * Builds one row of a document list from left to right: icon, title, kind with age, a stretch,
 * then either a closed mark or a WorkStatusLine. The constructor creates the widgets and sets
 * their texts once, and TitleFirstFit then decides at layout time which of them give up width.
 * applyColors() runs at the end of construction and again at each appearance change, and redraws
 * the icon and text colours from the stored document. The static helpers keep no state, so other
 * rows can use them too.
 */
#include "work/views/WorkDocumentRow.h"

#include "core/PlainTextFromMarkdown.h"
#include "documents/AssetKindColors.h"
#include "api/models/AssetKindDefinition.h"
#include "platform/DateFormatter.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"
#include "work/views/TitleFirstFit.h"
#include "work/views/WorkStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace keldra {

namespace {

constexpr int iconSize = 12;

} // namespace

WorkDocumentRow::WorkDocumentRow(WorkAsset document, WorkStatusResult status, Timestamp now, QWidget* parent)
    : QWidget(parent)
    , document_(std::move(document))
    , closed_(document_.isSettled())
    , icon_(new QLabel(this))
    , title_(Labels::plainText(QStringLiteral("plan-document-title"), Fonts::system(13, QFont::Medium), this))
    , detail_(Labels::plainText(QStringLiteral("plan-document-detail"), Fonts::system(11), this))
{
    setObjectName(QStringLiteral("plan-document"));
    // Worked out once from `now`, so the spoken and the shown age agree; neither moves on while
    // the row lives.
    const QString ageText = age(document_, now);
    setAccessibleName(spokenLabel(document_, status, ageText));
    QHBoxLayout* row = iconLine(*this, *icon_);
    title_->setText(plainTextFromMarkdown(document_.displayTitle()));
    row->addWidget(title_);
    detail_->setText(document_.kindLabel() + QStringLiteral(" · ") + ageText);
    row->addWidget(detail_);
    // The kind and age follow the title; the room left stands between them and the mark.
    row->addSpacing(8);
    row->addStretch(1);
    // Whichever widget ends the row, TitleFirstFit needs it as the last to give way.
    QWidget* trailing = nullptr;
    if (const std::optional<QString> closed = closedMark(document_)) {
        mark_ = Labels::plainText(QStringLiteral("plan-document-mark"), Fonts::system(11, QFont::Medium), this);
        mark_->setText(*closed);
        trailing = mark_;
    } else {
        trailing = new WorkStatusLine(status, this);
    }
    row->addWidget(trailing);
    // With 100 points left beside the title and the spacing, a trailing widget wanting 60 keeps
    // them all, and a detail wanting 80 is held to 40.
    TitleFirstFit::install(*this, *title_, {detail_, trailing});
    connect(&Appearance::shared(), &Appearance::changed, this, &WorkDocumentRow::applyColors);
    applyColors();
}

QHBoxLayout* WorkDocumentRow::iconLine(QWidget& row, QLabel& icon)
{
    // Constructed on `row`, the layout becomes the row's own and belongs to it, so call this once
    // per row.
    auto* line = new QHBoxLayout(&row);
    line->setContentsMargins(0, 5, 0, 5);
    line->setSpacing(8);
    icon.setFixedWidth(18);
    icon.setAlignment(Qt::AlignCenter);
    line->addWidget(&icon);
    return line;
}

std::optional<QString> WorkDocumentRow::closedMark(const WorkAsset& document)
{
    // Archived is tested first: a document both archived and sent reads "Archived".
    if (document.isArchived())
        return QStringLiteral("Archived");
    if (document.isSent())
        return QStringLiteral("Sent");
    return std::nullopt;
}

// A closed mark silences the status. A sent document might read "Budget, Note, Sent, 2 days ago",
// even when its status has text.
QString WorkDocumentRow::spokenLabel(const WorkAsset& document, const WorkStatusResult& status, const QString& age)
{
    QStringList parts{document.displayTitle(), document.kindLabel()};
    if (const std::optional<QString> closed = closedMark(document))
        parts << *closed;
    else if (const std::optional<QString> text = status.text())
        parts << *text;
    parts << age;
    return parts.join(QStringLiteral(", "));
}

QString WorkDocumentRow::age(const WorkAsset& document, Timestamp now)
{
    return date_formatter::relativeAbbreviated(document.updatedAt, now, QLocale());
}

void WorkDocumentRow::applyColors()
{
    const QString type = document_.assetType.toLower();
    const QColor iconColor = closed_ ? Palette::tertiaryLabel()
                                     : assetKindColors(type).first.resolve(Appearance::shared().isDark());
    // The colour and the pixel density are baked into the pixmap, so it must be drawn anew when
    // the appearance changes.
    icon_->setPixmap(Symbols::pixmap(AssetKindDefinition::symbolFor(type), iconSize, iconColor, devicePixelRatioF()));
    Labels::setTextColor(*title_, closed_ ? Palette::secondaryLabel() : Palette::label());
    Labels::setTextColor(*detail_, Palette::tertiaryLabel());
    // Null while a WorkStatusLine ends the row; that one colours itself.
    if (mark_)
        Labels::setTextColor(*mark_, Palette::secondaryLabel());
}

} // namespace keldra
