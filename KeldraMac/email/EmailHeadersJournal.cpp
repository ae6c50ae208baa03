/*
 * Turns an email draft's header fields into journal text and back, and compares or updates such
 * texts. Both comparing and updating read the text back through the same parser, and one table of
 * names and members drives every loop. No state is kept between calls.
 */
#include "email/EmailHeadersJournal.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace keldra {

namespace {

using Member = std::optional<QString> EmailHeaderEdits::*;
// The names are the JSON keys, so renaming one makes that field absent when older text is read. A
// pair added here joins writing, reading, comparing and settling at once.
constexpr std::array<std::pair<const char*, Member>, 4> journalFieldMembers{{
    {"subject", &EmailHeaderEdits::subject},
    {"to", &EmailHeaderEdits::to},
    {"cc", &EmailHeaderEdits::cc},
    {"bcc", &EmailHeaderEdits::bcc},
}};

} // namespace

QString emailHeadersJournalText(const EmailHeaderEdits& fields)
{
    QJsonObject object;
    // An absent field is written as an empty string, so it reads back as present but empty.
    for (const auto& [name, member] : journalFieldMembers)
        object.insert(QLatin1String(name), (fields.*member).value_or(QString()));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

EmailHeaderEdits emailHeadersFromJournal(const QString& text)
{
    // Text that is not a JSON object yields an empty object, hence no fields.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    EmailHeaderEdits fields;
    for (const auto& [name, member] : journalFieldMembers) {
        if (const QJsonValue value = object.value(QLatin1String(name)); value.isString())
            fields.*member = value.toString();
    }
    return fields;
}

EmailHeaderEdits journaledHeaderChanges(const QString& typed, const QString& base)
{
    const EmailHeaderEdits typedFields = emailHeadersFromJournal(typed);
    const EmailHeaderEdits baseFields = emailHeadersFromJournal(base);
    EmailHeaderEdits changes;
    for (const auto& [name, member] : journalFieldMembers) {
        // A field missing from the base counts as empty.
        const std::optional<QString>& value = typedFields.*member;
        // An emptied field is not taken up: it would empty what the backend holds.
        if (value && !value->trimmed().isEmpty() && value->trimmed() != (baseFields.*member).value_or(QString()).trimmed())
            changes.*member = value;
    }
    return changes;
}

QString emailHeadersSettledBase(const QString& base, const EmailHeaderEdits& saved)
{
    EmailHeaderEdits fields = emailHeadersFromJournal(base);
    for (const auto& [name, member] : journalFieldMembers) {
        if (const std::optional<QString>& value = saved.*member)
            fields.*member = value->trimmed();
    }
    return emailHeadersJournalText(fields);
}

} // namespace keldra
