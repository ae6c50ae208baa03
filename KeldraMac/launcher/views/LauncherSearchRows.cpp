#include "launcher/views/LauncherSearchRows.h"

#include "api/models/AssetKindDefinition.h"
#include "core/Clock.h"
#include "core/Overloaded.h"
#include "documents/AssetKindColors.h"
#include "email/EmailLabels.h"
#include "launcher/views/LauncherRowStagger.h"
#include "search/MacBrowse.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"
#include "ui/Symbols.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

namespace keldra {

namespace {

// Between the parts of a kept line's key.
const QChar gap(0x1f);

} // namespace

LauncherKindTile launcherKindTile(const MacBrowseItem& item)
{
    switch (item.kind()) {
    case MacSearchKind::thread:
        return {QStringLiteral("book"), Palette::accent(), std::nullopt};
    case MacSearchKind::memory:
        return {QStringLiteral("timelapse"), Palette::purple(), std::nullopt};
    case MacSearchKind::chat:
        return {QStringLiteral("bubble.left"), Palette::blue(), std::nullopt};
    case MacSearchKind::task:
        return {QStringLiteral("checkmark.square"), Palette::brightGreen(), std::nullopt};
    case MacSearchKind::person:
        return {QStringLiteral("person.crop.circle"), Palette::softOrange(), std::nullopt};
    case MacSearchKind::document:
        break;
    }
    if (!item.documentType)
        return {QStringLiteral("doc.text"), Palette::violet(), std::nullopt};
    const QString type = item.documentType->toLower();
    const auto [from, to] = assetKindColors(type);
    return {AssetKindDefinition::symbolFor(type), Qt::white, std::pair{from.current(), to.current()}};
}

namespace {

QString accessibleText(const MacSearchRow& row)
{
    return std::visit(Overloaded{[](const MacBrowseItem& item) { return mac_browse::launcherAccessibilityLabel(item); },
                                 [](const MacSearchEmailRow& email) {
                                     return QStringLiteral("Email, ") + email.email.subject + QStringLiteral(", from ") +
                                            emailSenderName(email.email.from);
                                 },
                                 [](const MacSearchAction& action) { return action.title(); },
                                 [](const MacSearchInfo& info) {
                                     return info.detail ? info.title + QStringLiteral(". ") + *info.detail : info.title;
                                 },
                                 [](const MacSearchLoadingRow& loading) { return loading.text; }},
                      row.value);
}

void drawText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags | Qt::TextSingleLine, QFontMetrics(font).elidedText(text.simplified(), Qt::ElideRight, rect.width()));
}

void drawTile(QPainter& painter, const QRect& tile, const LauncherKindTile& kind)
{
    painter.setPen(Qt::NoPen);
    if (kind.gradient) {
        QLinearGradient fill(tile.topLeft(), tile.bottomRight());
        fill.setColorAt(0, kind.gradient->first);
        fill.setColorAt(1, kind.gradient->second);
        painter.setBrush(fill);
    } else {
        QColor fill = kind.colour;
        fill.setAlphaF(0.10);
        painter.setBrush(fill);
    }
    painter.drawRoundedRect(tile, 8, 8);
    const QPixmap symbol = Symbols::pixmap(kind.symbol, 14, kind.colour, painter.device()->devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(tile.center().x() - size.width() / 2 + 0.5, tile.center().y() - size.height() / 2 + 0.5), symbol);
}

QString ageText(const MacBrowseItem& item, const QTimeZone& zone)
{
    return mac_search_section::relativeTimeText(item.date, Clock::system().now(), QLocale(), zone);
}

// The tile, the title over the detail line, then the status mark and the age at the trailing end.
void paintItem(QPainter& painter, const QRect& rect, const MacBrowseItem& item, const QString& detail, const QString& age)
{
    const QRect tile(rect.left() + 12, rect.center().y() - 16, 32, 32);
    drawTile(painter, tile, launcherKindTile(item));
    const QFont small = Fonts::system(11);
    const QFontMetrics metrics(small);
    int trailing = rect.right() - 12;
    for (const QString& text : {age, item.statusLabel().value_or(QString())}) {
        if (text.isEmpty())
            continue;
        const int width = metrics.horizontalAdvance(text) + 2;
        drawText(painter, QRect(trailing - width, rect.top(), width, rect.height()), text, small, Palette::faintInk(),
                 Qt::AlignRight | Qt::AlignVCenter);
        trailing -= width + 12;
    }
    const QRect text(tile.right() + 13, rect.top() + 6, trailing + 4 - tile.right() - 13, rect.height() - 12);
    const QFont titleFont = Fonts::named(QStringLiteral("Charter-Bold"), 14);
    if (detail.isEmpty()) {
        drawText(painter, text, item.displayTitle(), titleFont, Palette::ink());
        return;
    }
    drawText(painter, text.adjusted(0, 0, 0, -text.height() / 2), item.displayTitle(), titleFont, Palette::ink());
    drawText(painter, text.adjusted(0, text.height() / 2, 0, 0), detail, Fonts::system(12), Palette::faintInk());
}

// The selection's wash. Where it lies on whole pixels (at rest) it is copied: rasterising the
// rounded shape wakes the paint threads, which every frame with a selection then waits for.
void drawWash(QPainter& painter, const QRectF& shape, const QColor& fill)
{
    const QTransform transform = painter.combinedTransform();
    const QRectF onDevice = transform.mapRect(shape);
    if (transform.type() > QTransform::TxTranslate || onDevice != QRectF(onDevice.toRect())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, 10, 10);
        return;
    }
    painter.translate(shape.topLeft());
    RoundedRectPixmap{.size = shape.size(), .radius = 10, .fill = fill}.draw(painter);
    painter.translate(-shape.topLeft());
}

QString emailSender(const EmailSearchItem& email)
{
    return email.incomplete.value_or(false) ? QStringLiteral("Message") : emailSenderName(email.from);
}

// Four lines in the row's 74 points: sender and date, subject, the snippet and the account, the
// last two only when there is something to show.
void paintEmail(QPainter& painter, const QRect& rect, const MacSearchEmailRow& row, const QTimeZone& zone)
{
    const EmailSearchItem& email = row.email;
    const QRect tile(rect.left() + 12, rect.top() + 6, 32, 32);
    QColor fill = Palette::accent();
    fill.setAlphaF(0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 8, 8);
    const QPixmap symbol = Symbols::pixmap(QStringLiteral("mail.stack"), 14, Palette::accent(), painter.device()->devicePixelRatioF());
    const QSizeF size = symbol.deviceIndependentSize();
    painter.drawPixmap(QPointF(tile.center().x() - size.width() / 2 + 0.5, tile.center().y() - size.height() / 2 + 0.5), symbol);

    const int left = tile.right() + 12;
    const int width = rect.right() - left - 12;
    const QString date = emailListDate(email.date, Clock::system().now(), zone);
    const QFont dateFont = Fonts::system(11);
    const int dateWidth = date.isEmpty() ? 0 : QFontMetrics(dateFont).horizontalAdvance(date) + 8;
    drawText(painter, QRect(left, rect.top() + 5, width - dateWidth, 17), emailSender(email),
             Fonts::system(12, QFont::DemiBold), Palette::labelGrey());
    if (!date.isEmpty())
        drawText(painter, QRect(rect.right() - 12 - dateWidth, rect.top() + 5, dateWidth, 17), date, dateFont,
                 Palette::mutedInk(), Qt::AlignRight | Qt::AlignVCenter);
    const QString subject = email.incomplete.value_or(false) ? QStringLiteral("Details couldn't be loaded")
                            : email.subject.trimmed().isEmpty() ? QStringLiteral("(no subject)")
                                                                : email.subject;
    drawText(painter, QRect(left, rect.top() + 22, width, 20), subject, Fonts::named(QStringLiteral("Charter-Bold"), 14),
             Palette::strongText());
    int top = rect.top() + 43;
    if (!email.snippet.isEmpty()) {
        drawText(painter, QRect(left, top, width, 15), email.snippet, Fonts::system(12), Palette::secondaryText());
        top += 15;
    }
    if (row.showAccount)
        drawText(painter, QRect(left, top, width, 14), email.accountEmail, Fonts::system(11), Palette::mutedInk());
}

void paintAction(QPainter& painter, const QRect& rect, const MacSearchAction& action)
{
    const QPixmap symbol = Symbols::pixmap(action.icon(), 13, Palette::accent(), painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(rect.left() + 20, rect.center().y() - symbol.deviceIndependentSize().height() / 2), symbol);
    QString title = action.title();
    if (action.kind == MacSearchAction::Kind::askKeldra)
        title += QStringLiteral(": ") + action.query;
    drawText(painter, rect.adjusted(48, 0, -12, 0), title, Fonts::system(13), Palette::accent());
}

void paintInfo(QPainter& painter, const QRect& rect, const MacSearchInfo& info)
{
    if (info.isNotice) {
        drawText(painter, rect.adjusted(20, 0, -12, 0), info.title, Fonts::system(12), Palette::mutedInk());
        return;
    }
    const QPixmap symbol = Symbols::pixmap(info.icon, 20, Palette::faintInk(), painter.device()->devicePixelRatioF());
    painter.drawPixmap(QPointF(rect.center().x() - symbol.deviceIndependentSize().width() / 2, rect.top() + 12), symbol);
    drawText(painter, QRect(rect.left() + 12, rect.top() + 40, rect.width() - 24, 20), info.title,
             Fonts::system(13, QFont::DemiBold), Palette::strongText(), Qt::AlignCenter);
    if (info.detail)
        drawText(painter, QRect(rect.left() + 12, rect.top() + 62, rect.width() - 24, 20), *info.detail, Fonts::system(12),
                 Palette::faintInk(), Qt::AlignCenter);
}

} // namespace

void LauncherSearchRows::setSections(const std::vector<MacSearchSection>& sections, MacSearchScope scope)
{
    beginResetModel();
    scope_ = scope;
    lines_.clear();
    tops_.clear();
    slideFrom_ = -1;
    selectableCount_ = 0;
    int position = 0;
    for (const MacSearchSection& section : sections) {
        if (section.title)
            lines_.push_back({section, std::nullopt, -1, -1});
        for (const MacSearchRow& row : section.rows)
            lines_.push_back({std::nullopt, row, row.isSelectable() ? selectableCount_++ : -1, position++});
    }
    int top = 0;
    for (const Line& line : lines_) {
        tops_.push_back(top);
        top += line.row ? mac_search_section::rowHeight(*line.row) : headerHeight;
    }
    endResetModel();
}

void LauncherSearchRows::slideFrom(int line, qreal progress)
{
    slideFrom_ = progress >= 1 ? -1 : line;
    slideProgress_ = progress;
}

std::optional<std::pair<qreal, qreal>> LauncherSearchRows::highlight() const
{
    const int to = lineOfSelectable(selection_);
    if (to < 0)
        return std::nullopt;
    const auto height = [this](int line) { return qreal(mac_search_section::rowHeight(*lines_[size_t(line)].row)); };
    if (slideFrom_ < 0 || slideFrom_ >= int(lines_.size()) || !lines_[size_t(slideFrom_)].row)
        return std::pair{qreal(tops_[size_t(to)]), height(to)};
    const auto at = [this](qreal a, qreal b) { return a + (b - a) * slideProgress_; };
    return std::pair{at(tops_[size_t(slideFrom_)], tops_[size_t(to)]), at(height(slideFrom_), height(to))};
}

void LauncherSearchRows::setSelection(int selection)
{
    slideFrom_ = -1;
    const int before = lineOfSelectable(selection_);
    selection_ = selection;
    const int after = lineOfSelectable(selection_);
    for (int line : {before, after}) {
        if (line >= 0)
            emit dataChanged(index(line), index(line), {selectedRole});
    }
}

int LauncherSearchRows::lineOfSelectable(int selectable) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].selectable == selectable && selectable >= 0)
            return int(i);
    }
    return -1;
}

std::optional<MacSearchRow> LauncherSearchRows::selectableRow(int selectable) const
{
    const int line = lineOfSelectable(selectable);
    if (line < 0)
        return std::nullopt;
    return lines_[size_t(line)].row;
}

int LauncherSearchRows::totalHeight() const
{
    int height = 0;
    for (const Line& line : lines_)
        height += line.row ? mac_search_section::rowHeight(*line.row) : headerHeight;
    return height;
}

int LauncherSearchRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant LauncherSearchRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(lines_.size()))
        return {};
    const Line& line = lines_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (line.header)
            return line.header->title.value_or(QString());
        return accessibleText(*line.row);
    case Qt::SizeHintRole:
        return QSize(0, line.row ? mac_search_section::rowHeight(*line.row) : headerHeight);
    case selectedRole:
        return line.selectable >= 0 && line.selectable == selection_;
    default:
        return {};
    }
}

LauncherSearchRowDelegate::LauncherSearchRowDelegate(LauncherRowStagger* stagger, QObject* parent)
    : QStyledItemDelegate(parent), stagger_(stagger)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(parent)) {
        view->viewport()->installEventFilter(this);
        viewport_ = view->viewport();
    }
}

bool LauncherSearchRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport_)
        return QStyledItemDelegate::eventFilter(watched, event);
    if (event->type() == QEvent::Paint)
        zone_.reset();
    return false;
}

const QTimeZone& LauncherSearchRowDelegate::zone() const
{
    if (!zone_)
        zone_ = QTimeZone::systemTimeZone();
    return *zone_;
}

void LauncherSearchRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* rows = qobject_cast<const LauncherSearchRows*>(index.model());
    if (!rows)
        return;
    const LauncherSearchRows::Line& line = rows->line(index.row());
    const QRect rect = option.rect.adjusted(8, 0, -8, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (line.header) {
        QString title = line.header->title.value_or(QString()).toUpper();
        if (line.header->detail)
            title += QStringLiteral("  · ") + *line.header->detail;
        paintOnce(*painter, rect, QStringLiteral("header") + gap + title, [&title](QPainter& onto, const QRect& area) {
            drawText(onto, area.adjusted(12, 8, -12, 0), title, Fonts::system(10, QFont::DemiBold), Palette::faintInk());
        });
        painter->restore();
        return;
    }
    if (stagger_) {
        const LauncherRowStagger::Look look = stagger_->look(line.row->id(), line.position);
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->translate(0, look.offset);
    }
    // The wash may lie across this line and the next while it slides: each draws its own part.
    if (const auto wash = rows->highlight(); wash && line.selectable >= 0) {
        const qreal top = option.rect.top() + wash->first - rows->lineTop(index.row());
        const QRectF shape(rect.left(), top + 1, rect.width(), wash->second - 2);
        if (shape.intersects(option.rect)) {
            QColor fill = Palette::accent();
            fill.setAlphaF(0.12);
            painter->save();
            painter->setClipRect(option.rect);
            drawWash(*painter, shape, fill);
            painter->restore();
        }
    }
    std::visit(Overloaded{[&](const MacBrowseItem& item) { paintItemOnce(*painter, rect, item, rows->scope()); },
                          [&](const MacSearchEmailRow& email) { paintEmail(*painter, rect, email, zone()); },
                          [&](const MacSearchAction& action) {
                              paintOnce(*painter, rect, QStringLiteral("action") + gap + action.icon() + gap + action.title() + gap + action.query,
                                        [&action](QPainter& onto, const QRect& area) { paintAction(onto, area, action); });
                          },
                          [&](const MacSearchInfo& info) { paintInfo(*painter, rect, info); },
                          [&](const MacSearchLoadingRow& loading) {
                              drawText(*painter, rect.adjusted(20, 0, -12, 0), loading.text, Fonts::system(12),
                                       Palette::faintInk());
                          }},
               line.row->value);
    painter->restore();
}

void LauncherSearchRowDelegate::paintItemOnce(QPainter& painter, const QRect& rect, const MacBrowseItem& item,
                                              MacSearchScope scope) const
{
    const QString age = ageText(item, zone());
    const QString detail = mac_browse::launcherDetailText(item, scope);
    const QString key = item.id() + gap + item.displayTitle() + gap + item.statusLabel().value_or(QString()) + gap +
                        detail + gap + age + gap + item.documentType.value_or(QString());
    paintOnce(painter, rect, key, [&](QPainter& onto, const QRect& area) { paintItem(onto, area, item, detail, age); });
}

void LauncherSearchRowDelegate::paintOnce(QPainter& painter, const QRect& rect, const QString& shown,
                                          const std::function<void(QPainter&, const QRect&)>& paint) const
{
    constexpr qsizetype kept = 256;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QString key = shown + gap + QString::number(rect.width()) + gap + QString::number(rect.height()) + gap +
                        QString::number(ratio);
    auto found = lineImages_.find(key);
    // A line seen once is drawn in place: while typing most rows show only once, and making their
    // images would cost each keystroke more than it saves.
    if (found == lineImages_.end()) {
        if (lineImages_.size() >= kept)
            lineImages_.clear();
        lineImages_.insert(key, QImage());
        paint(painter, rect);
        return;
    }
    if (found->isNull()) {
        QImage image(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter drawing(&image);
        drawing.setRenderHint(QPainter::Antialiasing);
        paint(drawing, QRect(QPoint(0, 0), rect.size()));
        drawing.end();
        *found = image;
    }
    painter.drawImage(rect.topLeft(), *found);
}

QSize LauncherSearchRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(option.rect.width(), index.data(Qt::SizeHintRole).toSize().height());
}

} // namespace keldra
