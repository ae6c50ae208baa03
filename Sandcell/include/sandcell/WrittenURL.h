#pragma once

#include <QString>
#include <QUrl>

namespace sandcell {

// An address as its text was written. QUrl lowers the scheme and the host as it parses; a
// manifest's address is checked, compared, stored and shown as it stands, and only fetched
// through Qt's reading.
class WrittenURL {
public:
    WrittenURL() = default;
    explicit WrittenURL(QString text) : text_(std::move(text)), url_(text_, QUrl::StrictMode) {}
    // An address made in code has no other writing than Qt's.
    WrittenURL(const QUrl& url) : WrittenURL(url.toString(QUrl::FullyEncoded)) {} // NOLINT(google-explicit-constructor)

    const QString& text() const { return text_; }
    const QUrl& url() const { return url_; }
    bool isValid() const { return !text_.isEmpty() && url_.isValid(); }
    // As written; empty when there is none.
    QString scheme() const
    {
        const qsizetype length = url_.scheme().size();
        return length > 0 && text_.size() > length && text_.at(length) == QLatin1Char(':') ? text_.left(length)
                                                                                           : QString();
    }

    bool operator==(const WrittenURL& other) const { return text_ == other.text_; }

private:
    QString text_;
    QUrl url_;
};

} // namespace sandcell
