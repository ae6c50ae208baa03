/*
 * Lays out document rows, an optional "Show all" button and linked rows in one column. Rows are
 * not updated in place: new inputs or a change of appearance lead to rebuild, which empties the
 * column and makes them again. Expanding also rebuilds and then animates the added rows, while
 * collapsing animates the existing ones away. Clicks and context menus go through clickableRow to
 * the host's hooks, each of which may be left unset.
 */
#include "work/views/PlanDocumentList.h"

#include "core/Clock.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"
#include "ui/Unfold.h"
#include "work/views/WorkDocumentRow.h"
#include "work/views/WorkLinkedRow.h"

#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// The spring of the rows that "Show all" brings and takes: response 0.2 s, damping 0.85, settled
// within its run.
struct ShowAllSpring {
    static constexpr int milliseconds = 350;
    static constexpr double response = 0.2;
    static constexpr double dampingFraction = 0.85;
};

} // namespace

PlanDocumentList::PlanDocumentList(std::vector<WorkAsset> documents, std::vector<WorkListItem> linkedWork, Hooks hooks,
                                   QWidget* parent)
    : QWidget(parent)
    , documents_(std::move(documents))
    , linkedWork_(std::move(linkedWork))
    , hooks_(std::move(hooks))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("plan-document-list"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    connect(&Appearance::shared(), &Appearance::changed, this, &PlanDocumentList::rebuild);
    rebuild();
}

void PlanDocumentList::setInputs(std::vector<WorkAsset> documents, std::vector<WorkListItem> linkedWork)
{
    documents_ = std::move(documents);
    linkedWork_ = std::move(linkedWork);
    rebuild();
}

void PlanDocumentList::setVisible(bool visible)
{
    // rebuild and callers from outside both pass through this test, so a request to show an empty
    // list ends up hiding it.
    QWidget::setVisible(visible && !isEmpty());
}

std::vector<WorkAsset> PlanDocumentList::visibleDocuments() const
{
    if (showsAll_ || documents_.size() <= shownUntilAll)
        return documents_;
    // The test above ensures more than three documents, so the end iterator is in range. Five
    // documents give the first three, and exactly three are returned whole.
    return {documents_.begin(), documents_.begin() + shownUntilAll};
}

// With nothing to list the list takes no room at all.
void PlanDocumentList::rebuild()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The old widgets vanish at once but are deleted later, because rebuild can run inside
            // the click of the "Show all" button, which is one of them. Deleting it here would
            // destroy the sender during its own signal.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // These hold plain pointers to the widgets just discarded, so they are emptied before new rows
    // are made.
    documentRows_.clear();
    linkedRows_.clear();
    showAll_ = nullptr;
    setVisible(!isEmpty());
    // The time is read once, so all the rows of one build count their ages to the same moment.
    const Timestamp now = hooks_.now ? hooks_.now() : Clock::system().now();
    // Rows made while the list is shown stay hidden until shown themselves.
    for (const WorkAsset& document : visibleDocuments())
        column_->addWidget(documentRow(document, now));
    if (documents_.size() > shownUntilAll) {
        const QString text = showAllText();
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("plan-documents-show-all"));
        button->setAccessibleName(text);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(Fonts::system(12, QFont::Medium));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 4px 0 4px 26px;"
                                             " color: %1; }")
                                  .arg(Palette::accent().name()));
        connect(button, &QPushButton::clicked, this, &PlanDocumentList::toggleShowsAll);
        showAll_ = button;
        column_->addWidget(button, 0, Qt::AlignLeft);
    }
    for (const WorkListItem& item : linkedWork_)
        column_->addWidget(linkedRow(item));
    // The column holds only widgets, so widget() is not null here. A spacer or nested layout added
    // to it would break this loop.
    for (int index = 0; index < column_->count(); ++index)
        column_->itemAt(index)->widget()->show();
}

QString PlanDocumentList::showAllText() const
{
    return showsAll_ ? tr("Show fewer") : tr("Show all (%1)").arg(documents_.size());
}

// The rows past the first three come and go on a spring.
void PlanDocumentList::toggleShowsAll()
{
    showsAll_ = !showsAll_;
    const QEasingCurve spring = Easing::springCurve<ShowAllSpring>();
    if (showsAll_) {
        rebuild();
        // rebuild has just shown all the rows, so those past the third are hidden again before
        // they unfold. With five documents these are indices 3 and 4.
        for (std::size_t index = shownUntilAll; index < documentRows_.size(); ++index) {
            documentRows_[index]->hide();
            unfold::open(documentRows_[index], ShowAllSpring::milliseconds, Qt::Vertical, spring);
        }
        return;
    }
    // No rebuild here: it would hide the extra rows at once and leave nothing to animate. The
    // button's text is therefore updated by hand below.
    for (std::size_t index = shownUntilAll; index < documentRows_.size(); ++index)
        unfold::leave(documentRows_[index], ShowAllSpring::milliseconds, {}, spring);
    // Forgets the leaving rows, so documentRows holds only those that stay. The min keeps resize
    // from growing the vector with null pointers.
    documentRows_.resize(std::min(documentRows_.size(), shownUntilAll));
    if (showAll_) {
        showAll_->setText(showAllText());
        showAll_->setAccessibleName(showAll_->text());
    }
}

PlainButton* PlanDocumentList::documentRow(const WorkAsset& document, Timestamp now)
{
    // Calling an empty std::function throws, so a missing hook yields a default status instead.
    const WorkStatusResult status = hooks_.status ? hooks_.status(document) : WorkStatusResult{};
    auto* row = clickableRow(new WorkDocumentRow(document, status, now), QStringLiteral("plan-document-") + document.id,
        [this, document] {
            if (hooks_.onOpen)
                hooks_.onOpen(document);
        },
        [this, document](QMenu& menu) {
            if (hooks_.documentMenu)
                hooks_.documentMenu(menu, document);
        });
    documentRows_.push_back(row);
    return row;
}

PlainButton* PlanDocumentList::linkedRow(const WorkListItem& item)
{
    auto* row = clickableRow(new WorkLinkedRow(item), QStringLiteral("plan-linked-work"),
        [this, item] {
            if (hooks_.onOpenLinked)
                hooks_.onOpenLinked(item);
        },
        [this, item](QMenu& menu) {
            if (hooks_.linkedMenu)
                hooks_.linkedMenu(menu, item);
        });
    linkedRows_.push_back(row);
    return row;
}

// The whole width of the list takes the row's clicks, and the button speaks as its content does.
PlainButton* PlanDocumentList::clickableRow(QWidget* content, const QString& objectName, std::function<void()> open,
                                            std::function<void(QMenu&)> fill)
{
    auto* row = new PlainButton(this);
    row->setObjectName(objectName);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->setContent(content);
    row->setAccessibleName(content->accessibleName());
    connect(row, &QAbstractButton::clicked, this, std::move(open));
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position within the row, while the menu's popup expects a global one.
    connect(row, &QWidget::customContextMenuRequested, this,
            [this, row, fill = std::move(fill)](const QPoint& at) { showMenu(fill, row->mapToGlobal(at)); });
    return row;
}

void PlanDocumentList::showMenu(const std::function<void(QMenu&)>& fill, const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu);
    emit menuShown(menu);
    if (menu->isEmpty()) {
        // A menu that is never shown is never closed, so WA_DeleteOnClose would not free it; it
        // has to be deleted here.
        menu->deleteLater();
        return;
    }
    // popup returns at once, so the menu lives on the heap and deletes itself when it closes.
    menu->popup(at);
}

} // namespace keldra
