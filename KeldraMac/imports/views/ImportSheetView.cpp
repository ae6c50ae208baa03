/*
 * Shows the imports the coordinator presents: a list on the left when there are two or more, and
 * the selected import's pane on the right. The coordinator holds the selection and the items; a
 * click in the list only tells it the new id, and its signals then bring the list and pane up to
 * date. The list is rebuilt from scratch each time, while the pane is kept as long as the same
 * import stays selected. The marks in the rows come from one function that turns an import's stage
 * and draft state into a symbol name.
 */
#include "imports/views/ImportSheetView.h"

#include "imports/ImportCoordinator.h"
#include "imports/views/ImportComponents.h"
#include "imports/views/ImportItemPane.h"
#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Goes by the start of the name, so that variants share a colour: "checkmark.circle" and
// "checkmark.circle.fill" are both green. Names that match nothing, such as those of the kinds,
// are muted.
QColor statusColour(const QString& symbol)
{
    if (symbol.startsWith(QLatin1String("checkmark")))
        return Palette::successGreen();
    if (symbol.startsWith(QLatin1String("exclamationmark")))
        return Palette::accent();
    if (symbol == QLatin1String("trash"))
        return Palette::faintInk();
    return Palette::mutedInk();
}

QFont rowFont()
{
    return Fonts::system(13);
}

// One line, cut in the middle when it does not fit, so that the extension stays.
class MiddleElidedLabel : public QWidget {
public:
    MiddleElidedLabel(QString text, QWidget* parent)
        : QWidget(parent)
        , text_(std::move(text))
    {
        setFont(rowFont());
        // Ignoring the width hint lets the layout make the label narrower than its text; otherwise
        // a long name would push the row wider instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        // The cut is worked out at each paint from the current width, so a resize needs no extra
        // handling.
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text_, Qt::ElideMiddle, width()));
    }

private:
    QString text_;
};

// A row whose import is being read, uploaded or prepared: the turning mark, then the name.
QWidget* workingRow(const QString& sourceName, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);
    row->addWidget(PaletteWidgets::spinner(Palette::secondaryText, 16, view));
    row->addWidget(new MiddleElidedLabel(sourceName, view), 1);
    // The list item underneath already carries the file name as its accessible text, so this
    // widget is hidden to keep the name from being read twice.
    accessibility::setHidden(view, true);
    return view;
}

} // namespace

// The local stage decides first; only an import in the server stage looks on to its draft's state.
// An empty result asks the caller for a spinner, so it stands for work in progress and not for an
// error.
QString importStatusSymbol(const ImportItem& item)
{
    using Kind = ImportItem::Stage::Kind;
    switch (item.stage.kind) {
    case Kind::staging:
    case Kind::uploading:
        return {};
    case Kind::preview:
        return item.kind ? import_components::kindSymbol(*item.kind) : QStringLiteral("doc");
    case Kind::failed:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::server:
        break;
    }
    // Handed to the server, but no draft is known yet: still a spinner.
    if (!item.draft)
        return {};
    switch (item.draft->state) {
    case ImportDraftState::uploading:
    case ImportDraftState::preparing:
        return {};
    case ImportDraftState::ready:
        return QStringLiteral("checkmark.circle");
    case ImportDraftState::failed:
        return QStringLiteral("exclamationmark.triangle.fill");
    case ImportDraftState::published:
        return QStringLiteral("checkmark.circle.fill");
    case ImportDraftState::discarded:
        break;
    }
    return QStringLiteral("trash");
}

// The list column is created before the list, which is its child. The member order in the header
// sets this order, so it has to stay that way there too.
ImportSheetView::ImportSheetView(ImportCoordinator& coordinator, std::vector<WorkspaceItem> workspaces, QWidget* parent)
    : QWidget(parent)
    , coordinator_(coordinator)
    , workspaces_(std::move(workspaces))
    , listColumn_(new QWidget(this))
    , list_(new QListWidget(listColumn_))
    , layout_(new QHBoxLayout(this))
    , paneHost_(new QWidget(this))
{
    setObjectName(QStringLiteral("import-sheet-content"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    listColumn_->setFixedWidth(220);
    auto* column = new QVBoxLayout(listColumn_);
    column->setContentsMargins(8, 12, 8, 12);
    // Left empty here; refreshList fills in the heading and finds it as the column's first item,
    // so nothing may be placed before it.
    column->addWidget(import_components::sectionLabel(QString(), listColumn_));
    list_->setObjectName(QStringLiteral("import-batch-list"));
    list_->setAccessibleName(QStringLiteral("Imports"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setFont(rowFont());
    list_->setIconSize(QSize(16, 16));
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    PaletteWidgets::followBackground(*this, Palette::pageBackground);
    PaletteWidgets::followBackground(*listColumn_, Palette::panelBackground);
    // The transparent base lets the column's panel colour show through the list. The accent is
    // stored as a plain colour, so it is set again when the appearance changes.
    const auto highlight = [this] {
        QPalette colours = list_->palette();
        colours.setColor(QPalette::Highlight, Palette::accent());
        colours.setColor(QPalette::Base, Qt::transparent);
        list_->setPalette(colours);
    };
    highlight();
    connect(&Appearance::shared(), &Appearance::changed, list_, highlight);
    column->addWidget(list_, 1);
    layout_->addWidget(listColumn_);
    // refreshList hides this divider together with the list and finds it as item 1 of the layout;
    // a widget put in front of it would be hidden instead.
    layout_->addWidget(PaletteWidgets::divider(Palette::separator, this));
    auto* paneLayout = new QVBoxLayout(paneHost_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(paneHost_, 1);

    // The click signal is used because setting the current row in refreshList does not send it, so
    // a rebuild cannot feed back into the selection. The id is read from the row before the
    // coordinator is called, since the resulting rebuild deletes the row.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* row) {
        coordinator_.setSelectedId(row->data(ImportIdRole).toString());
    });
    connect(&coordinator_, &ImportCoordinator::presentedIdsChanged, this, &ImportSheetView::refreshList);
    connect(&coordinator_, &ImportCoordinator::itemsChanged, this, &ImportSheetView::refreshList);
    connect(&coordinator_, &ImportCoordinator::selectedIdChanged, this, &ImportSheetView::refreshList);
    connect(&coordinator_, &ImportCoordinator::selectedIdChanged, this, &ImportSheetView::refreshPane);
    connect(&coordinator_, &ImportCoordinator::itemsChanged, this, &ImportSheetView::refreshPane);
    refreshList();
    refreshPane();
}

// Uses the same threshold of two as refreshList, so the extra width appears exactly when the list
// does.
QSize ImportSheetView::sheetSize() const
{
    return {coordinator_.presentedIds().size() >= 2 ? 880 : 660, 580};
}

void ImportSheetView::refreshList()
{
    const QStringList& ids = coordinator_.presentedIds();
    const bool several = ids.size() >= 2;
    listColumn_->setVisible(several);
    layout_->itemAt(1)->widget()->setVisible(several);
    static_cast<QLabel*>(listColumn_->layout()->itemAt(0)->widget())
        ->setText(QStringLiteral("IMPORTING %1 FILES").arg(ids.size()));
    // Clearing deletes the rows and the widgets set on them, so no pointer to a row may be kept
    // across a refresh.
    list_->clear();
    for (const QString& id : ids) {
        const std::optional<ImportItem> item = coordinator_.item(id);
        // An id whose item is gone gets no row, though the heading still counts it.
        if (!item)
            continue;
        const QString symbol = importStatusSymbol(*item);
        auto* row = new QListWidgetItem(item->sourceName, list_);
        row->setData(ImportIdRole, id);
        row->setData(IdentifierRole, QStringLiteral("import-batch-row"));
        row->setData(Qt::AccessibleTextRole, item->sourceName);
        row->setToolTip(item->sourceName);
        if (symbol.isEmpty()) {
            // The item keeps its text beneath the working row's widget, so it is made transparent;
            // otherwise the name would be drawn twice, one over the other.
            row->setForeground(Qt::transparent);
            list_->setItemWidget(row, workingRow(item->sourceName, list_));
        } else {
            row->setIcon(Symbols::icon(symbol, 16, statusColour(symbol)));
        }
        if (coordinator_.selectedId() == id)
            list_->setCurrentItem(row);
    }
    // Sent on each refresh, even when the size is the same as before.
    emit sizeChanged();
}

// A new selection gets a pane of its own, so nothing typed for one import shows for another.
void ImportSheetView::refreshPane()
{
    const std::optional<QString>& selected = coordinator_.selectedId();
    const bool shown = selected && coordinator_.item(*selected);
    // The id is compared only when something is shown, so the empty optional is never read. The
    // old pane is hidden at once and deleted later, because the change may have started in a
    // signal from one of its own controls.
    if (pane_ && (!shown || pane_->id() != *selected)) {
        pane_->hide();
        pane_->deleteLater();
        pane_ = nullptr;
    }
    if (shown && !pane_) {
        pane_ = new ImportItemPane(coordinator_, *selected, workspaces_, paneHost_);
        paneHost_->layout()->addWidget(pane_);
    }
    // Made once, on the first call, and then shown or hidden: it fills the place whenever there is
    // no pane.
    if (!spinner_) {
        spinner_ = PaletteWidgets::spinner(Palette::secondaryText, 16, paneHost_);
        static_cast<QVBoxLayout*>(paneHost_->layout())->addWidget(spinner_, 0, Qt::AlignCenter);
    }
    spinner_->setVisible(!pane_);
}

} // namespace keldra
