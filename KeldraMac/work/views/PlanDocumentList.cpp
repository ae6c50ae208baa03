#include "work/views/PlanDocumentList.h"

#include "core/PlainTextFromMarkdown.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"
#include "ui/Symbols.h"
#include "work/views/WorkStatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

QLabel* rowLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* rowSymbol(const QString& name, const QColor& colour, QWidget* parent)
{
    auto* symbol = new QLabel(parent);
    symbol->setPixmap(Symbols::icon(name, 12, colour).pixmap(12, 12));
    symbol->setFixedWidth(18);
    symbol->setAlignment(Qt::AlignCenter);
    return symbol;
}

} // namespace

QString linkedWorkAccessibleName(const WorkListItem& item)
{
    QStringList parts{item.row.title(), QObject::tr("Linked work")};
    if (item.status.secondary)
        parts << *item.status.secondary;
    if (const std::optional<QString> text = item.status.text())
        parts << *text;
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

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
    QWidget::setVisible(visible && !isEmpty());
}

std::vector<WorkAsset> PlanDocumentList::visibleDocuments() const
{
    if (showsAll_ || documents_.size() <= shownUntilAll)
        return documents_;
    return {documents_.begin(), documents_.begin() + shownUntilAll};
}

// With nothing to list the list takes no room at all.
void PlanDocumentList::rebuild()
{
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    documentRows_.clear();
    linkedRows_.clear();
    showAll_ = nullptr;
    setVisible(!isEmpty());
    // Rows made while the list is shown stay hidden until shown themselves.
    for (const WorkAsset& document : visibleDocuments())
        column_->addWidget(documentRow(document));
    if (documents_.size() > shownUntilAll) {
        const QString text = showsAll_ ? tr("Show fewer") : tr("Show all (%1)").arg(documents_.size());
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("plan-documents-show-all"));
        button->setAccessibleName(text);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(Fonts::system(12, QFont::Medium));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 4px 0 4px 26px;"
                                             " color: %1; }")
                                  .arg(Palette::accent().name()));
        connect(button, &QPushButton::clicked, this, [this] {
            showsAll_ = !showsAll_;
            rebuild();
        });
        showAll_ = button;
        column_->addWidget(button, 0, Qt::AlignLeft);
    }
    for (const WorkListItem& item : linkedWork_)
        column_->addWidget(linkedRow(item));
    for (int index = 0; index < column_->count(); ++index)
        column_->itemAt(index)->widget()->show();
}

PlainButton* PlanDocumentList::documentRow(const WorkAsset& document)
{
    auto* row = new PlainButton(this);
    row->setObjectName(QStringLiteral("plan-document-") + document.id);
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 5, 0, 5);
    line->setSpacing(8);
    line->addWidget(rowSymbol(QStringLiteral("doc.text"), Palette::secondaryLabel(), content));
    auto* title = rowLabel(document.displayTitle(), Fonts::system(13, QFont::Medium), Palette::label(), content);
    line->addWidget(title);
    line->addWidget(rowLabel(document.kindLabel(), Fonts::system(11), Palette::tertiaryLabel(), content));
    line->addStretch(1);
    const WorkStatusResult status = hooks_.status ? hooks_.status(document) : WorkStatusResult{};
    line->addWidget(new WorkStatusLine(status, content));
    row->setContent(content);
    QStringList spoken{document.displayTitle(), document.kindLabel()};
    if (const std::optional<QString> text = status.text())
        spoken << *text;
    row->setAccessibleName(spoken.join(QStringLiteral(", ")));
    connect(row, &QAbstractButton::clicked, this, [this, document] {
        if (hooks_.onOpen)
            hooks_.onOpen(document);
    });
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [this, row, document](const QPoint& at) {
        showMenu([this, document](QMenu& menu) {
            if (hooks_.documentMenu)
                hooks_.documentMenu(menu, document);
        }, row->mapToGlobal(at));
    });
    documentRows_.push_back(row);
    return row;
}

PlainButton* PlanDocumentList::linkedRow(const WorkListItem& item)
{
    auto* row = new PlainButton(this);
    row->setObjectName(QStringLiteral("plan-linked-work"));
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 5, 0, 5);
    line->setSpacing(8);
    line->addWidget(rowSymbol(QStringLiteral("hammer"), Palette::secondaryLabel(), content));
    auto* title = rowLabel(plainTextFromMarkdown(item.row.title()), Fonts::system(13, QFont::Medium), Palette::label(), content);
    title->setObjectName(QStringLiteral("plan-linked-title"));
    line->addWidget(title);
    if (item.status.secondary)
        line->addWidget(rowLabel(*item.status.secondary, Fonts::system(11), Palette::tertiaryLabel(), content));
    line->addStretch(1);
    line->addSpacing(8);
    line->addWidget(new WorkStatusLine(item.status, content));
    row->setContent(content);
    row->setAccessibleName(linkedWorkAccessibleName(item));
    connect(row, &QAbstractButton::clicked, this, [this, item] {
        if (hooks_.onOpenLinked)
            hooks_.onOpenLinked(item);
    });
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row, &QWidget::customContextMenuRequested, this, [this, row, item](const QPoint& at) {
        showMenu([this, item](QMenu& menu) {
            if (hooks_.linkedMenu)
                hooks_.linkedMenu(menu, item);
        }, row->mapToGlobal(at));
    });
    linkedRows_.push_back(row);
    return row;
}

void PlanDocumentList::showMenu(const std::function<void(QMenu&)>& fill, const QPoint& at)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fill(*menu);
    emit menuShown(menu);
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->popup(at);
}

} // namespace keldra
