/*
 * Checks which descriptor a console line ends up on by pointing standard output and standard error
 * at temporary files. Each row sets logging rules, starts both captures, prints, and then reads
 * the files back, which also ends the captures.
 */
#include "core/Console.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace keldra {
namespace {

// What the process writes to one of its descriptors while the capture is alive.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int descriptor) : descriptor_(descriptor), saved_(::dup(descriptor))
    {
        EXPECT_TRUE(file_.open());
        // Text still buffered from before must go to the real descriptor, not into the capture.
        std::fflush(nullptr);
        ::dup2(file_.handle(), descriptor_);
    }

    ~DescriptorCapture() { restore(); }

    QString text()
    {
        // Reading ends the capture, so gtest can report a failed comparison on the real output.
        restore();
        // Opened again by name, to read from the start; the handle's own position is behind the
        // written text.
        QFile written(file_.fileName());
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        return QString::fromUtf8(written.readAll());
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        // Flushed before the switch back, or buffered text would miss the file.
        std::fflush(nullptr);
        ::dup2(saved_, descriptor_);
        ::close(saved_);
        // Makes a second call do nothing, as when text() runs before the destructor.
        saved_ = -1;
    }

    int descriptor_;
    int saved_;
    QTemporaryFile file_;
};

// The rules hold for the whole process, so they are replaced when the row ends.
struct Rules {
    explicit Rules(const char* rules) { QLoggingCategory::setFilterRules(QString::fromLatin1(rules)); }
    ~Rules() { QLoggingCategory::setFilterRules(QString()); }
};

TEST(ConsoleTest, ProgramLinesReachStandardOutputWhenTheirCategoryLetsTheLevelThrough)
{
    struct Case {
        const char* name;
        const char* rules;
        QtMsgType level;
        bool printed;
    };
    const Case cases[] = {
        {"debug is off by default", "", QtDebugMsg, false},
        {"the rules turn one area's debug on", "keldra.sync.debug=true", QtDebugMsg, true},
        {"another area's debug stays off", "keldra.api.debug=true", QtDebugMsg, false},
        {"info is on by default", "", QtInfoMsg, true},
        {"warnings are on by default and go to standard output too", "", QtWarningMsg, true},
        {"the rules can silence an area", "keldra.sync=false", QtWarningMsg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rules rules(c.rules);
        DescriptorCapture output(STDOUT_FILENO);
        DescriptorCapture errors(STDERR_FILENO);
        printLine(lcSync, c.level, QStringLiteral("[Electric] thread SSE stream opened (offset=1_0)"));
        EXPECT_EQ(output.text(), c.printed ? QStringLiteral("[Electric] thread SSE stream opened (offset=1_0)\n") : QString());
        EXPECT_EQ(errors.text(), QString());
    }
}

TEST(ConsoleTest, OtherWarningsStillGoToStandardError)
{
    DescriptorCapture output(STDOUT_FILENO);
    DescriptorCapture errors(STDERR_FILENO);
    // Uses Qt's default category and message handler, not printLine.
    qWarning("QPainter::begin: Paint device returned engine == 0");
    EXPECT_EQ(output.text(), QString());
    EXPECT_EQ(errors.text(), QStringLiteral("QPainter::begin: Paint device returned engine == 0\n"));
}

} // namespace
} // namespace keldra
