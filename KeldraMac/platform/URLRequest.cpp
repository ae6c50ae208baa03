/*
 * Looks up and replaces HTTP headers in an ordered list, ignoring the case of names; requests and
 * responses share one lookup, which returns the first match.
 */
#include "URLRequest.h"

namespace keldra {

namespace {

std::optional<QByteArray> find(const HTTPHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

void URLRequest::setValue(const QByteArray& name, const QByteArray& value)
{
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place but takes the new spelling: setting "accept" over "Accept"
            // leaves one header, named "accept".
            key = name;
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

std::optional<QByteArray> URLRequest::value(const QByteArray& name) const
{
    return find(headers, name);
}

std::optional<QByteArray> HTTPResponse::value(const QByteArray& name) const
{
    return find(headers, name);
}

} // namespace keldra
