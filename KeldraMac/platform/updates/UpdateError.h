#pragma once

#include <QString>

#include <exception>

namespace keldra {

// A failure of the updater, in its own domain, with a code a caller can tell apart and a sentence
// for the user.
class UpdateError : public std::exception {
public:
    static constexpr char domain[] = "ai.keldraapp.updates";

    enum Code {
        noUpdateFound = 1001,
        feedUnreachable = 2001,
        feedSignatureInvalid = 2002,
        feedMalformed = 2003,
        downloadFailed = 3001,
        archiveLengthWrong = 3002,
        archiveSignatureInvalid = 3003,
        archiveUnsafe = 3004,
        downloadCanceled = 3005, // by the user: nothing to report
        notInstalled = 4001,
        installFailed = 4002,
    };

    UpdateError(int code, QString description);

    int code() const { return code_; }
    const QString& localizedDescription() const { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    int code_;
    QString description_;
    QByteArray utf8_;
};

} // namespace keldra
