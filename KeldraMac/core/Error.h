#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace keldra {

// Base of every error the program throws; userMessage() is the sentence shown to the user.
class Error : public std::exception {
public:
    virtual QString userMessage() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray what_;
};

// The message of any exception: a keldra::Error's sentence, else what(). Never quotes input bytes
// as long as the thrower follows the same rule.
QString describe(const std::exception_ptr& error);

} // namespace keldra
