/*
 * Turns exceptions into text, both for what() and for a stored exception_ptr.
 */
#include "Error.h"

namespace keldra {

const char* Error::what() const noexcept
{
    try {
        // Kept in a member because the returned pointer must outlive this call; the next what()
        // replaces it.
        what_ = userMessage().toUtf8();
    } catch (...) {
        return "error";
    }
    return what_.constData();
}

QString describe(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace keldra
