#pragma once

#include <QString>

namespace keldra::server_environment {

// currentBaseURL() as its text is written (QUrl lowers the scheme and the host): what is stored
// for later comparison keeps it so.
QString currentBaseURLText();

} // namespace keldra::server_environment
