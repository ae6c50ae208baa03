#include "core/PlatformWords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace keldra {
namespace {

// A string literal of a source file, adjacent pieces joined as the compiler joins them.
struct SourceLiteral {
    qsizetype at = 0;
    QString text;
    bool mapped = false; // written inside the arguments of PlatformWords::local
};

bool isIdentifierCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Reads C++ source for its string literals, leaving out comments, character literals and
// preprocessor lines (include paths are no texts).
class LiteralReader {
public:
    explicit LiteralReader(const QString& source) : source_(source) {}

    std::vector<SourceLiteral> read()
    {
        bool lineStart = true;
        while (at_ < source_.size()) {
            const QChar c = source_[at_];
            if (c == u'\n') {
                lineStart = true;
                ++at_;
                continue;
            }
            if (c.isSpace()) {
                ++at_;
                continue;
            }
            if (lineStart && c == u'#') {
                skipPreprocessorLine();
                continue;
            }
            lineStart = false;
            if (startsWith(u"//")) {
                skipPast(u"\n", 2);
                lineStart = true;
            } else if (startsWith(u"/*")) {
                skipPast(u"*/", 2);
            } else if (c == u'"') {
                readString();
                continue;
            } else if (c == u'\'') {
                skipQuote();
                joinable_ = false;
                continue;
            } else {
                track(c);
                joinable_ = false;
                ++at_;
            }
        }
        return std::move(literals_);
    }

private:
    bool startsWith(QStringView text) const { return QStringView(source_).mid(at_).startsWith(text); }

    void skipPast(QStringView end, qsizetype from)
    {
        const qsizetype found = source_.indexOf(end, at_ + from);
        at_ = found < 0 ? source_.size() : found + end.size();
    }

    void skipPreprocessorLine()
    {
        while (at_ < source_.size() && source_[at_] != u'\n')
            at_ += source_[at_] == u'\\' ? 2 : 1;
    }

    // A quote after a number's digit is a digit separator; any other opens a character literal.
    void skipQuote()
    {
        qsizetype start = at_;
        while (start > 0 && (isIdentifierCharacter(source_[start - 1]) || source_[start - 1] == u'\''))
            --start;
        if (source_[start].isDigit()) {
            ++at_;
            return;
        }
        ++at_;
        while (at_ < source_.size() && source_[at_] != u'\'')
            at_ += source_[at_] == u'\\' ? 2 : 1;
        ++at_;
    }

    // Whether the parenthesis at `at_` opens the arguments of PlatformWords::local.
    bool opensMapping() const
    {
        static const QString call = QStringLiteral("PlatformWords::local");
        qsizetype end = at_;
        while (end > 0 && source_[end - 1].isSpace())
            --end;
        return end >= call.size() && QStringView(source_).mid(end - call.size(), call.size()) == call &&
               (end == call.size() || !isIdentifierCharacter(source_[end - call.size() - 1]));
    }

    void track(QChar c)
    {
        if (c == u'(' || c == u'[' || c == u'{') {
            const bool mapping = c == u'(' && opensMapping();
            open_.push_back(mapping);
            mappings_ += mapping ? 1 : 0;
        } else if ((c == u')' || c == u']' || c == u'}') && !open_.empty()) {
            mappings_ -= open_.back() ? 1 : 0;
            open_.pop_back();
        }
    }

    bool rawPrefix() const
    {
        qsizetype start = at_;
        while (start > 0 && isIdentifierCharacter(source_[start - 1]))
            --start;
        const QStringView prefix = QStringView(source_).mid(start, at_ - start);
        return prefix == u"R" || prefix == u"u8R" || prefix == u"uR" || prefix == u"UR" || prefix == u"LR";
    }

    void readString()
    {
        const qsizetype start = at_;
        const QString text = rawPrefix() ? readRaw() : readEscaped();
        if (joinable_ && !literals_.empty())
            literals_.back().text += text;
        else
            literals_.push_back({start, text, mappings_ > 0});
        joinable_ = true;
    }

    QString readRaw()
    {
        const qsizetype open = source_.indexOf(u'(', at_);
        const QString end = u')' + source_.mid(at_ + 1, open - at_ - 1) + u'"';
        const qsizetype close = source_.indexOf(end, open);
        const QString text = source_.mid(open + 1, close - open - 1);
        at_ = close + end.size();
        return text;
    }

    QString readEscaped()
    {
        QString text;
        ++at_;
        while (at_ < source_.size() && source_[at_] != u'"') {
            if (source_[at_] != u'\\') {
                text += source_[at_++];
                continue;
            }
            const QChar escaped = source_[at_ + 1];
            const int digits = escaped == u'u' ? 4 : escaped == u'U' ? 8 : 0;
            if (digits > 0) {
                const char32_t code = source_.mid(at_ + 2, digits).toUInt(nullptr, 16);
                text += QString::fromUcs4(&code, 1);
            } else {
                text += escaped == u'n' ? QChar(u'\n') : escaped;
            }
            at_ += 2 + digits;
        }
        ++at_;
        return text;
    }

    const QString& source_;
    qsizetype at_ = 0;
    std::vector<bool> open_;
    int mappings_ = 0;
    bool joinable_ = false;
    std::vector<SourceLiteral> literals_;
};

// The other platform's key glyphs and name, and every phrase the table maps.
const QRegularExpression& platformWords()
{
    static const QRegularExpression words = [] {
        QStringList parts = {QStringLiteral("[⌘⇧⌥⌃]"), QStringLiteral("\\bMac\\b"), QStringLiteral("\\bMAC\\b"),
                             QStringLiteral("\\bCmd\\b")};
        for (const PlatformWords::Mapping& mapping : PlatformWords::table()) {
            const QString written = QString::fromUtf8(mapping.written);
            const QString edge = QStringLiteral("\\b");
            parts << (isIdentifierCharacter(written.front()) ? edge : QString()) + QRegularExpression::escape(written)
                         + (isIdentifierCharacter(written.back()) ? edge : QString());
        }
        return QRegularExpression(parts.join(u'|'));
    }();
    return words;
}

// The program's own diagnostics, "[Tag] ..." lines for the log.
bool isDiagnostic(const QString& text)
{
    static const QRegularExpression tagged(QStringLiteral("^\\[\\w[\\w ]*\\] "));
    return tagged.match(text).hasMatch();
}

// Texts that keep the other platform's words, each with where it is written and why.
struct KeptText {
    const char* file;
    const char* text;
    const char* why;
};

constexpr KeptText keptTexts[] = {
    {"api/models/WorkDevice.cpp", "Mac", "the device label without a host name: stored, and sent to the server"},
    {"providers/PushRegistration.cpp", "Mac", "the device name registered for pushes without a host name: sent"},
    {"speech/views/MacModelsSettingsView.cpp", "Apple Speech (On-Device)", "a row of a table, mapped where the row is built"},
    {"speech/views/MacModelsSettingsView.cpp", "Metal-accelerated, fully on-device", "as above"},
};

// The texts of one source that name the other platform and reach the screen as written.
QStringList unmappedTexts(const QString& file, const QString& source, std::vector<const KeptText*>* keptSeen = nullptr)
{
    QStringList found;
    for (const SourceLiteral& literal : LiteralReader(source).read()) {
        if (literal.mapped || isDiagnostic(literal.text) || !literal.text.contains(platformWords()))
            continue;
        const auto kept = std::find_if(std::begin(keptTexts), std::end(keptTexts), [&](const KeptText& text) {
            return file == QLatin1String(text.file) && literal.text == QString::fromUtf8(text.text);
        });
        if (kept != std::end(keptTexts)) {
            if (keptSeen)
                keptSeen->push_back(kept);
            continue;
        }
        const qsizetype line = QStringView(source).left(literal.at).count(u'\n') + 1;
        found << file + u':' + QString::number(line) + QStringLiteral(": ") + literal.text;
    }
    return found;
}

TEST(ProgramTextsTest, EveryTextOfTheProgramNamingTheOtherPlatformIsMappedWhereItIsWritten)
{
    const QDir root(QStringLiteral(KELDRA_PROGRAM_SOURCES));
    QStringList found;
    std::vector<const KeptText*> keptSeen;
    int files = 0;
    QDirIterator sources(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        const QString path = root.relativeFilePath(sources.next());
        // The table itself.
        if (path.startsWith(QLatin1String("core/PlatformWords.")))
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        found << unmappedTexts(path, QString::fromUtf8(file.readAll()), &keptSeen);
        ++files;
    }
    EXPECT_GT(files, 1000) << "the program's sources were found";
    EXPECT_EQ(found.join(u'\n').toStdString(), "") << "write these through PlatformWords::local, or keep them in keptTexts with why";
    for (const KeptText& kept : keptTexts)
        EXPECT_NE(std::find(keptSeen.begin(), keptSeen.end(), &kept), keptSeen.end())
            << kept.file << ": " << kept.text << " is no longer written there";
}

TEST(ProgramTextsTest, TheScanReadsLiteralsAsTheCompilerDoes)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"label->setText(QStringLiteral(\"Kept on this Mac\"));", {QStringLiteral("f.cpp:1: Kept on this Mac")}},
        {"label->setText(PlatformWords::local(QStringLiteral(\"Kept on this Mac\")));", {}},
        {"setText(PlatformWords::local(tr(\"On this Mac %1\")).arg(name) + tr(\" in Finder\"));",
         {QStringLiteral("f.cpp:1:  in Finder")}},
        {"PlatformWords::local(std::visit([](auto) { return QStringLiteral(\"on the Mac\"); }, v));", {}},
        {"QString t = QStringLiteral(\"on this \"\n    \"Mac\");", {QStringLiteral("f.cpp:1: on this Mac")}},
        {"a(QStringLiteral(\"Reveal in Finder\"), QStringLiteral(\"\\u2318K\"));",
         {QStringLiteral("f.cpp:1: Reveal in Finder"), QStringLiteral("f.cpp:1: \u2318K")}},
        {"auto s = R\"(Open System Settings)\";", {QStringLiteral("f.cpp:1: Open System Settings")}},
        {"// Shown on this Mac\n/* \"this Mac\" */\n#include \"MacWorkRow.h\"\nint x = 1'000;\nchar q = '\"';", {}},
        {"char q = '\"';\nsetText(\"Open macOS\");", {QStringLiteral("f.cpp:2: Open macOS")}},
        {"printLine(lcAuth, QtWarningMsg, QStringLiteral(\"[Auth] The keychain did not answer\"));", {}},
        {"d.value(QStringLiteral(\"macBlockPreviewAllTypes\")); open(\"ai.keldraapp.mac://x\"); j[\"keychainService\"];", {}},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(unmappedTexts(QStringLiteral("f.cpp"), QString::fromUtf8(source)).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString())
            << source;
}

} // namespace
} // namespace keldra
