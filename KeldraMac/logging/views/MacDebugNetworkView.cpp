#include "logging/views/MacDebugNetworkView.h"

#include "core/TextLines.h"
#include "logging/views/DebugStyle.h"
#include "logging/views/NetworkRequestRow.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace keldra {

using namespace DebugStyle;

namespace {

struct Cut {
    qsizetype characters = 0;
    // Where the text is cut, in code units; -1 while it fits.
    qsizetype position = -1;
};

// Counts user-perceived characters, so a cut never splits a surrogate pair or a combining sequence.
Cut cutAfter(const QString& text, qsizetype limit)
{
    Cut cut;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1) {
        if (++cut.characters == limit)
            cut.position = finder.position();
    }
    if (cut.characters <= limit)
        cut.position = -1;
    return cut;
}

bool containsLower(const std::optional<QString>& field, const QString& query)
{
    return field && field->toLower().contains(query);
}

// The detail's sections: a title in capitals over its content.
void addSection(QVBoxLayout* column, const QString& title, QWidget* content)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(textLabel(title.toUpper(), Fonts::system(10, QFont::DemiBold), mutedText(), content->parentWidget()));
    section->addWidget(content);
    column->addLayout(section);
}

// Names in code point order (the map's), each in semibold before its value; the whole list
// selectable as text.
QWidget* headerList(const std::optional<CapturedRequest::Headers>& headers, QWidget* parent)
{
    if (!headers || headers->empty())
        return textLabel(QStringLiteral("None"), Fonts::system(12), mutedText(), parent);
    QStringList rows;
    for (const auto& [name, value] : *headers)
        rows.append(QStringLiteral("<div style=\"margin-bottom:2px\"><span style=\"font-weight:600\">%1:</span>&nbsp;%2</div>")
                        .arg(name.toHtmlEscaped(), value.toHtmlEscaped()));
    QLabel* list = textLabel(QString(), monospaced(11), valueColour(), parent);
    list->setObjectName(QStringLiteral("debug-network.headers"));
    list->setTextFormat(Qt::RichText);
    list->setText(rows.join(QString()));
    return list;
}

} // namespace

MacDebugNetworkView::MacDebugNetworkView(NetworkCapture& capture, QWidget* parent)
    : QWidget(parent), capture_(capture)
{
    setObjectName(QStringLiteral("debug-network"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* list = new QWidget(this);
    list->setFixedWidth(340);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    search_ = searchField(QStringLiteral("debug-network.search"), QStringLiteral("Search requests..."), list);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(8, 8, 8, 8);
    searchRow->addWidget(search_);
    listColumn->addLayout(searchRow);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 6);
    count_ = textLabel(QString(), Fonts::system(11), mutedText(), list);
    count_->setObjectName(QStringLiteral("debug-network.count"));
    header->addWidget(count_);
    header->addStretch(1);
    clear_ = new QPushButton(QStringLiteral("Clear"), list);
    clear_->setObjectName(QStringLiteral("debug-network.clear"));
    clear_->setAccessibleName(QStringLiteral("Clear"));
    clear_->setFlat(true);
    clear_->setToolTip(QStringLiteral("Remove every captured request"));
    header->addWidget(clear_);
    listColumn->addLayout(header);
    listColumn->addWidget(PaletteWidgets::divider(&Palette::separator, list));
    auto* scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rows_ = new QWidget(scroll);
    rowColumn_ = new QVBoxLayout(rows_);
    rowColumn_->setContentsMargins(0, 0, 0, 0);
    rowColumn_->setSpacing(0);
    scroll->setWidget(rows_);
    listColumn->addWidget(scroll, 1);
    empty_ = emptyState(QStringLiteral("network.slash"), 28, QString(), 12, list);
    empty_->setObjectName(QStringLiteral("debug-network.empty"));
    emptyText_ = empty_->findChild<QLabel*>(QStringLiteral("debug.empty-text"));
    listColumn->addWidget(empty_, 1);
    row->addWidget(list);
    row->addWidget(PaletteWidgets::verticalDivider(&Palette::separator, this));
    detail_ = new QScrollArea(this);
    detail_->setObjectName(QStringLiteral("debug-network.detail"));
    detail_->setWidgetResizable(true);
    detail_->setFrameShape(QFrame::NoFrame);
    row->addWidget(detail_, 1);

    connect(search_, &QLineEdit::textChanged, this, &MacDebugNetworkView::render);
    connect(clear_, &QPushButton::clicked, this, &MacDebugNetworkView::clearCapturedRequests);
    connect(&capture_, &NetworkCapture::changed, this, &MacDebugNetworkView::render);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacDebugNetworkView::render);
    render();
}

bool MacDebugNetworkView::matches(const CapturedRequest& request, const QString& lowerQuery)
{
    return containsLower(request.url, lowerQuery) || containsLower(request.host, lowerQuery)
        || containsLower(request.method, lowerQuery);
}

std::pair<QString, QColor> MacDebugNetworkView::badge(const CapturedRequest& request)
{
    switch (request.state) {
    case CapturedRequest::State::pending:
        return {QStringLiteral("..."), mutedText()};
    case CapturedRequest::State::success:
        return {QString::number(request.statusCode), Palette::successGreen()};
    case CapturedRequest::State::failure:
        break;
    }
    return {request.statusCode <= 0 ? QStringLiteral("Error") : QString::number(request.statusCode), Palette::red()};
}

QString MacDebugNetworkView::statusText(const CapturedRequest& request)
{
    switch (request.state) {
    case CapturedRequest::State::pending:
        return QStringLiteral("Pending");
    case CapturedRequest::State::success:
        return QString::number(request.statusCode);
    case CapturedRequest::State::failure:
        break;
    }
    return request.statusCode <= 0 ? QStringLiteral("Failed") : QString::number(request.statusCode);
}

QString MacDebugNetworkView::countText(std::size_t count)
{
    const QString number = QLocale().toString(qulonglong(count));
    return count >= NetworkCapture::maxKept ? QStringLiteral("Newest ") + number : number + QStringLiteral(" requests");
}

std::vector<const CapturedRequest*> MacDebugNetworkView::filteredTasks() const
{
    std::vector<const CapturedRequest*> shown;
    const bool searching = !trimmedBlanks(search_->text()).isEmpty();
    const QString query = search_->text().toLower();
    for (const CapturedRequest& request : capture_.requests()) {
        if (!searching || matches(request, query))
            shown.push_back(&request);
    }
    return shown;
}

void MacDebugNetworkView::select(quint64 id)
{
    selectedTaskId_ = id;
    render();
}

void MacDebugNetworkView::clearCapturedRequests()
{
    selectedTaskId_.reset();
    capture_.removeAll();
}

void MacDebugNetworkView::render()
{
    discardLayoutItems(*rowColumn_);
    const std::vector<const CapturedRequest*> shown = filteredTasks();
    for (const CapturedRequest* request : shown) {
        auto* rowButton = new NetworkRequestRow(*request, selectedTaskId_ == request->id, rows_);
        connect(rowButton, &QAbstractButton::clicked, this, [this, id = request->id] { select(id); });
        rowColumn_->addWidget(rowButton);
        // Each row's divider starts 8 points in.
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(8, 0, 0, 0);
        inset->addWidget(PaletteWidgets::divider(&Palette::separator, rows_));
        rowColumn_->addLayout(inset);
    }
    rowColumn_->addStretch(1);
    count_->setText(countText(capture_.requests().size()));
    clear_->setEnabled(!capture_.requests().empty());
    rows_->parentWidget()->parentWidget()->setVisible(!shown.empty());
    empty_->setVisible(shown.empty());
    emptyText_->setText(search_->text().isEmpty() ? QStringLiteral("No requests captured yet")
                                                  : QStringLiteral("No results for \"") + search_->text() + u'"');
    renderDetail();
}

void MacDebugNetworkView::renderDetail()
{
    const std::vector<const CapturedRequest*> shown = filteredTasks();
    const CapturedRequest* selected = nullptr;
    for (const CapturedRequest* request : shown) {
        if (selectedTaskId_ == request->id)
            selected = request;
    }
    auto* page = new QWidget(detail_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    if (!selected) {
        QWidget* placeholder = emptyState(QStringLiteral("network"), 32, QStringLiteral("Select a request to inspect it"), 13, page);
        placeholder->setObjectName(QStringLiteral("debug-network.placeholder"));
        column->addWidget(placeholder, 1);
        replaceScrollWidget(*detail_, page);
        return;
    }
    // The request line: the URL close over its meta line, both apart from the sections.
    auto* requestLine = new QVBoxLayout;
    requestLine->setSpacing(4);
    QLabel* url = textLabel(selected->url.value_or(QStringLiteral("Unknown URL")), monospaced(13, true), valueColour(), page);
    url->setObjectName(QStringLiteral("debug-network.url"));
    requestLine->addWidget(url);
    // Five texts 8 apart: the method, a dot, the status, a dot, the duration.
    auto* meta = new QWidget(page);
    meta->setObjectName(QStringLiteral("debug-network.meta"));
    auto* metaRow = new QHBoxLayout(meta);
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(8);
    const QString dot = QStringLiteral("\u2022");
    for (const QString& text : {selected->method.value_or(QStringLiteral("?")), dot, statusText(*selected), dot,
                                QString::asprintf("%.0f ms", selected->duration * 1000)})
        metaRow->addWidget(textLabel(text, Fonts::system(11), mutedText(), meta), 0, Qt::AlignVCenter);
    metaRow->addStretch(1);
    requestLine->addWidget(meta);
    column->addLayout(requestLine);
    if (selected->errorDescription && !selected->errorDescription->isEmpty())
        addSection(column, QStringLiteral("Error"), textLabel(*selected->errorDescription, monospaced(12), Palette::red(), page));
    addSection(column, QStringLiteral("Request Headers"), headerList(selected->requestHeaders, page));
    if (const auto body = preview(selected->requestBody))
        addSection(column, QStringLiteral("Request Body"), textLabel(*body, monospaced(11), valueColour(), page));
    addSection(column, QStringLiteral("Response Headers"), headerList(selected->responseHeaders, page));
    if (const auto body = preview(selected->responseBody))
        addSection(column, QStringLiteral("Response Body"), textLabel(*body, monospaced(11), valueColour(), page));
    column->addStretch(1);
    replaceScrollWidget(*detail_, page);
}

std::optional<QString> MacDebugNetworkView::preview(const std::optional<QByteArray>& body)
{
    if (!body || body->isEmpty())
        return std::nullopt;
    // The body is whole: a sequence cut short at its end makes it binary, like any other bad byte.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(*body);
    if (decoder.hasError())
        return QStringLiteral("<binary, %1 bytes>").arg(body->size());
    const Cut cut = cutAfter(text, previewLimit);
    if (cut.position < 0)
        return text;
    return text.left(cut.position) + QStringLiteral("\n… truncated (%1 chars total)").arg(cut.characters);
}

} // namespace keldra
