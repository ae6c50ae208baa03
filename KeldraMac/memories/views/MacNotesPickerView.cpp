/*
 * Shows a fixed-size panel that lists memories, narrows them by the typed search and hands a
 * clicked one to a callback. Showing the panel connects the view model to the account database and
 * starts its observation; hiding it stops that. A change in the model or in the search text leads
 * to rebuild(), which refills the map of listed memories, gives the ids to the lazy list and then
 * picks which of three panes is visible. The list asks for rows by id, and each row is built from
 * that map, so the map has to be filled before the list gets its keys.
 */
#include "memories/views/MacNotesPickerView.h"

#include "app/AppDependencies.h"
#include "core/Clock.h"
#include "memories/MemoriesViewModel.h"
#include "platform/DateFormatter.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LazyColumn.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int pickerWidth = 300;
constexpr int pickerHeight = 400;

// One memory: type symbol, title and snippet, then the date or, when attached, a tick.
class MemoryRow : public QAbstractButton {
public:
    // The row keeps its own copy of the memory, so it can still paint and report it while the
    // picker's map is being refilled.
    MemoryRow(MemoryItem memory, bool isAttached, QString date, QWidget* parent)
        : QAbstractButton(parent)
        , memory_(std::move(memory))
        , isAttached_(isAttached)
        , date_(std::move(date))
    {
        // The name is built from the id once and present() does not renew it, so a row may only
        // ever be given newer data of the same memory.
        setObjectName(QStringLiteral("notes-picker-row-") + memory_.id);
        setAccessibleName(memory_.title);
        // A disabled button emits no clicked signal, which is what keeps an attached memory from
        // being picked by mouse or keyboard.
        setEnabled(!isAttached_);
        setCursor(isAttached_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const MemoryItem& memory() const { return memory_; }
    bool isAttached() const { return isAttached_; }

    // A row kept across a new list shows the memory as it now is.
    void present(MemoryItem memory, QString date)
    {
        // The attached state is left as it was made: the set of attached ids is filled only when
        // the panel is constructed.
        memory_ = std::move(memory);
        date_ = std::move(date);
        setAccessibleName(memory_.title);
        // The size hint depends on whether there is a snippet, so a memory that gains or loses one
        // needs its row laid out again, not just repainted.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // The height is the text block, at least 16, plus 8 above and 8 below, rounded up so that
        // fractional font heights are not cut. With a title 16 high and a snippet 13 high it is 16
        // + 2 + 13 + 16 = 47; without the snippet it is 32.
        qreal text = QFontMetricsF(titleFont()).height();
        if (!memory_.snippet.isEmpty())
            text += 2 + QFontMetricsF(snippetFont()).height();
        return {pickerWidth - 16, int(std::ceil(std::max(text, 16.0) + 16))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isAttached_) {
            QPainterPath background;
            background.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(background, Palette::shared()[Palette::Entry::mutedSurface].withOpacity(0.5).current());
        }
        const qreal midY = height() / 2.0;
        // The 13-wide icon sits in a slot 20 wide, hence the 3.5 on its left. With 8 before and 8
        // after the slot, the text starts at x = 36.
        qreal x = 8;
        const QPixmap icon = Symbols::pixmap(MacNotesPickerView::typeSymbol(memory_.type), 13,
            isAttached_ ? Palette::faintestInk() : Palette::accent(), devicePixelRatioF());
        painter.drawPixmap(QRectF(x + 3.5, midY - 6.5, 13, 13), icon, icon.rect());
        x += 20 + 8;

        // The right-hand part is measured first and the text gets what is left. In an attached row
        // 284 wide the tick starts at 284 - 8 - 13 = 263, which leaves 263 - 8 - 36 = 219 for the
        // text. A date too wide for the row would make this negative, so it stops at 0.
        const qreal trailingWidth = isAttached_ ? 13 : QFontMetricsF(dateFont()).horizontalAdvance(date_);
        const qreal trailingX = width() - 8 - trailingWidth;
        const qreal textWidth = std::max(0.0, trailingX - 8 - x);
        const qreal titleHeight = QFontMetricsF(titleFont()).height();
        // The gap of 2 above the snippet is counted in here so that title and snippet are centred
        // as one block; it is taken off again when the snippet's own rectangle is drawn.
        const qreal snippetHeight = memory_.snippet.isEmpty() ? 0 : 2 + QFontMetricsF(snippetFont()).height();
        const qreal top = midY - (titleHeight + snippetHeight) / 2;
        painter.setFont(titleFont());
        painter.setPen(isAttached_ ? Palette::faintInk() : Palette::bodyInk());
        painter.drawText(QRectF(x, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(titleFont()).elidedText(memory_.title, Qt::ElideRight, textWidth));
        if (!memory_.snippet.isEmpty()) {
            painter.setFont(snippetFont());
            painter.setPen(Palette::faintInk());
            // simplified() turns line breaks and runs of spaces into single spaces, since the row
            // has height for just one line of snippet.
            painter.drawText(QRectF(x, top + titleHeight + 2, textWidth, snippetHeight - 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(snippetFont()).elidedText(memory_.snippet.simplified(), Qt::ElideRight, textWidth));
        }
        if (isAttached_) {
            const QPixmap tick = Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 13,
                                                 Palette::accent(), devicePixelRatioF());
            painter.drawPixmap(QRectF(trailingX, midY - 6.5, 13, 13), tick, tick.rect());
        } else {
            painter.setFont(dateFont());
            painter.setPen(Palette::faintestInk());
            // The extra 1 of width keeps rounding of the measured text from cutting off the end of
            // the date.
            painter.drawText(QRectF(trailingX, 0, trailingWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, date_);
        }
    }

private:
    static QFont titleFont() { return Fonts::system(13, QFont::Medium); }
    static QFont snippetFont() { return Fonts::system(11); }
    static QFont dateFont() { return Fonts::system(10); }

    MemoryItem memory_;
    bool isAttached_;
    QString date_;
};

// A hairline across the full width in the separator colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::separator());
    }
};

// The rounded search box.
class SearchBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is drawn half to each side of its path, so the box is drawn in by 0.5 to
        // keep the whole border inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Palette::border(), 1));
        painter.setBrush(Palette::mutedSurface());
        painter.drawRoundedRect(box, 8, 8);
    }
};

// Draws a symbol in a colour fetched on each paint. It holds the palette function rather than a
// QColor, so a repaint after a change of appearance picks up the new colour; a stored colour would
// stay as it was.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(QString name, int size, QColor (*color)(), QWidget* parent)
        : QWidget(parent)
        , name_(std::move(name))
        , size_(size)
        , color_(color)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPixmap glyph = Symbols::pixmap(name_, size_, color_(), devicePixelRatioF());
        painter.drawPixmap(QRectF(rect()), glyph, glyph.rect());
    }

private:
    QString name_;
    int size_;
    QColor (*color_)();
};

} // namespace

// The three panes are stacked in one column, and rebuild() shows one at a time. deps and a clock
// passed in are not owned but are used long after construction, on each show and for each date
// label, so both must outlive the panel.
MacNotesPickerView::MacNotesPickerView(QSet<QString> alreadyAttachedIds, std::function<void(MemoryItem)> onSelect,
                                       std::function<void()> onDismiss, const AppDependencies* deps, QWidget* parent,
                                       const Clock* clock)
    : QWidget(parent)
    , alreadyAttachedIds_(std::move(alreadyAttachedIds))
    , onSelect_(std::move(onSelect))
    , onDismiss_(std::move(onDismiss))
    , deps_(deps)
    , clock_(clock ? *clock : Clock::system())
    , viewModel_(new MemoriesViewModel(this))
{
    setObjectName(QStringLiteral("notes-picker"));
    setFixedSize(pickerWidth, pickerHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // This stretch and the one added at the end are found again in rebuild() by position, first
    // and last, so further widgets belong between them.
    layout->addStretch(0);

    auto* field = new QWidget(this);
    auto* fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(12, 12, 12, 8);
    searchBox_ = new SearchBox(field);
    auto* boxLayout = new QHBoxLayout(searchBox_);
    boxLayout->setContentsMargins(12, 8, 12, 8);
    boxLayout->setSpacing(8);
    boxLayout->addWidget(new SymbolLabel(QStringLiteral("magnifyingglass"), 13, &Palette::faintInk, searchBox_));
    searchField_ = new QLineEdit(searchBox_);
    searchField_->setObjectName(QStringLiteral("notes-picker-search"));
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(tr("Search memories..."));
    searchField_->setFont(Fonts::system(13));
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    boxLayout->addWidget(searchField_, 1);
    fieldLayout->addWidget(searchBox_);
    layout->addWidget(field);

    layout->addWidget(new Divider(this));

    loading_ = new QWidget(this);
    auto* loadingLayout = new QVBoxLayout(loading_);
    loadingLayout->addStretch();
    auto* spinner = new ProgressSpinner(Palette::faintInk(), loading_);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingText_ = Labels::plainText(QStringLiteral("notes-picker-loading"), Fonts::system(12), loading_);
    loadingText_->setText(tr("Loading memories..."));
    loadingText_->setContentsMargins(0, 8, 0, 0);
    loadingLayout->addWidget(loadingText_, 0, Qt::AlignHCenter);
    loadingLayout->addStretch();
    layout->addWidget(loading_, 1);

    // Rows are made as they come near the visible part: the list has no size limit.
    list_ = new LazyColumn([this](const QString& id, QWidget* parent) { return makeRow(id, parent); }, this);
    list_->setObjectName(QStringLiteral("notes-picker-list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSpacing(2);
    // The left and right margins of 8 are the 16 that a row takes off the panel width in its size
    // hint.
    list_->setColumnMargins(QMargins(8, 8, 8, 8));
    // The panel's own fill shows through: the scroll area would paint its content in the window colour.
    list_->widget()->setAutoFillBackground(false);
    layout->addWidget(list_, 1);

    empty_ = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setSpacing(8);
    emptyLayout->addWidget(new SymbolLabel(QStringLiteral("doc.text.magnifyingglass"), 24, &Palette::faintestInk, empty_),
                           0, Qt::AlignHCenter);
    emptyText_ = Labels::plainText(QStringLiteral("notes-picker-empty"), Fonts::system(13, QFont::Medium), empty_);
    emptyLayout->addWidget(emptyText_, 0, Qt::AlignHCenter);
    // With a fixed height this pane cannot grow, so the free height goes to the stretches around
    // it.
    empty_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(empty_, 0);
    layout->addStretch(0);

    connect(searchField_, &QLineEdit::textChanged, this, &MacNotesPickerView::rebuild);
    connect(viewModel_, &MemoriesViewModel::changed, this, &MacNotesPickerView::rebuild);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacNotesPickerView::restyle);
    restyle();
    // Run last because it touches the list, the panes, the empty text and the column's last
    // stretch, all of which must exist by now. It also leaves the right pane chosen before the
    // panel is first shown.
    rebuild();
}

MacNotesPickerView::~MacNotesPickerView() = default;

QString MacNotesPickerView::typeSymbol(MemoryType type)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // type that is not handled. The types that break out share the symbol returned at the end.
    switch (type) {
    case MemoryType::textNote:
        return QStringLiteral("note.text");
    case MemoryType::quickCapture:
        return QStringLiteral("bolt");
    case MemoryType::actionPlan:
    case MemoryType::decisionRecord:
        return QStringLiteral("checklist");
    case MemoryType::researchNotes:
    case MemoryType::ideaBrainstorm:
        return QStringLiteral("lightbulb");
    case MemoryType::meeting:
    case MemoryType::oneOnOne:
    case MemoryType::standup:
    case MemoryType::userInterview:
    case MemoryType::jobInterview:
    case MemoryType::interview:
    case MemoryType::qaSession:
        break;
    }
    return QStringLiteral("person.2");
}

QString MacNotesPickerView::dateLabel(Timestamp updatedAt, Timestamp now, const QTimeZone& zone, const QLocale& locale)
{
    // Calendar days in the given zone are compared, not hours elapsed: a memory updated at 23:50
    // reads "Yesterday" at 00:10, only twenty minutes later.
    const QDate day = timestamp::toQDateTime(updatedAt).toTimeZone(zone).date();
    const QDate today = timestamp::toQDateTime(now).toTimeZone(zone).date();
    if (day == today)
        return date_formatter::format(updatedAt, QStringLiteral("h:mm a"), zone, locale);
    if (day == today.addDays(-1))
        return tr("Yesterday");
    // This takes each remaining day, including one later than today, and shows it without its
    // year.
    return date_formatter::format(updatedAt, QStringLiteral("MMM d"), zone, locale);
}

// The result is a copy, so the caller may move memories out of it without disturbing the model.
std::vector<MemoryItem> MacNotesPickerView::filteredMemories() const
{
    const QString search = searchField_->text();
    if (search.isEmpty())
        return viewModel_->memories();
    // Case is compared in the user's locale: a Turkish dotless "ı" is the lower case of "I".
    const QLocale locale;
    const QString query = locale.toLower(search.toLower());
    const auto holds = [&](const QString& text) { return locale.toLower(text).contains(query); };
    std::vector<MemoryItem> kept;
    // A hit anywhere inside either text is enough: "plan" keeps a memory titled "Floor planning".
    for (const MemoryItem& memory : viewModel_->memories())
        if (holds(memory.title) || holds(memory.snippet))
            kept.push_back(memory);
    return kept;
}

MacNotesPickerView::Content MacNotesPickerView::content() const
{
    // Loading counts only while there is nothing to show, so a reload with memories at hand leaves
    // the list in view.
    if (viewModel_->isLoading() && viewModel_->memories().empty())
        return Content::loading;
    // This reads the keys the list holds now, so the answer fits the current search only once
    // rebuild() has set them.
    return list_->keys().isEmpty() ? Content::empty : Content::list;
}

QString MacNotesPickerView::emptyText() const
{
    return emptyText_->text();
}

// Although const, this makes the list build rows it had put off, so its cost grows with the number
// of memories; madeRow() only looks one up.
std::vector<QWidget*> MacNotesPickerView::rows() const
{
    std::vector<QWidget*> rows;
    for (const QString& id : list_->keys())
        rows.push_back(list_->makeRow(id));
    return rows;
}

QWidget* MacNotesPickerView::madeRow(const QString& id) const
{
    return list_->row(id);
}

void MacNotesPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Wiring happens on each show, not in the constructor, so the model observes only while the
    // panel is on screen, and services that were absent at one show are tried again at the next.
    wire();
}

void MacNotesPickerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    viewModel_->stopObserving();
}

void MacNotesPickerView::wire()
{
    // Any of the services may be absent. The model is then left without observation and the panel
    // shows whatever the model already holds.
    if (!deps_ || !deps_->shapeSyncManager())
        return;
    const std::shared_ptr<AppDatabase> database = deps_->shapeSyncManager()->database();
    if (!database)
        return;
    // The database and the client are handed over before observation starts, so that the model has
    // both from its first load.
    viewModel_->setDatabase(database);
    viewModel_->setApiClient(deps_->apiClient());
    viewModel_->startObserving();
}

QString MacNotesPickerView::dateOf(const MemoryItem& memory) const
{
    // Zone and locale are read anew for each label, but a label is worked out only when a row is
    // made or presented, not when it is painted.
    return dateLabel(memory.updatedAt, clock_.now(), QTimeZone::systemTimeZone(), QLocale());
}

QWidget* MacNotesPickerView::makeRow(const QString& id, QWidget* parent)
{
    // at() throws for an id that is not listed, so keys given to the list must already be in
    // shown_.
    const MemoryItem& memory = shown_.at(id);
    auto* row = new MemoryRow(memory, alreadyAttachedIds_.contains(id), dateOf(memory), parent);
    // The memory is read from the row at the time of the click, not captured here, so the callback
    // gets it as last presented.
    connect(row, &QAbstractButton::clicked, this, [this, row] {
        if (!row->isAttached() && onSelect_)
            onSelect_(row->memory());
    });
    return row;
}

void MacNotesPickerView::rebuild()
{
    shown_.clear();
    QStringList ids;
    // This is the same test as in content(), and the two must agree: while it holds, no ids are
    // collected and the list is emptied behind the loading pane.
    const bool loading = viewModel_->isLoading() && viewModel_->memories().empty();
    if (!loading) {
        for (MemoryItem& memory : filteredMemories()) {
            // The id is copied out before the memory is moved into the map; afterwards the
            // moved-from memory could no longer be relied on for it.
            ids.append(memory.id);
            shown_.insert_or_assign(memory.id, std::move(memory));
        }
    }
    // Rows of memories that stay are kept (one may be the sender of the click that led here).
    list_->setKeys(ids);
    // row() gives null for a memory whose row is not made yet; that row will read shown_ when it
    // is. The cast holds because makeRow() gives the list nothing but MemoryRow objects.
    for (const QString& id : ids)
        if (auto* row = static_cast<MemoryRow*>(list_->row(id)))
            row->present(shown_.at(id), dateOf(shown_.at(id)));
    // The wording tells an account without memories from a search without hits, and is set even
    // while another pane is showing.
    emptyText_->setText(searchField_->text().isEmpty() ? tr("No memories yet") : tr("No matches"));
    const Content shown = content();
    loading_->setVisible(shown == Content::loading);
    list_->setVisible(shown == Content::list);
    empty_->setVisible(shown == Content::empty);
    // The empty state keeps its own height and sits, with the search field, in the middle.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Equal factors split the free height evenly: if the search field, divider and empty pane take
    // 120 of the 400, 140 goes above and 140 below. In the other states both factors are 0, so the
    // loading pane or the list, with a factor of 1, takes it all.
    const int spare = shown == Content::empty ? 1 : 0;
    layout->setStretch(0, spare);
    layout->setStretch(layout->count() - 1, spare);
}

// The labels and the search field hold the colours they were given, so these are set again on each
// change of appearance.
void MacNotesPickerView::restyle()
{
    Labels::setTextColor(*loadingText_, Palette::faintInk());
    Labels::setTextColor(*emptyText_, Palette::mutedInk());
    Labels::setTextColor(*searchField_, Palette::primaryText());
    // The palette is copied after the text colour is set, so that only the placeholder's entry
    // differs when it is put back.
    QPalette colors = searchField_->palette();
    colors.setColor(QPalette::PlaceholderText, Palette::faintInk());
    searchField_->setPalette(colors);
    update();
}

void MacNotesPickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelBackground());
}

} // namespace keldra
