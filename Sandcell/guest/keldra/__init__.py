"""What the notebook host calls in the kernel.

The host hands each cell's data over with `_prepare` (data cells inline, data files by their path in
the work folder), runs SQL cells with `_run_sql`, draws charts with `_render_chart`, and asks which
tables are loaded through `_table_of` and `_datasets`. Every call takes one string of JSON text. Tables are kept as plain
columns and rows; SQL runs in an in-memory SQLite database over them, and its result is published
as a table the host reports.
"""

import base64
import csv
import io
import json
import os
import sqlite3
import subprocess
import sys
import uuid

RESULT_MIME = "application/vnd.keldra.result+json"
CHART_RENDER_MIME = "application/vnd.keldra.chart-render+json"
# The Vega-Lite renderer beside this module, with its npm packages (Node runs it).
CHART_RENDERER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "chart", "render.mjs")
CHART_SECONDS = 60
PREVIEW_ROWS = 100
OUT_FOLDER = os.environ.get("KELDRA_OUT_FOLDER", "/keldra/out")

# Table name -> {"columns": [...], "rows": [[...], ...]}.
_datasets = {}
# Table name -> the hash or digest of what it was loaded from, so unchanged data is not read again.
_loaded = {}
_cell = {}


def _table_of(ref):
    """The table a reference names: "#sales" and "#sales@3" name "sales" (the suffix is kept)."""
    return ref[1:] if ref.startswith("#") else ref


def _prepare(argument):
    request = json.loads(argument)
    _cell.clear()
    _cell.update(request.get("cell", {}))
    for item in request.get("data", []):
        _load(item["id"], item["hash"], lambda item=item: _parse_text(item["body"], item.get("format") or "csv"))
    for item in request.get("files", []):
        _load(item["id"], item["sha256"], lambda item=item: _read_file(item["path"], item["format"]))


def _run_sql(source):
    database = sqlite3.connect(":memory:")
    try:
        for name, table in _datasets.items():
            _create_table(database, name, table)
        cursor = database.execute(source)
        columns = [column[0] for column in cursor.description or []]
        table = {"columns": columns, "rows": [list(row) for row in cursor.fetchall()]}
    finally:
        database.close()
    ref = _cell.get("ref") or "#result"
    _datasets[_table_of(ref)] = table
    _loaded.pop(_table_of(ref), None)
    _publish(table, ref)


def _load(name, stamp, read):
    if _loaded.get(name) == stamp and name in _datasets:
        return
    try:
        _datasets[name] = read()
    except (OSError, ValueError, csv.Error) as error:
        print(f"The data of {name} could not be read: {error}", file=sys.stderr)
        return
    _loaded[name] = stamp


def _parse_text(text, format_word):
    word = format_word.lower()
    if word in ("json",):
        return _table_from_records(json.loads(text))
    if word in ("jsonl", "ndjson"):
        return _table_from_records([json.loads(line) for line in text.splitlines() if line.strip()])
    delimiter = "\t" if word == "tsv" else ","
    rows = list(csv.reader(io.StringIO(text), delimiter=delimiter))
    if not rows:
        return {"columns": [], "rows": []}
    return {"columns": rows[0], "rows": [[_cell_value(value) for value in row] for row in rows[1:]]}


def _read_file(path, format_word):
    if format_word.lower() == "parquet":
        import pyarrow.parquet  # raises ImportError where the runtime has no pyarrow

        frame = pyarrow.parquet.read_table(path)
        return {"columns": frame.column_names, "rows": [list(row.values()) for row in frame.to_pylist()]}
    with open(path, encoding="utf-8", newline="") as handle:
        return _parse_text(handle.read(), format_word)


def _table_from_records(records):
    if isinstance(records, dict):
        records = [records]
    columns = []
    for record in records:
        for key in record:
            if key not in columns:
                columns.append(key)
    return {"columns": columns, "rows": [[record.get(column) for column in columns] for record in records]}


def _cell_value(text):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def _quoted(name):
    return '"' + str(name).replace('"', '""') + '"'


def _create_table(database, name, table):
    columns = table["columns"] or ["value"]
    database.execute(f"CREATE TABLE {_quoted(name)} ({', '.join(_quoted(c) for c in columns)})")
    marks = ", ".join("?" for _ in columns)
    rows = [[_sql_value(v) for v in row] + [None] * (len(columns) - len(row)) for row in table["rows"]]
    database.executemany(f"INSERT INTO {_quoted(name)} VALUES ({marks})", [row[: len(columns)] for row in rows])


def _sql_value(value):
    if value is None or isinstance(value, (int, float, str, bytes)):
        return value
    return json.dumps(value)


def _column_type(values):
    kinds = {type(v).__name__ for v in values if v is not None}
    if kinds <= {"int"} and kinds:
        return "integer"
    if kinds <= {"int", "float"} and kinds:
        return "number"
    if kinds <= {"bool"} and kinds:
        return "boolean"
    return "string"


def _publish(table, ref):
    columns, rows = table["columns"], table["rows"]
    schema = {"fields": [{"name": c, "type": _column_type([r[i] for r in rows if i < len(r)])}
                         for i, c in enumerate(columns)]}
    payload = {
        "ref": ref,
        "schema": schema,
        "rowCount": len(rows),
        "previewRows": [dict(zip(columns, row)) for row in rows[:PREVIEW_ROWS]],
        "inputs": {"data": sorted(_loaded), "results": []},
    }
    payload.update(_store(table))
    from IPython.display import display

    display({RESULT_MIME: payload, "text/plain": f"{len(rows)} rows"}, raw=True)


def _store(table):
    try:
        import pyarrow
        import pyarrow.parquet
    except ImportError:
        return {"stored": False, "notStoredReason": "This runtime cannot write Parquet files."}
    name = f"{uuid.uuid4()}.parquet".upper().replace(".PARQUET", ".parquet")
    columns = table["columns"]
    arrays = {c: [row[i] if i < len(row) else None for row in table["rows"]] for i, c in enumerate(columns)}
    try:
        pyarrow.parquet.write_table(pyarrow.table(arrays), os.path.join(OUT_FOLDER, name))
    except (OSError, pyarrow.ArrowException) as error:
        return {"stored": False, "notStoredReason": f"The table could not be stored: {error}"}
    return {"stored": True, "parquet": name}


class ChartError(Exception):
    """A chart that cannot be drawn; users see only its reason."""

    def _render_traceback_(self):
        return [str(self)]


def _render_chart(argument):
    request = json.loads(argument)
    definition = _chart_definition(request.get("spec"))
    _inline_chart_data(definition, request)
    drawn = _draw(definition, request.get("width") or 720)
    description = {"width": drawn["width"], "height": drawn["height"], "darkSvg": drawn["dark"], "hover": drawn["hover"]}
    revision = (request.get("extra") or {}).get("revision")
    if isinstance(revision, (int, float)):
        description["revision"] = revision
    bundle = {CHART_RENDER_MIME: description, "image/svg+xml": drawn["light"], "text/plain": "chart"}
    png = _png_of(drawn["light"])
    if png:
        bundle["image/png"] = base64.b64encode(png).decode("ascii")
    from IPython.display import display

    display(bundle, raw=True)


def _chart_definition(definition):
    if isinstance(definition, str):
        try:
            definition = json.loads(definition)
        except ValueError:
            definition = None
    if not isinstance(definition, dict):
        raise ChartError("The chart is not in the supported form.")
    if "mark" not in definition and not definition.get("layer"):
        raise ChartError("The chart has no mark.")
    return definition


def _inline_chart_data(definition, request):
    units = [definition] + [unit for unit in definition.get("layer", []) if isinstance(unit, dict)]
    found = False
    for unit in units:
        data = unit.get("data")
        if not isinstance(data, dict):
            continue
        if isinstance(data.get("name"), str):
            unit["data"] = {"values": _named_records(data["name"], request)}
            found = True
        elif "values" in data or "url" in data:
            found = True
    if not found:
        raise ChartError("The chart has no data.")


def _named_records(name, request):
    if name.startswith("#"):
        table = _result_table(name, request.get("parquet") or {})
    else:
        table = next((_parse_text(item.get("body", ""), item.get("format") or "csv")
                      for item in request.get("data", []) if item.get("id") == name), None)
    if table is None:
        raise ChartError(f'No data cell has the id "{name}".')
    return [dict(zip(table["columns"], row)) for row in table["rows"]]


def _result_table(ref, parquet):
    loaded = _datasets.get(_table_of(ref).split("@")[0])
    if loaded is not None or ref not in parquet:
        return loaded
    try:
        return _read_file(parquet[ref], "parquet")
    except (ImportError, OSError, ValueError):
        return None


def _draw(definition, width):
    try:
        done = subprocess.run(["node", CHART_RENDERER], input=json.dumps({"definition": definition, "width": width}, default=str),
                              capture_output=True, text=True, timeout=CHART_SECONDS)
    except (OSError, subprocess.SubprocessError):
        raise ChartError("Vega couldn't render this chart.") from None
    if done.returncode == 2:
        raise ChartError("The chart is not in the supported form.")
    try:
        if done.returncode == 0:
            return json.loads(done.stdout)
    except ValueError:
        pass
    raise ChartError("Vega couldn't render this chart.")


def _png_of(svg):
    try:
        done = subprocess.run(["rsvg-convert", "--format", "png"], input=svg.encode("utf-8"), capture_output=True,
                              timeout=CHART_SECONDS)
    except (OSError, subprocess.SubprocessError):
        return None
    return done.stdout if done.returncode == 0 and done.stdout.startswith(b"\x89PNG") else None
