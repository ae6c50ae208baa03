#pragma once

#include <QString>
#include <QUrl>

namespace keldra {

// A link as it was handed to the program. QUrl lowers the scheme and the host as it parses and
// mends broken escapes in tolerant mode; the program's link routes compare those pieces as they
// stand in the text, so they read them from here and take only the decoding of the rest from Qt.
class WrittenURL {
public:
    WrittenURL() = default;
    // Links arrive as text: from the command line, the running instance's channel, a payload.
    WrittenURL(const QString& text); // NOLINT(google-explicit-constructor)

    const QString& text() const { return text_; }
    // Qt's strict reading, for query items and decoded paths; invalid when the text is no URL.
    const QUrl& url() const { return url_; }
    bool isValid() const { return url_.isValid() && !text_.isEmpty(); }

    // As written; empty when there is none.
    const QString& scheme() const { return scheme_; }
    const QString& host() const { return host_; }
    // As written, escapes and all.
    const QString& path() const { return path_; }

    bool operator==(const WrittenURL& other) const { return text_ == other.text_; }

private:
    QString text_;
    QUrl url_;
    QString scheme_;
    QString host_;
    QString path_;
};

} // namespace keldra
