#include "notebooks/NotebookOutputItem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace keldra {

namespace {

using json::Json;
using OutputKind = NotebookOutputItem::Kind;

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

std::map<QString, ScientificDataset> namedChartDatasets(const Json& chartDefinition)
{
    std::map<QString, ScientificDataset> datasets;
    const auto found = chartDefinition.find("datasets");
    if (found == chartDefinition.end() || !found->is_object())
        return datasets;
    for (const auto& item : found->items()) {
        if (std::optional<ScientificDataset> dataset = ScientificDataset::fromRecords(item.value()))
            datasets.emplace(QString::fromStdString(item.key()), std::move(*dataset));
    }
    return datasets;
}

// Keys sorted at every level; none when the text cannot be written as UTF-8.
std::optional<QString> sortedCompactJson(const Json& chartDefinition)
{
    try {
        const nlohmann::json sorted = chartDefinition;
        return QString::fromStdString(sorted.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

OutputKind streamKind(const NotebookOutputRow& row)
{
    return OutputKind{OutputKind::Stream{row.name.value_or(QStringLiteral("stdout")),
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

OutputKind errorKind(const NotebookOutputRow& row)
{
    return OutputKind{OutputKind::Error{row.ename.value_or(QStringLiteral("Error")), row.evalue.value_or(QString()),
                            tracebackText(row.traceback)}};
}

// Whether one of the four characters at `at` is the escape character: a 16-bit lane of the word
// is zero after the exclusive or exactly where the escape was.
bool holdsEscape(const char16_t* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t x = word ^ 0x001b001b001b001bULL;
    return ((x - 0x0001000100010001ULL) & ~x & 0x8000800080008000ULL) != 0;
}

// The length of "[", digits and ";", then a letter at `at` (just after an escape character); 0
// when the text there is anything else.
qsizetype controlSequenceLength(const char16_t* at, const char16_t* end)
{
    if (at == end || *at != u'[')
        return 0;
    const char16_t* scan = at + 1;
    while (scan != end && ((*scan >= u'0' && *scan <= u'9') || *scan == u';'))
        ++scan;
    if (scan == end || !((*scan >= u'A' && *scan <= u'Z') || (*scan >= u'a' && *scan <= u'z')))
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
    if (!QStringView(text).contains(QChar(escapeCharacter)))
        return text;
    // Written straight into a buffer of the input's size: the text only shrinks.
    QString cleaned(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(cleaned.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    while (in != end) {
        // Eight characters at a time while none of them is an escape.
        if (end - in >= 8 && !holdsEscape(in) && !holdsEscape(in + 4)) {
            std::memcpy(out, in, 8 * sizeof(char16_t));
            in += 8;
            out += 8;
            continue;
        }
        if (*in == escapeCharacter) {
            if (const qsizetype length = controlSequenceLength(in + 1, end)) {
                in += 1 + length;
                continue;
            }
        }
        *out++ = *in++;
    }
    cleaned.truncate(out - reinterpret_cast<const char16_t*>(cleaned.utf16()));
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

NotebookOutputItem::Kind NotebookOutputItem::Kind::chart(const Json& value)
{
    const Json chartDefinition = value.is_object() ? value : Json::object();
    std::optional<QString> text = sortedCompactJson(chartDefinition);
    if (!text)
        return OutputKind{Unsupported{vegaLiteTypeNames()}};
    ChartTranslation model = ChartModel::make(*text, namedChartDatasets(chartDefinition));
    return OutputKind{Chart{std::move(*text), std::move(model)}};
}

NotebookOutputItem::Kind NotebookOutputItem::Kind::fromBundle(const Json& bundle)
{
    if (!bundle.is_object())
        return OutputKind{Unsupported{}};
    if (std::optional<ChartRender> render = ChartRender::fromBundle(bundle))
        return OutputKind{Rendered{std::move(*render)}};
    for (const char* type : vegaLiteTypes) {
        if (const Json* chartDefinition = bundleMember(bundle, type))
            return chart(*chartDefinition);
    }
    if (const Json* resource = bundleMember(bundle, "application/vnd.dataresource+json"); resource && resource->is_object()) {
        if (std::optional<ScientificDataset> dataset = datasetFromDataResource(*resource))
            return OutputKind{Table{std::move(*dataset)}};
    }
    for (const char* type : {"image/png", "image/jpeg", "image/svg+xml"}) {
        if (std::optional<QByteArray> bytes = imageBytes(bundle, type))
            return OutputKind{Image{std::move(*bytes)}};
    }
    if (const Json* markdown = bundleMember(bundle, "text/markdown")) {
        if (std::optional<QString> text = outputText(*markdown))
            return OutputKind{Markdown{std::move(*text)}};
    }
    if (const Json* plain = bundleMember(bundle, "text/plain")) {
        if (std::optional<QString> text = outputText(*plain))
            return OutputKind{Text{removingTerminalEscapes(*text)}};
    }
    return OutputKind{Unsupported{sortedBundleKeys(bundle)}};
}

NotebookOutputItem::Kind NotebookOutputItem::Kind::fromRow(const NotebookOutputRow& row)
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
        OutputKind kind = OutputKind::fromRow(*row);
        const auto* stream = kind.as<OutputKind::Stream>();
        auto* last = result.empty() ? nullptr : std::get_if<OutputKind::Stream>(&result.back().kind.value);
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
