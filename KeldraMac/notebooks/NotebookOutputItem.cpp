#include "notebooks/NotebookOutputItem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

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

bool isStream(const NotebookOutputRow& row)
{
    return QStringView(row.outputType) == u"stream";
}

QStringView streamName(const NotebookOutputRow& row)
{
    return row.name ? QStringView(*row.name) : QStringView(u"stdout");
}

OutputKind streamKind(const NotebookOutputRow& row)
{
    return OutputKind{OutputKind::Stream{row.name.value_or(QStringLiteral("stdout")),
                             removingTerminalEscapes(row.text.value_or(QString()))}};
}

using OrderedRows = std::vector<const NotebookOutputRow*>::const_iterator;

// Unsigned, so that the distance between any two 64-bit indices fits.
quint64 indexOffset(qint64 index, qint64 lowest)
{
    return quint64(index) - quint64(lowest);
}

// A counting sort: each row is placed after the rows of lower index and those of its own before it.
std::vector<const NotebookOutputRow*> countedIndexOrder(const std::vector<NotebookOutputRow>& rows,
                                                        const std::vector<qint64>& indices, qint64 lowest, quint64 spread)
{
    std::vector<std::size_t> starts(spread + 2);
    for (const qint64 index : indices)
        ++starts[indexOffset(index, lowest) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<const NotebookOutputRow*> ordered(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position)
        ordered[starts[indexOffset(indices[position], lowest)]++] = &rows[position];
    return ordered;
}

// Index and position pairs: the position keeps rows of one index in their given order.
std::vector<const NotebookOutputRow*> sortedIndexOrder(const std::vector<NotebookOutputRow>& rows,
                                                       const std::vector<qint64>& indices)
{
    std::vector<std::pair<qint64, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position)
        keys.emplace_back(indices[position], position);
    std::sort(keys.begin(), keys.end());
    std::vector<const NotebookOutputRow*> ordered;
    ordered.reserve(rows.size());
    for (const auto& key : keys)
        ordered.push_back(&rows[key.second]);
    return ordered;
}

// The rows stably sorted by index, which is read once into a list of its own so that the ordering
// reads no row. Indices are positions within an execution and mostly lie close together: then a
// counting sort orders them in linear time.
std::vector<const NotebookOutputRow*> rowsInIndexOrder(const std::vector<NotebookOutputRow>& rows)
{
    if (rows.empty())
        return {};
    std::vector<qint64> indices;
    indices.reserve(rows.size());
    for (const NotebookOutputRow& row : rows)
        indices.push_back(row.index);
    const auto [lowest, highest] = std::minmax_element(indices.begin(), indices.end());
    const quint64 spread = indexOffset(*highest, *lowest);
    if (spread < 4 * quint64(rows.size()))
        return countedIndexOrder(rows, indices, *lowest, spread);
    return sortedIndexOrder(rows, indices);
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

// Writes the text without its control sequences at `out`; returns the end of what it wrote.
char16_t* writtenWithoutEscapes(QStringView text, char16_t* out)
{
    const char16_t* in = text.utf16();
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
    return out;
}

struct StreamRun {
    OrderedRows next;
    QString text;
    bool truncated = false;
};

// The chunks of the stream at `first` up to another output or stream, as one text: each chunk is
// cleaned on its own (a control sequence cut between two chunks stays) into one buffer of their
// whole size. Each row is read once, its text kept in `texts`: a long run's first rows have left
// the cache by its end.
StreamRun streamRun(OrderedRows first, OrderedRows end, std::vector<QStringView>& texts)
{
    const QStringView name = streamName(**first);
    StreamRun run{first, {}, false};
    texts.clear();
    texts.reserve(end - first);
    qsizetype size = 0;
    for (; run.next != end && isStream(**run.next) && streamName(**run.next) == name; ++run.next) {
        const NotebookOutputRow& chunk = **run.next;
        run.truncated = run.truncated || chunk.truncated;
        if (chunk.text) {
            texts.push_back(*chunk.text);
            size += chunk.text->size();
        }
    }
    if (run.next - first == 1) {
        run.text = removingTerminalEscapes((*first)->text.value_or(QString()));
        return run;
    }
    run.text = QString(size, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(run.text.data());
    char16_t* out = start;
    for (const QStringView text : texts)
        out = writtenWithoutEscapes(text, out);
    run.text.truncate(out - start);
    return run;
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
    char16_t* const start = reinterpret_cast<char16_t*>(cleaned.data());
    cleaned.truncate(writtenWithoutEscapes(text, start) - start);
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
    if (isStream(row))
        return streamKind(row);
    if (row.outputType == QLatin1String("error"))
        return errorKind(row);
    const std::optional<Json> bundle = parsedOutputJson(row.data);
    return fromBundle(bundle && bundle->is_object() ? *bundle : Json::object());
}

std::vector<NotebookOutputItem> NotebookOutputItem::items(const std::vector<NotebookOutputRow>& rows)
{
    const std::vector<const NotebookOutputRow*> ordered = rowsInIndexOrder(rows);
    std::vector<NotebookOutputItem> result;
    std::vector<QStringView> texts;
    for (auto first = ordered.begin(); first != ordered.end();) {
        const NotebookOutputRow& row = **first;
        if (!isStream(row)) {
            result.push_back(NotebookOutputItem{row.index, OutputKind::fromRow(row), row.truncated});
            ++first;
            continue;
        }
        StreamRun run = streamRun(first, ordered.end(), texts);
        result.push_back(NotebookOutputItem{
            row.index, OutputKind{OutputKind::Stream{row.name.value_or(QStringLiteral("stdout")), std::move(run.text)}},
            run.truncated});
        first = run.next;
    }
    return result;
}

} // namespace keldra
