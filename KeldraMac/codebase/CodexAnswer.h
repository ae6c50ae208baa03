#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace keldra {

// Codex's final answer to an investigation, read leniently from a reply text that is a JSON object.
struct CodexAnswer {
    struct Citation {
        QString path;
        std::optional<QString> symbol;
        // Only a whole number that fits 64 bits: a line of 1e300 is no line.
        std::optional<std::int64_t> line;

        // "src/a.c:42 main".
        QString label() const;
        bool operator==(const Citation&) const = default;
    };
    struct Finding {
        QString kind;
        QString detail;
        std::vector<Citation> citations;
        bool operator==(const Finding&) const = default;
    };
    struct Option {
        QString approach;
        QString consequences;
        bool operator==(const Option&) const = default;
    };

    QString status;
    QString answer;
    std::vector<Finding> findings;
    std::vector<Option> options;
    QStringList unknowns;
    QStringList questions;

    bool operator==(const CodexAnswer&) const = default;

    // None unless the text starts with "{", parses as a JSON object and has a string "answer".
    static std::optional<CodexAnswer> parse(const QString& text);
};

} // namespace keldra
