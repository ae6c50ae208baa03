/*
 * Shows one JSON value as a row and, for an object or array, its members as nested nodes of the
 * same type. Children are created only when a node is expanded and deleted when it collapses, so a
 * large document costs widgets only for the parts that are open. Each node holds its own copy of
 * its value. setExpanded() and setValue() change the state first and then call rebuildLabel() and
 * rebuildChildren(), which derive the row and the child nodes from it.
 */
#include "logging/views/JSONTreeNode.h"

#include "core/Graphemes.h"
#include "core/SpacesAndTabs.h"
#include "logging/views/DebugStyle.h"
#include "ui/Appearance.h"
#include "ui/DisclosureToggle.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace keldra {

using namespace DebugStyle;

namespace {

constexpr int previewLength = 40;
constexpr int childIndent = 12;
// In order of preference. The bound of 9 fits the longest key, "filename", with its terminator; a
// longer key needs a larger one.
constexpr char previewKeys[][9] = {"title", "name", "subject", "filename", "summary"};

QFont treeFont(bool semibold)
{
    return Fonts::monospaced(11, semibold ? QFont::DemiBold : QFont::Normal);
}

// Spaces and line breaks of the text stay as they are.
QString span(const QString& text, const QColor& color, bool semibold = false)
{
    // One arg() call fills all three places at once, so a "%1" inside the JSON text is not taken
    // for a placeholder. Escaping keeps markup in the text from being rendered.
    return QStringLiteral("<span style=\"color:%1;white-space:pre-wrap;%2\">%3</span>")
        .arg(color.name(), semibold ? QStringLiteral("font-weight:600;") : QString(), text.toHtmlEscaped());
}

// What the label reads, without its markup.
QString plainText(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Keys in code point order: UTF-8 bytes sort that way.
std::vector<std::string> sortedKeys(const json::Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool isContainer(const json::Json& value)
{
    return value.is_object() || value.is_array();
}

} // namespace

JSONTreeNode::JSONTreeNode(std::optional<QString> key, const json::Json& value, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), value_(std::make_unique<json::Json>(value))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    children_ = new QWidget(this);
    // The toggle has just shown or hidden the children; the node fills them in.
    disclosure_ = new DisclosureToggle(QString(), treeFont(false), children_, this);
    disclosure_->setFixedSize(14, 14);
    connect(disclosure_, &QToolButton::clicked, this, [this] { setExpanded(disclosure_->isOpen()); });
    row->addWidget(disclosure_, 0, Qt::AlignTop);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label_);
    preview_ = new LineLimitedLabel(1, this);
    preview_->setObjectName(QStringLiteral("debug-json.preview"));
    row->addWidget(preview_, 1);
    column->addLayout(row);
    childColumn_ = new QVBoxLayout(children_);
    childColumn_->setContentsMargins(childIndent, 0, 0, 0);
    childColumn_->setSpacing(2);
    column->addWidget(children_);
    rebuildLabel();
    // The colours are written into the label's HTML and style sheet, so a change of appearance
    // needs them built again.
    connect(&Appearance::shared(), &Appearance::changed, this, &JSONTreeNode::rebuildLabel);
}

JSONTreeNode::~JSONTreeNode() = default;

void JSONTreeNode::setExpanded(bool expanded)
{
    // A leaf can't be opened, and a call that changes nothing must not rebuild the children.
    if (expanded == expanded_ || !isContainer(*value_))
        return;
    expanded_ = expanded;
    disclosure_->setOpen(expanded);
    rebuildLabel();
    rebuildChildren();
}

// An open container stays open, even when an object becomes an array. A value that is now a leaf
// closes the node, and rebuildChildren() then deletes what was below it.
void JSONTreeNode::setValue(const json::Json& value)
{
    *value_ = value;
    if (!isContainer(value)) {
        expanded_ = false;
        disclosure_->setOpen(false);
    }
    rebuildLabel();
    rebuildChildren();
}

void JSONTreeNode::rebuildLabel()
{
    const bool container = isContainer(*value_);
    disclosure_->setVisible(container);
    label_->setFont(treeFont(false));
    QStringList parts;
    if (container) {
        if (key_)
            parts.append(span(*key_, Palette::ink(), true));
        const QString text = summary(*value_);
        // The summary is split at its first space: of "{3} id: a1" the label shows "{3}" and
        // preview_ the rest. An array's "[4]" has no space, so its preview is empty and hidden.
        const qsizetype cut = text.indexOf(u' ');
        parts.append(span(cut < 0 ? text : text.left(cut), mutedText()));
        preview_->setFullText(cut < 0 ? QString() : text.mid(cut + 1));
        label_->setWordWrap(false);
    } else {
        preview_->setFullText(QString());
        if (key_)
            parts.append(span(*key_ + u':', Palette::ink(), true));
        parts.append(span(leafText(*value_), valueColour()));
        label_->setWordWrap(true);
    }
    label_->setText(parts.join(QStringLiteral("&nbsp;")));
    preview_->setFont(treeFont(false));
    preview_->setStyleSheet(QStringLiteral("color: %1").arg(dimText().name()));
    preview_->setVisible(!preview_->fullText().isEmpty());
    // The group's toggle is named by what its row shows.
    QString name = plainText(label_->text()).replace(QChar::Nbsp, u' ');
    if (!preview_->fullText().isEmpty())
        name += u' ' + preview_->fullText();
    disclosure_->setAccessibleName(name);
}

// Children by key (objects) or position (arrays): a node already there keeps its open state.
void JSONTreeNode::rebuildChildren()
{
    children_->setVisible(expanded_);
    if (!expanded_) {
        // Only direct children: nested nodes are deleted along with their parents, and listing
        // them here would delete them twice. Their open state is lost, so expanding again starts
        // with fresh nodes.
        qDeleteAll(children_->findChildren<JSONTreeNode*>(QString(), Qt::FindDirectChildrenOnly));
        return;
    }
    std::map<QString, JSONTreeNode*> existing;
    for (JSONTreeNode* child : children_->findChildren<JSONTreeNode*>(QString(), Qt::FindDirectChildrenOnly))
        existing[child->key_.value_or(QString())] = child;
    // The pointers lead into *value_, which must not change until the loop below is done; each
    // child copies what it is given.
    std::vector<std::pair<QString, const json::Json*>> wanted;
    if (value_->is_object()) {
        for (const std::string& key : sortedKeys(*value_))
            wanted.emplace_back(QString::fromStdString(key), &(*value_)[key]);
    } else {
        // Array elements are matched by position: when the first of three is removed, nodes [0]
        // and [1] take the shifted values, keep their open state, and [2] is deleted.
        for (std::size_t index = 0; index < value_->size(); ++index)
            wanted.emplace_back(QStringLiteral("[%1]").arg(index), &(*value_)[index]);
    }
    for (const auto& [key, child] : wanted) {
        JSONTreeNode* node = nullptr;
        if (const auto found = existing.find(key); found != existing.end()) {
            node = found->second;
            // Taken out of the map because whatever is left there is deleted at the end.
            existing.erase(found);
            // Refreshes the child's whole open subtree in turn, by the same matching.
            node->setValue(*child);
        } else {
            node = new JSONTreeNode(key, *child, children_);
        }
        // Moving each node to the end, reused or new, leaves the layout in the wanted order: with
        // a and c present and a, b, c wanted, b would otherwise land after c.
        childColumn_->removeWidget(node);
        childColumn_->addWidget(node);
    }
    for (const auto& [key, stale] : existing)
        delete stale;
}

// A value that isn't a string, such as a numeric id, gives no preview.
std::optional<QString> JSONTreeNode::previewField(const char* key, const json::Json& object)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(found->get<std::string>());
    // Line breaks become spaces before the trimming, so those at the ends are removed too and a
    // text of nothing but breaks counts as empty.
    text = trimmedSpacesAndTabs(text.replace(u'\n', u' '));
    if (text.isEmpty())
        return std::nullopt;
    // A text of 40 characters is shown whole; one of 41 is cut to 40 and gets an ellipsis.
    if (characterCount(text) > previewLength)
        return leadingCharacters(text, previewLength) + u'\u2026';
    return text;
}

std::optional<QString> JSONTreeNode::preview(const json::Json& object)
{
    QStringList parts;
    if (const auto id = previewField("id", object))
        parts.append(QStringLiteral("id: ") + *id);
    // The first key with usable text wins: {"id":"a1","title":" ","name":"Bo"} skips the blank
    // title and gives id: a1  name: "Bo".
    for (const char* key : previewKeys) {
        if (const auto text = previewField(key, object)) {
            parts.append(QLatin1String(key) + QStringLiteral(": \"") + *text + u'"');
            break;
        }
    }
    return parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral("  ")));
}

QString JSONTreeNode::leafText(const json::Json& value)
{
    // nlohmann's mark for a failed parse; dump() would print it as "<discarded>".
    if (value.is_discarded())
        return QStringLiteral("nil");
    // Strings are quoted but not escaped, so a line break inside one shows as a break and not as
    // "\n".
    if (value.is_string())
        return u'"' + QString::fromStdString(value.get<std::string>()) + u'"';
    // Integers in decimal, reals in their shortest form with ".0" when whole, null and Booleans
    // as JSON writes them.
    return QString::fromStdString(value.dump());
}

QString JSONTreeNode::summary(const json::Json& value)
{
    if (value.is_array())
        return QStringLiteral("[%1]").arg(value.size());
    if (!value.is_object())
        return leafText(value);
    const auto shown = preview(value);
    // The number counts all members, not just those in the preview: {"id":"a1","n":2} gives "{2}
    // id: a1", and {"n":2} just "{1}". rebuildLabel() relies on the space being the first one.
    return QStringLiteral("{%1}").arg(value.size()) + (shown ? u' ' + *shown : QString());
}

} // namespace keldra
