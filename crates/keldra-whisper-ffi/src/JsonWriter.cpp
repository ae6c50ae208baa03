/*
 * Builds JSON by appending to one string, with all text passing through the same escaping routine.
 * Bytes from 0x20 up, other than the quote and backslash, are copied as they are, so the output is
 * valid UTF-8 only if the input was.
 */
#include "JsonWriter.h"

#include <cstdio>

namespace keldra::whisper {

void JsonWriter::appendString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string JsonWriter::result(std::string_view text, const std::vector<TimedWord>& words)
{
    std::string out = "{\"text\":";
    appendString(out, text);
    out += ",\"words\":[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        const TimedWord& word = words[i];
        out += i == 0 ? "{\"text\":" : ",{\"text\":";
        appendString(out, word.text);
        out += ",\"start_ms\":" + std::to_string(word.startMs) + ",\"end_ms\":" + std::to_string(word.endMs) +
               ",\"seg\":" + std::to_string(word.seg) + '}';
    }
    out += "]}";
    return out;
}

} // namespace keldra::whisper
