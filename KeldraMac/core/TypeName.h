/*
 * Picks a type's readable name by template specialization. Scalars have fixed names, containers
 * put their element's name into a pattern, and a type without a specialization falls back to its
 * demangled runtime name. Callers enter through typeName, which leaves the choice to TypeName.
 */
#pragma once

#include "Timestamp.h"

#include <QString>

#include <map>

#include <optional>
#include <typeinfo>
#include <vector>

namespace keldra {

// The simple name of a type, without namespaces or enclosing types: "ThreadsResponse",
// "Array<EmailContact>", "Optional<MemoriesResponse>".
QString simpleTypeName(const std::type_info& type);

template <class T>
struct TypeName {
    static QString get() { return simpleTypeName(typeid(T)); }
};

// Scalars carry the names the decoding reports use.
template <>
struct TypeName<QString> {
    static QString get() { return QStringLiteral("String"); }
};
template <>
struct TypeName<qint64> {
    static QString get() { return QStringLiteral("Int"); }
};
template <>
struct TypeName<double> {
    static QString get() { return QStringLiteral("Double"); }
};
template <>
struct TypeName<bool> {
    static QString get() { return QStringLiteral("Bool"); }
};
template <>
struct TypeName<Timestamp> {
    static QString get() { return QStringLiteral("Date"); }
};

template <class V>
struct TypeName<std::map<QString, V>> {
    // The value's name comes from TypeName again, so nesting works to any depth: a map of QString
    // to std::vector<qint64> gives "Dictionary<String, Array<Int>>". A map with another key type
    // takes the fallback.
    static QString get() { return QStringLiteral("Dictionary<String, %1>").arg(TypeName<V>::get()); }
};

template <class T>
struct TypeName<std::vector<T>> {
    static QString get() { return QStringLiteral("Array<%1>").arg(TypeName<T>::get()); }
};

template <class T>
struct TypeName<std::optional<T>> {
    static QString get() { return QStringLiteral("Optional<%1>").arg(TypeName<T>::get()); }
};

template <class T>
QString typeName()
{
    return TypeName<T>::get();
}

} // namespace keldra
