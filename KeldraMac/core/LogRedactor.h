#pragma once

#include <QString>

namespace keldra {

// Error texts quote whole request addresses, signed queries and tokens included. Every line that
// goes to the error log, standard output or the outside log service passes through here first.
namespace log_redactor {

// Masks query strings of addresses, bearer credentials and token-shaped values.
QString redact(const QString& text);
// What leaves the machine: redact() and also e-mail addresses and the previews of decoded
// records, which name people.
QString redactForExport(const QString& text);
// Compiles redact()'s patterns to machine code, which costs the first message more than writing
// it; any thread.
void prepare();

} // namespace log_redactor

} // namespace keldra
