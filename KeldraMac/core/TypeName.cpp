/*
 * Demangles the runtime name through the C++ ABI, then strips its qualifiers with a regular
 * expression built once.
 */
#include "TypeName.h"

#include <QRegularExpression>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace keldra {

QString simpleTypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates with malloc, hence std::free. If it fails, the raw name goes through
    // the same stripping.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    // Drop every qualifier, inside template arguments too:
    // "keldra::CLIEnvelope<keldra::EmailContact>" -> "CLIEnvelope<EmailContact>".
    static const QRegularExpression qualifier(QStringLiteral(R"((?:(?:[A-Za-z_]\w*|\(anonymous namespace\))::)+)"));
    return name.remove(qualifier);
}

} // namespace keldra
