// Typing into the Markdown editor at two document sizes, a server change applied to an open
// editor against converting the whole text, and the three-way merge at its size cap.

#include "BenchStats.h"
#include "documents/MarkdownRichText.h"
#include "documents/ThreeWayMerge.h"
#include "documents/views/MacRichTextEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

using keldra::MacRichTextEditor;

QString documentText(int paragraphs, int changedLine = -1)
{
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i) {
        QString line;
        switch (i % 10) {
        case 0:
            line = QStringLiteral("## Section %1").arg(i);
            break;
        case 3:
            line = QStringLiteral("- A list item with *emphasis* number %1").arg(i);
            break;
        default:
            line = QStringLiteral("Paragraph %1 holds **bold** words, `code` and plain text to type into.").arg(i);
        }
        if (i == changedLine)
            line += QStringLiteral(" Changed on the server.");
        lines.append(line);
    }
    return lines.join(u'\n');
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median time of one typed character in the middle of the document.
double keystrokeMs(int paragraphs)
{
    MacRichTextEditor editor(documentText(paragraphs), {});
    editor.resize(800, 600);
    editor.show();
    // Qt lays a long document out in the background; typing is timed once that is done.
    editor.moveCursor(QTextCursor::End);
    editor.ensureCursorVisible();
    // Events are processed for a full second whatever the size of the document, so both sizes get
    // the same time to settle.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents();
    // The middle line is a heading at both sizes (25 aside, 2500 % 10 is 0), and the + 1 lands on
    // a plain paragraph: 26 of 50 and 2501 of 5000, where each line is a block.
    QTextCursor cursor(editor.document()->findBlockByNumber(paragraphs / 2 + 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    editor.setTextCursor(cursor);
    std::vector<double> times;
    // All 200 letters go into the same paragraph, which grows by that much during the run.
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &release);
        // Inside the timing, so that work the key press posted for later, such as a repaint,
        // counts as well.
        QCoreApplication::processEvents();
        times.push_back(elapsedMs(timer));
    }
    return keldra::bench::percentile(times, 0.5);
}

struct ServerChange {
    double applyMs;
    double convertMs;
};

// The editor opens with the original, and the rounds then alternate between changed and original,
// so each call brings a text that differs from the last in one line. The same text is then
// converted into an empty document for comparison.
ServerChange serverChange(int paragraphs)
{
    const QString original = documentText(paragraphs);
    const QString changed = documentText(paragraphs, paragraphs / 2);
    MacRichTextEditor editor(original, {});
    editor.resize(800, 600);
    editor.show();
    QCoreApplication::processEvents();
    std::vector<double> applies;
    std::vector<double> converts;
    for (int i = 0; i < 10; ++i) {
        const QString& next = i % 2 == 0 ? changed : original;
        QElapsedTimer timer;
        timer.start();
        editor.setMarkdownText(next);
        applies.push_back(elapsedMs(timer));
        timer.restart();
        // Its construction is timed, its destruction is not, since the sample is taken before the
        // scope ends.
        QTextDocument bare;
        keldra::MarkdownRichText::write(bare, next, false);
        converts.push_back(elapsedMs(timer));
    }
    return {keldra::bench::percentile(applies, 0.5), keldra::bench::percentile(converts, 0.5)};
}

// Five edits a side, apart from each other, on a text of that many lines.
double mergeMs(int lines)
{
    QStringList base;
    for (int i = 0; i < lines; ++i)
        base.append(QStringLiteral("Line %1 of the document, long enough to be a real line.").arg(i));
    QStringList local = base;
    QStringList server = base;
    for (int edit = 0; edit < 5; ++edit) {
        local[edit * lines / 5 + 1] += QStringLiteral(" (local)");
        server[edit * lines / 5 + lines / 10] += QStringLiteral(" (server)");
    }
    const QString b = base.join(u'\n');
    const QString l = local.join(u'\n');
    const QString s = server.join(u'\n');
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> merged = keldra::ThreeWayMerge::merge(b, l, s);
        // Taken before the check, so a merge that yields nothing still adds its time and is
        // reported in the output.
        times.push_back(elapsedMs(timer));
        if (!merged)
            std::printf("merge_failed: %d\n", lines);
    }
    return keldra::bench::percentile(times, 0.5);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is built, which reads it to choose its platform. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const double small = keystrokeMs(50);
    const double large = keystrokeMs(5000);
    std::printf("keystroke_ms_p50_50: %.3f\n", small);
    std::printf("keystroke_ms_p50: %.3f\n", large);
    // Near 1 when the cost of a keystroke does not depend on the size of the document, here 100
    // times larger.
    std::printf("keystroke_ratio: %.2f\n", large / small);

    const ServerChange change = serverChange(5000);
    std::printf("apply_server_text_ms: %.2f\n", change.applyMs);
    std::printf("markdown_to_document_ms: %.2f\n", change.convertMs);
    std::printf("apply_server_text_ratio: %.2f\n", change.applyMs / change.convertMs);

    const double capped = mergeMs(2000);
    const double modest = mergeMs(200);
    std::printf("merge_2000_ms: %.2f\n", capped);
    std::printf("merge_200_ms: %.3f\n", modest);
    // The larger text has ten times the lines, so about 10 means linear growth and about 100
    // quadratic.
    std::printf("merge_cap_ratio: %.1f\n", capped / modest);
    return 0;
}
