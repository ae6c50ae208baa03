#pragma once

#include <QString>

#include <functional>

class QObject;

namespace keldra {

enum class KeychainOperation { read, write, remove };

// How a keychain job ended, and the text a read found.
enum class KeychainOutcome { done, notFound, accessDenied, unavailable, failed };

struct KeychainResult {
    KeychainOutcome outcome = KeychainOutcome::failed;
    QString text;
};

// What the keychain library (libkeldra_keychain, the only code that links qtkeychain) offers the
// program: one table, exported under keychainEntriesSymbol and found with dlsym.
struct KeychainEntries {
    // A job of that operation on the service's item of that key, not yet started; `value` is what a
    // write stores. The caller releases it with deleteLater.
    QObject* (*makeJob)(KeychainOperation operation, const QString& service, const QString& key, const QString& value);
    // Starts the job; `finished` runs inside its finished signal.
    void (*start)(QObject* job, std::function<void()> finished);
    KeychainResult (*result)(const QObject* job);
    // Opens, on the calling thread, the Secret Service client library qtkeychain opens with its
    // first job, so that the job finds it loaded.
    void (*prepare)();
};

inline constexpr char keychainEntriesSymbol[] = "keldra_keychain_entries";

} // namespace keldra
