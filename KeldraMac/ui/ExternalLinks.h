#pragma once

#include <QUrl>

namespace keldra::ExternalLinks {

// Whether a link from outside content may be opened: web addresses only.
bool isOpenable(const QUrl& url);
// Opens the link in the desktop's browser when it may be opened; returns whether it was.
bool open(const QUrl& url);

} // namespace keldra::ExternalLinks
