#pragma once

#include <QString>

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
