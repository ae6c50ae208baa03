/*
 * Packs short ASCII texts one after another into a shared UTF-16 buffer and hands out QStrings
 * that point into it. add() writes at used_ and moves it on only after success, so a text that
 * turns out not to be ASCII leaves its space free for the next one and is decoded separately. Each
 * returned string holds a reference to the buffer, so it may outlive the TextBlock.
 */
#include "core/TextBlock.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keldra {

namespace {

// Widens ASCII bytes to UTF-16; false at the first byte outside ASCII, having written part of them.
bool widenAscii(std::string_view bytes, char16_t* out)
{
    const char* in = bytes.data();
    const std::size_t count = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The mask collects the top bit of each byte, which is set exactly for bytes outside
        // ASCII.
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        // Interleaving with zero bytes makes each byte the low half of a little-endian unit: 0x41
        // becomes 0x0041.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
    }
    if (i + 8 <= count) {
        const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        i += 8;
    }
    // The rest of a text of eight or more as its last eight, some widened again: one step where
    // one by one took up to seven.
    if (i < count && count >= 8) {
        // With 13 bytes, the step above did 0 to 7 and this one does 5 to 12; redoing 5 to 7
        // writes the same units again.
        const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + count - 8));
        if (_mm_movemask_epi8(chunk) != 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 8), _mm_unpacklo_epi8(chunk, zero));
        return true;
    }
#endif
    for (; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(in[i]);
        if (byte >= 0x80)
            return false;
        out[i] = char16_t(byte);
    }
    return true;
}

} // namespace

TextBlock::TextBlock(qsizetype units)
{
    // Without units block_ stays null, and add() then decodes each text on its own.
    if (units > 0) {
        const auto [header, data] = QTypedArrayData<char16_t>::allocate(units);
        block_ = QString::DataPointer(header, data, 0);
    }
}

QString TextBlock::add(std::string_view utf8, QLatin1String prefix)
{
    const qsizetype length = prefix.size() + qsizetype(utf8.size());
    // Strictly greater, to keep a unit for the end mark: 10 free units take a text of at most 9.
    if (length > 0 && block_.d && block_.d->constAllocatedCapacity() - used_ > length) {
        char16_t* const out = block_.data() + used_;
        for (qsizetype i = 0; i < prefix.size(); ++i)
            out[i] = char16_t(static_cast<unsigned char>(prefix[i].toLatin1()));
        if (widenAscii(utf8, out + prefix.size())) {
            out[length] = u'\0';
            // Copying the data pointer adds a reference to the block; only the copy's start and
            // size are then narrowed to this text.
            QString::DataPointer text(block_);
            text.setBegin(out);
            text.size = length;
            used_ += length + 1;
            return QString(std::move(text));
        }
    }
    const QString decoded = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return prefix.isEmpty() ? decoded : prefix + decoded;
}

QString TextBlock::tail(const QString& text, qsizetype from)
{
    // `from` must lie between 0 and the text's size, as nothing here checks it. The end does not
    // move, so an end mark after the text still serves the tail.
    QString::DataPointer shared(text.data_ptr());
    shared.setBegin(shared.data() + from);
    shared.size -= from;
    return QString(std::move(shared));
}

} // namespace keldra
