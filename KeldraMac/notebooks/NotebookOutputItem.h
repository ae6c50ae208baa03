#pragma once

#include "charts/ChartModel.h"
#include "charts/ChartRender.h"
#include "charts/ScientificData.h"
#include "core/JsonFwd.h"
#include "storage/NotebookOutputRow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// One thing shown under a code cell: an output row, or consecutive stream chunks of one stream
// joined, with the one representation of a MIME bundle that the notebook can show.
struct NotebookOutputItem {
    struct Kind {
        struct Stream {
            QString name;
            QString text;
        };
        struct Text {
            QString text;
        };
        struct Markdown {
            QString text;
        };
        struct Table {
            ScientificDataset dataset;
        };
        struct Chart {
            // The definition re-serialised with sorted keys.
            QString json;
            ChartTranslation model;
        };
        struct Rendered {
            ChartRender render;
        };
        struct Image {
            // PNG, JPEG or SVG bytes.
            QByteArray bytes;
        };
        struct Error {
            QString name;
            QString value;
            QString traceback;
        };
        struct Unsupported {
            QStringList mimeTypes;
        };

        std::variant<Stream, Text, Markdown, Table, Chart, Rendered, Image, Error, Unsupported> value;

        static Kind fromRow(const NotebookOutputRow& row);
        // A parsed MIME bundle (a JSON object of MIME type to value).
        static Kind fromBundle(const json::Json& bundle);
        // A bundle's chart definition value, whatever its shape.
        static Kind chart(const json::Json& chartDefinition);

        template <class T>
        const T* as() const
        {
            return std::get_if<T>(&value);
        }
    };

    // The output row's index; for joined stream chunks, the first chunk's.
    qint64 id = 0;
    Kind kind;
    // Cut short before it was stored; for joined chunks, when any chunk was.
    bool truncated = false;

    // The outputs of one execution, in any order, as the items shown in index order.
    static std::vector<NotebookOutputItem> items(const std::vector<NotebookOutputRow>& rows);
};

// A table from a data resource value; none without a schema of fields and an array of rows.
std::optional<ScientificDataset> datasetFromDataResource(const json::Json& value);
// A bundle value's text: a string, or an array of strings joined; none for anything else.
std::optional<QString> outputText(const json::Json& value);
// The text without terminal control sequences of numeric parameters (colours, styles, cursor
// moves): escape, "[", digits and ";", a letter. Other escape sequences stay.
QString removingTerminalEscapes(const QString& text);

} // namespace keldra
