/*
 * Folds Jupyter-style output messages, one at a time, into an ordered list of rows, and keeps
 * published results apart from them. add() picks a handler by message type; a handler that makes
 * rows first calls settle(), then charges the size to the execution's budget through roomFor() and
 * hands the row to appendRow(). Once the budget or the row count would be exceeded, capped_ stays
 * set and roomFor() refuses whatever follows. rows_ and textBytes_ run in parallel, so they must
 * grow and empty together.
 */
#include "sandcell/ExecutionOutputs.h"

#include <QStringList>

namespace sandcell {

namespace {

std::optional<QString> outputString(const JSONValue& content, const char* key)
{
    const JSONValue* member = content[QLatin1String(key)];
    return member ? member->string() : std::nullopt;
}

JSONValue::Object outputObject(const JSONValue& content, const char* key)
{
    const JSONValue* member = content[QLatin1String(key)];
    const JSONValue::Object* object = member ? member->object() : nullptr;
    return object ? *object : JSONValue::Object();
}

std::optional<QString> outputDisplayId(const JSONValue& content)
{
    const JSONValue* transient = content["transient"];
    return transient ? outputString(*transient, "display_id") : std::nullopt;
}

// The length of the text in UTF-8, as toUtf8() would write it (an unpaired surrogate as "?"),
// without writing it.
qsizetype utf8Length(QStringView text)
{
    // Counts by UTF-16 unit: "aé€" gives 1 + 2 + 3 = 6, and an emoji, held as a surrogate pair,
    // gives 4 for its two units, which is why the index then skips one more.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += QChar::isSurrogate(unit) ? 1 : 3;
    }
    return bytes;
}

qsizetype bundleBytes(const JSONValue::Object& bundle)
{
    return JSONValue(bundle).byteCount();
}

} // namespace

void ExecutionOutputs::add(const QString& msgType, const JSONValue& content)
{
    if (msgType == u"stream")
        addStream(content);
    else if (msgType == u"display_data" || msgType == u"execute_result")
        addDisplay(msgType, content);
    else if (msgType == u"update_display_data")
        updateDisplay(content);
    else if (msgType == u"error")
        addError(content);
    else if (msgType == u"clear_output") {
        // Without a boolean true in "wait" the rows go at once; with it they are kept until
        // settle() next runs. Results already published and bytes already charged stay as they
        // are.
        const JSONValue* wait = content["wait"];
        if (wait && wait->boolean() == true)
            clearPending_ = true;
        else
            clearRows();
    }
}

QString ExecutionOutputs::printed() const
{
    QString text;
    for (const OutputRow& row : rows_)
        if (row.text)
            text += *row.text;
    return text;
}

// Searches from the end, so the latest marked line wins, and returns it without the marker: with
// marker "@@", the text "@@1\nx\n@@2\n" gives "2". The marker must open the line.
std::optional<QString> ExecutionOutputs::markedLine(const QString& printed, const QString& marker)
{
    const QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (line->startsWith(marker))
            return line->mid(marker.size());
    }
    return std::nullopt;
}

// Members of the same name are replaced, the others kept; a row number out of range is ignored.
// The limit is applied after merging, since old and new members may exceed it only together.
void ExecutionOutputs::merge(const JSONValue::Object& bundle, qint64 intoRow)
{
    if (intoRow < 0 || intoRow >= static_cast<qint64>(rows_.size()))
        return;
    OutputRow& row = rows_[static_cast<std::size_t>(intoRow)];
    if (!row.data)
        row.data.emplace();
    for (const auto& [key, value] : bundle)
        row.data->insert_or_assign(key, value);
    limitBundle(row);
}

// Carries out a postponed clear. It has to run before a handler looks at the last row or appends
// one, or new output would join rows that are due to go.
void ExecutionOutputs::settle()
{
    if (clearPending_) {
        clearRows();
        clearPending_ = false;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].index = static_cast<qint64>(i);
}

void ExecutionOutputs::clearRows()
{
    rows_.clear();
    textBytes_.clear();
}

// Marks the last row only on the first call; with no rows there is nothing to mark, but the cap
// still holds.
void ExecutionOutputs::markCapped()
{
    if (!capped_ && !rows_.empty())
        rows_.back().truncated = true;
    capped_ = true;
}

// Charges the bytes only when they all fit. One refusal ends collection for good: with 10 bytes
// left, a message of 20 is refused, and so is a later one of 5.
bool ExecutionOutputs::roomFor(qsizetype bytes)
{
    if (capped_ || executionBytes_ + bytes > maxExecutionBytes) {
        markCapped();
        return false;
    }
    executionBytes_ += bytes;
    return true;
}

// The index is the row's position, taken before the push. A row beyond maxRows is dropped and sets
// the cap.
void ExecutionOutputs::appendRow(OutputRow row, qsizetype textBytes)
{
    if (rows_.size() >= maxRows) {
        markCapped();
        return;
    }
    row.index = static_cast<qint64>(rows_.size());
    rows_.push_back(std::move(row));
    textBytes_.push_back(textBytes);
}

void ExecutionOutputs::addStream(const JSONValue& content)
{
    settle();
    const QString name = outputString(content, "name").value_or(QStringLiteral("stdout"));
    const JSONValue* textValue = content["text"];
    const QString text = textValue ? textValue->text().value_or(QString()) : QString();
    const qsizetype bytes = utf8Length(text);
    if (!roomFor(bytes))
        return;

    // A row that was cut is not extended, as text added after the cut would hide the gap; later
    // text opens a new row.
    const bool extends = !rows_.empty() && rows_.back().outputType == u"stream" && rows_.back().name == name
                         && !rows_.back().truncated;
    if (!extends) {
        OutputRow row;
        row.outputType = QStringLiteral("stream");
        row.name = name;
        row.text = QString();
        // appendRow() may refuse the row, and only the unchanged count shows it. Going on would
        // append this text to some earlier row.
        const std::size_t before = rows_.size();
        appendRow(std::move(row), 0);
        if (rows_.size() == before)
            return;
    }
    OutputRow& row = rows_.back();
    qsizetype& rowBytes = textBytes_.back();
    if (rowBytes + bytes <= maxTextBytes) {
        // In place: a new string per line would copy the whole row for every line of a long stream.
        if (!row.text)
            row.text.emplace();
        row.text->append(text);
        rowBytes += bytes;
        return;
    }
    // Cut at the byte limit; a character cut in two becomes one replacement character.
    const QByteArray whole = (row.text.value_or(QString()) + text).toUtf8();
    row.text = QString::fromUtf8(whole.left(maxTextBytes));
    row.truncated = true;
    rowBytes = maxTextBytes;
}

void ExecutionOutputs::addDisplay(const QString& msgType, const JSONValue& content)
{
    JSONValue::Object bundle = outputObject(content, "data");
    if (msgType == u"display_data") {
        // A payload that parses as a result makes no row and returns before settle(), so it does
        // not trigger a postponed clear. One that does not parse is shown as an ordinary display.
        const auto payload = bundle.find(resultMIME);
        if (payload != bundle.end()) {
            if (auto result = PublishedResult::fromPayload(payload->second)) {
                if (results_.size() < maxRows && roomFor(payload->second.byteCount()))
                    results_.push_back(std::move(*result));
                return;
            }
        }
    }
    settle();
    OutputRow row;
    row.outputType = msgType;
    row.data = std::move(bundle);
    row.metadata = outputObject(content, "metadata");
    row.displayId = outputDisplayId(content);
    if (msgType == u"execute_result") {
        if (const JSONValue* count = content["execution_count"])
            row.executionCount = count->integer();
    }
    // The bundle is reduced first, so only what is left of it is charged.
    if (roomFor(limitBundle(row)))
        appendRow(std::move(row), 0);
}

// Changes every row with this display id in place, leaving order and postponed clears alone. Each
// replacement is charged in full; when there is no room, the row keeps an empty bundle and is
// marked truncated.
void ExecutionOutputs::updateDisplay(const JSONValue& content)
{
    const std::optional<QString> displayId = outputDisplayId(content);
    if (!displayId)
        return;
    for (OutputRow& row : rows_) {
        if (row.displayId != displayId)
            continue;
        row.data = outputObject(content, "data");
        row.metadata = outputObject(content, "metadata");
        if (!roomFor(limitBundle(row))) {
            row.data = JSONValue::Object();
            row.truncated = true;
        }
    }
}

void ExecutionOutputs::addError(const JSONValue& content)
{
    settle();
    OutputRow row;
    row.outputType = QStringLiteral("error");
    row.ename = outputString(content, "ename");
    row.evalue = outputString(content, "evalue");
    qsizetype bytes = row.ename.value_or(QString()).size() + row.evalue.value_or(QString()).size();
    // A traceback that is not an array leaves the field unset; entries that are not strings are
    // skipped.
    if (const JSONValue* traceback = content["traceback"]; traceback && traceback->array()) {
        row.traceback.emplace();
        for (const JSONValue& line : *traceback->array()) {
            if (auto text = line.string()) {
                bytes += text->size();
                row.traceback->push_back(*text);
            }
        }
    }
    if (roomFor(bytes))
        appendRow(std::move(row), 0);
}

// Reduces an oversized bundle: first a chart's dark drawing and SVG copy, then everything but its
// plain text. Returns the bundle's size as it stands.
qsizetype ExecutionOutputs::limitBundle(OutputRow& row)
{
    if (!row.data)
        return 0;
    JSONValue::Object& bundle = *row.data;
    qsizetype size = bundleBytes(bundle);
    if (size <= maxBundleBytes)
        return size;
    // Dropping the two drawings may be enough, and then the chart and its other forms survive. The
    // size is measured again to find out.
    const auto chart = bundle.find(chartRenderMIME);
    if (chart != bundle.end() && chart->second.object()) {
        chart->second.object()->erase(QStringLiteral("darkSvg"));
        bundle.erase(QStringLiteral("image/svg+xml"));
        row.truncated = true;
        size = bundleBytes(bundle);
        if (size <= maxBundleBytes)
            return size;
    }
    JSONValue::Object plain;
    // The text is copied out before the bundle is replaced; without a plain text the bundle ends
    // up empty.
    if (const auto text = bundle.find(QStringLiteral("text/plain")); text != bundle.end())
        plain.insert(*text);
    bundle = std::move(plain);
    row.truncated = true;
    return bundleBytes(bundle);
}

} // namespace sandcell
