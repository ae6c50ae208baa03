#pragma once

#include <QStringView>

#include <optional>

namespace keldra {

// Reads fixed-width date and time texts front to back: digits, literal characters, the end.
class DigitReader {
public:
    explicit DigitReader(QStringView text) : text_(text) {}

    // Exactly `count` ASCII digits as a number, or no value (and nothing consumed).
    std::optional<int> digits(int count)
    {
        if (pos_ + count > text_.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = text_[pos_ + i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        pos_ += count;
        return value;
    }

    bool take(char16_t c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool peekDigit() const { return pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9'; }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

} // namespace keldra
