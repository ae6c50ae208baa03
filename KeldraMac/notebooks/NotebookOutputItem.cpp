#include "notebooks/NotebookOutputItem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace keldra {

namespace {

using json::Json;
using Kind = NotebookOutputItem::Kind;

constexpr std::array<const char*, 4> vegaLiteTypes{"application/vnd.vegalite.v6.json", "application/vnd.vegalite.v6+json",
                                                   "application/vnd.vegalite.v5+json", "application/vnd.vegalite.v5.json"};

constexpr char16_t escapeCharacter = 0x1b;

// Top-level fragments are read too; none for text that is not JSON.
std::optional<Json> parsedOutputJson(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    Json value = Json::parse(text->toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QString outputString(const Json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

const Json* bundleMember(const Json& bundle, const char* key)
{
    const auto found = bundle.find(key);
    return found == bundle.end() ? nullptr : &*found;
}

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Characters outside the alphabet are skipped (line breaks are common); what is left must be whole
// groups of four with padding only at the end.
std::optional<QByteArray> decodedBase64(const QString& text)
{
    QByteArray kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && (isBase64Character(char(c.unicode())) || c == QLatin1Char('=')))
            kept.append(char(c.unicode()));
    }
    if (kept.size() % 4 != 0)
        return std::nullopt;
    const qsizetype firstPad = kept.indexOf('=');
    if (firstPad >= 0
        && (kept.size() - firstPad > 2 || std::any_of(kept.begin() + firstPad, kept.end(), [](char c) { return c != '='; })))
        return std::nullopt;
    return QByteArray::fromBase64(kept);
}

std::optional<QByteArray> imageBytes(const Json& bundle, const char* type)
{
    const Json* value = bundleMember(bundle, type);
    if (!value)
        return std::nullopt;
    const std::optional<QString> text = outputText(*value);
    if (!text)
        return std::nullopt;
    if (std::string_view(type) == "image/svg+xml")
        return text->toUtf8();
    return decodedBase64(*text);
}

QStringList sortedBundleKeys(const Json& bundle)
{
    std::vector<std::string> keys;
    for (const auto& item : bundle.items())
        keys.push_back(item.key());
    // UTF-8 byte order is code point order.
    std::sort(keys.begin(), keys.end());
    QStringList names;
    for (const std::string& key : keys)
        names.append(QString::fromStdString(key));
    return names;
}

QStringList vegaLiteTypeNames()
{
    QStringList names;
    for (const char* type : vegaLiteTypes)
        names.append(QString::fromLatin1(type));
    return names;
}

std::map<QString, ScientificDataset> namedChartDatasets(const Json& spec)
{
    std::map<QString, ScientificDataset> datasets;
    const auto found = spec.find("datasets");
    if (found == spec.end() || !found->is_object())
        return datasets;
    for (const auto& item : found->items()) {
        if (std::optional<ScientificDataset> dataset = ScientificDataset::fromRecords(item.value()))
            datasets.emplace(QString::fromStdString(item.key()), std::move(*dataset));
    }
    return datasets;
}

// Keys sorted at every level; none when the text cannot be written as UTF-8.
std::optional<QString> sortedCompactJson(const Json& spec)
{
    try {
        const nlohmann::json sorted = spec;
        return QString::fromStdString(sorted.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

Kind streamKind(const NotebookOutputRow& row)
{
    return Kind{Kind::Stream{row.name.value_or(QStringLiteral("stdout")),
                             removingTerminalEscapes(row.text.value_or(QString()))}};
}

QString tracebackText(const std::optional<QString>& traceback)
{
    const std::optional<Json> lines = parsedOutputJson(traceback);
    if (!lines || !lines->is_array())
        return QString();
    QStringList joined;
    for (const Json& line : *lines)
        joined.append(line.is_string() ? outputString(line) : QString::fromStdString(line.dump()));
    return removingTerminalEscapes(joined.join(QLatin1Char('\n')));
}

Kind errorKind(const NotebookOutputRow& row)
{
    return Kind{Kind::Error{row.ename.value_or(QStringLiteral("Error")), row.evalue.value_or(QString()),
                            tracebackText(row.traceback)}};
}

// Whether the sequence at `at` (just after an escape character) is "[", digits and ";", then a
// letter; its length when it is.
qsizetype controlSequenceLength(const QChar* at, const QChar* end)
{
    if (at == end || *at != QLatin1Char('['))
        return 0;
    const QChar* scan = at + 1;
    while (scan != end && ((scan->unicode() >= '0' && scan->unicode() <= '9') || *scan == QLatin1Char(';')))
        ++scan;
    if (scan == end)
        return 0;
    const char16_t letter = scan->unicode();
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')))
        return 0;
    return scan + 1 - at;
}

} // namespace

std::optional<QString> outputText(const Json& value)
{
    if (value.is_string())
        return outputString(value);
    if (!value.is_array() || !std::all_of(value.begin(), value.end(), [](const Json& part) { return part.is_string(); }))
        return std::nullopt;
    QString text;
    for (const Json& part : value)
        text += outputString(part);
    return text;
}

QString removingTerminalEscapes(const QString& text)
{
    qsizetype next = text.indexOf(QChar(escapeCharacter));
    if (next < 0)
        return text;
    QString cleaned;
    cleaned.reserve(text.size());
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    qsizetype copied = 0;
    while (next >= 0) {
        const qsizetype length = controlSequenceLength(begin + next + 1, end);
        if (length > 0) {
            cleaned.append(begin + copied, next - copied);
            copied = next + 1 + length;
        }
        next = text.indexOf(QChar(escapeCharacter), length > 0 ? copied : next + 1);
    }
    cleaned.append(begin + copied, text.size() - copied);
    return cleaned;
}

std::optional<ScientificDataset> datasetFromDataResource(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto schema = value.find("schema");
    const auto data = value.find("data");
    if (schema == value.end() || !schema->is_object() || data == value.end() || !data->is_array())
        return std::nullopt;
    const auto fields = schema->find("fields");
    if (fields == schema->end() || !fields->is_array()
        || !std::all_of(fields->begin(), fields->end(), [](const Json& field) { return field.is_object(); }))
        return std::nullopt;
    std::optional<ScientificDataset> dataset = ScientificDataset::fromRecords(*data);
    if (!dataset)
        return std::nullopt;
    QStringList names;
    for (const Json& field : *fields) {
        const auto name = field.find("name");
        if (name != field.end() && name->is_string())
            names.append(outputString(*name));
    }
    if (!names.isEmpty())
        dataset->columns = names;
    return dataset;
}

Kind Kind::chart(const Json& value)
{
    const Json spec = value.is_object() ? value : Json::object();
    std::optional<QString> text = sortedCompactJson(spec);
    if (!text)
        return Kind{Unsupported{vegaLiteTypeNames()}};
    ChartTranslation model = ChartModel::make(*text, namedChartDatasets(spec));
    return Kind{Chart{std::move(*text), std::move(model)}};
}

Kind Kind::fromBundle(const Json& bundle)
{
    if (!bundle.is_object())
        return Kind{Unsupported{}};
    if (std::optional<ChartRender> render = ChartRender::fromBundle(bundle))
        return Kind{Rendered{std::move(*render)}};
    for (const char* type : vegaLiteTypes) {
        if (const Json* spec = bundleMember(bundle, type))
            return chart(*spec);
    }
    if (const Json* resource = bundleMember(bundle, "application/vnd.dataresource+json"); resource && resource->is_object()) {
        if (std::optional<ScientificDataset> dataset = datasetFromDataResource(*resource))
            return Kind{Table{std::move(*dataset)}};
    }
    for (const char* type : {"image/png", "image/jpeg", "image/svg+xml"}) {
        if (std::optional<QByteArray> bytes = imageBytes(bundle, type))
            return Kind{Image{std::move(*bytes)}};
    }
    if (const Json* markdown = bundleMember(bundle, "text/markdown")) {
        if (std::optional<QString> text = outputText(*markdown))
            return Kind{Markdown{std::move(*text)}};
    }
    if (const Json* plain = bundleMember(bundle, "text/plain")) {
        if (std::optional<QString> text = outputText(*plain))
            return Kind{Text{removingTerminalEscapes(*text)}};
    }
    return Kind{Unsupported{sortedBundleKeys(bundle)}};
}

Kind Kind::fromRow(const NotebookOutputRow& row)
{
    if (row.outputType == QLatin1String("stream"))
        return streamKind(row);
    if (row.outputType == QLatin1String("error"))
        return errorKind(row);
    const std::optional<Json> bundle = parsedOutputJson(row.data);
    return fromBundle(bundle && bundle->is_object() ? *bundle : Json::object());
}

std::vector<NotebookOutputItem> NotebookOutputItem::items(const std::vector<NotebookOutputRow>& rows)
{
    std::vector<const NotebookOutputRow*> ordered;
    ordered.reserve(rows.size());
    for (const NotebookOutputRow& row : rows)
        ordered.push_back(&row);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const NotebookOutputRow* a, const NotebookOutputRow* b) { return a->index < b->index; });
    std::vector<NotebookOutputItem> result;
    for (const NotebookOutputRow* row : ordered) {
        Kind kind = Kind::fromRow(*row);
        const auto* stream = kind.as<Kind::Stream>();
        auto* last = result.empty() ? nullptr : std::get_if<Kind::Stream>(&result.back().kind.value);
        if (stream && last && last->name == stream->name) {
            last->text += stream->text;
            result.back().truncated = result.back().truncated || row->truncated;
            continue;
        }
        result.push_back(NotebookOutputItem{row->index, std::move(kind), row->truncated});
    }
    return result;
}

} // namespace keldra
