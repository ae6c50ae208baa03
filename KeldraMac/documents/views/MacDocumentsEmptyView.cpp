/*
 * Builds the start page for new documents: a header with a blank-document button above foldable
 * groups of template rows, one group per category. The constructor walks the static category
 * table, makes each group and its rows, then hands the column to the page frame and applies the
 * colours. Clicks on the button and the rows go to the new_items functions with the stored app
 * state. A category's title ties its parts together, as it is the key for the fold state, the
 * group lookup and the extra notebook row.
 */
#include "documents/views/MacDocumentsEmptyView.h"

#include "app/NewItems.h"
#include "tasks/TaskActionTypeStyle.h"
#include "ui/Appearance.h"
#include "ui/Color.h"
#include "ui/MacNewItemHeader.h"
#include "ui/MacTemplateGroup.h"
#include "ui/MacTemplateRow.h"
#include "ui/NewItemPageFrame.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The page's own line under each kind's name.
const char* kindDescription(TaskActionType type)
{
    // There is no default case, so a compiler with switch warnings on can point out a kind that
    // has no line here.
    switch (type) {
    case TaskActionType::email: return "Compose a message or reply";
    case TaskActionType::summary: return "Distill key points";
    case TaskActionType::proposal: return "Pitch an idea or plan";
    case TaskActionType::minutes: return "Capture meeting notes";
    case TaskActionType::analysis: return "A notebook of data, charts and findings";
    case TaskActionType::report: return "Document results and insights";
    case TaskActionType::brief: return "Write a concise overview";
    case TaskActionType::campaign: return "Plan marketing content";
    case TaskActionType::article: return "Write long-form content";
    case TaskActionType::strategy: return "Outline goals and approach";
    case TaskActionType::outline: return "Structure your ideas";
    case TaskActionType::creative: return "Explore creative concepts";
    case TaskActionType::design: return "Describe design direction";
    case TaskActionType::review: return "Evaluate and give feedback";
    case TaskActionType::slides: return "Build a presentation";
    case TaskActionType::launch: return "Plan a release or launch";
    }
    return "";
}

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is the order of groups and rows on the page.
const std::vector<MacDocumentsEmptyView::Category>& MacDocumentsEmptyView::categories()
{
    using T = TaskActionType;
    static const std::vector<Category> all{
        {QStringLiteral("Communication"), {T::email, T::brief, T::campaign}},
        {QStringLiteral("Writing"), {T::article, T::report, T::summary, T::minutes}},
        {QStringLiteral("Data"), {T::analysis}},
        {QStringLiteral("Strategy"), {T::proposal, T::strategy, T::outline, T::launch}},
        {QStringLiteral("Creative"), {T::creative, T::design, T::review, T::slides}},
    };
    return all;
}

MacDocumentsEmptyView::MacDocumentsEmptyView(AppState& appState, QWidget* parent)
    : QWidget(parent), appState_(appState)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("documents-start-content"));
    auto* column = new QVBoxLayout;
    column->setSpacing(24);
    column->addWidget(makeHeader());
    for (const Category& category : categories())
        column->addWidget(makeGroup(category));
    // Takes up the spare height, so the groups stay packed at the top of a tall window.
    column->addStretch(1);
    NewItemPageFrame::install(*this, content, column, QStringLiteral("documents-start-scroll"));

    // The signal only reports later changes, so restyle is also called once directly. That call
    // comes after the widgets are in place, because restyle finds them by object name among this
    // widget's descendants.
    connect(&Appearance::shared(), &Appearance::changed, this, &MacDocumentsEmptyView::restyle);
    restyle();
}

QWidget* MacDocumentsEmptyView::makeHeader()
{
    auto* blank = new QPushButton(tr("Blank Document"));
    blank->setObjectName(QStringLiteral("new-blank-document"));
    blank->setCursor(Qt::PointingHandCursor);
    // No kind is passed for a blank document, while the template rows pass theirs.
    connect(blank, &QPushButton::clicked, this, [this] { new_items::createNewDocument(appState_, std::nullopt); });
    auto* header = new MacNewItemHeader(QStringLiteral("doc.text"), tr("New Document"),
        tr("Start with a blank document, or choose a kind below and Keldra drafts it the way that kind is written."),
        {blank}, this);
    // The 8 below the header adds to the column's spacing of 24, leaving 32 before the first
    // group.
    header->setContentsMargins(0, 0, 0, 8);
    return header;
}

MacTemplateGroup* MacDocumentsEmptyView::makeGroup(const Category& category)
{
    std::vector<QWidget*> rows;
    for (const TaskActionType type : category.types) {
        // The click handler copies the type, since the loop variable is gone by the time a row is
        // clicked.
        auto* row = new MacTemplateRow(task_action_type::systemImage(type), Color(task_action_type::tint(type)),
                                       task_action_type::displayName(type), tr(kindDescription(type)), std::nullopt,
                                       [this, type] { new_items::createNewDocument(appState_, type); });
        row->setObjectName(task_action_type::toRaw(type));
        rows.push_back(row);
    }
    // This row opens a notebook rather than a document of some kind, so it has no entry in the
    // table. Data therefore shows two rows: analysis, then the notebook. Renaming that category
    // without changing this test would drop the row.
    if (category.title == u"Data") {
        auto* notebook = new MacTemplateRow(QStringLiteral("chart.bar.xaxis"), Color(QColor(14, 165, 233)),
                                            tr("Scientific notebook"), tr("Data, code and charts, cell by cell"),
                                            std::nullopt, [this] { new_items::createNewNotebook(appState_); });
        notebook->setObjectName(QStringLiteral("scientific-notebook"));
        rows.push_back(notebook);
    }
    const QString title = category.title;
    auto* group = new MacTemplateGroup(title, folds_.isOpen(title), [this, title] { toggleFold(title); }, rows, this);
    group->setObjectName(title);
    // Kept so that toggleFold can find the group by its title.
    groups_.emplace_back(title, group);
    return group;
}

void MacDocumentsEmptyView::toggleFold(const QString& title)
{
    // The fold state changes first and is then read back, so the group shows what folds_ now
    // holds. Groups with other titles are left alone.
    folds_.toggle(title);
    for (const auto& [groupTitle, group] : groups_)
        if (groupTitle == title)
            group->setOpen(folds_.isOpen(title));
}

void MacDocumentsEmptyView::restyle()
{
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, Palette::pageBackground());
    setPalette(page);
    // The viewport and the content stop painting their own backgrounds, so the page colour set
    // above shows through.
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("documents-start-scroll")))
        scroll->viewport()->setAutoFillBackground(false);
    if (auto* content = findChild<QWidget*>(QStringLiteral("documents-start-content")))
        content->setAutoFillBackground(false);
    // Used without a null check, so the button must keep this object name and stay inside this
    // page.
    auto* blank = findChild<QPushButton*>(QStringLiteral("new-blank-document"));
    blank->setIcon(Symbols::icon(QStringLiteral("plus"), 12, Qt::white));
    // The accent colour is written into the style text as #rrggbb, so the sheet has to be built
    // again whenever the appearance changes.
    blank->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                        " padding: 5px 12px; }")
                             .arg(Palette::accent().name()));
}

} // namespace keldra
