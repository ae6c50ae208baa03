// Draws one Vega-Lite chart for the notebook's keldra module: reads {"definition", "width"} as JSON on
// standard input (the data already inline) and writes {"light", "dark", "width", "height",
// "hover"} as JSON: an SVG per appearance and where the plotted points lie. A definition Vega
// cannot draw ends with status 2 and the reason on standard error.
import * as vega from 'vega';
import { compile } from 'vega-lite';

const darkConfig = {
  background: '#1e1e1e',
  view: { stroke: '#4a4a4a' },
  axis: { domainColor: '#8a8a8a', tickColor: '#8a8a8a', gridColor: '#3a3a3a', labelColor: '#d4d4d4', titleColor: '#e8e8e8' },
  legend: { labelColor: '#d4d4d4', titleColor: '#e8e8e8' },
  title: { color: '#e8e8e8', subtitleColor: '#d4d4d4' },
  header: { labelColor: '#d4d4d4', titleColor: '#e8e8e8' },
};

const readInput = async () => {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  return JSON.parse(Buffer.concat(chunks).toString('utf8'));
};

const sized = (definition, width) => ({
  autosize: { type: 'fit', contains: 'padding' },
  ...definition,
  width: definition.width ?? width,
  height: definition.height ?? Math.round(width * 0.5),
});

const draw = async (definition, config) => {
  const view = new vega.View(vega.parse(compile(definition, { config }).spec), { renderer: 'none' });
  const svg = await view.toSVG();
  return { view, svg };
};

const number = (svg, name) => Number((svg.match(new RegExp(`<svg[^>]*\\s${name}="([0-9.]+)"`)) ?? [])[1] ?? 0);

const text = (value) => (value instanceof Date ? value.toISOString() : String(value));

// The fields of a point's data row as [name, value] pairs, without Vega's own or the stack's
// bounds of a field the row has.
const fieldsOf = (datum) => {
  const names = Object.keys(datum ?? {});
  const stackBound = (name) => /_(start|end)$/.test(name) && names.includes(name.replace(/_(start|end)$/, ''));
  return names.filter((name) => !name.startsWith('_vg') && !stackBound(name)).map((name) => [name, text(datum[name])]);
};

const colorFieldOf = (definition) => definition.encoding?.color?.field ?? (definition.layer ?? []).map((unit) => unit.encoding?.color?.field).find(Boolean);

const hoverIndex = (view, definition) => {
  const [originX, originY] = view.origin();
  const series = [];
  const seriesIndex = new Map();
  const points = [];
  const rows = [];
  const colorField = colorFieldOf(definition);
  const visit = (mark, dx, dy) => {
    for (const item of mark.items ?? []) {
      if (mark.marktype === 'group') {
        for (const child of item.items ?? []) visit(child, dx + (item.x ?? 0), dy + (item.y ?? 0));
        continue;
      }
      if (mark.role !== 'mark' || !item.datum || !['symbol', 'rect', 'line', 'area', 'arc'].includes(mark.marktype)) continue;
      const color = String(item.fill && item.fill !== 'transparent' ? item.fill : item.stroke ?? '');
      const label = colorField && item.datum[colorField] !== undefined ? text(item.datum[colorField]) : '';
      const key = `${mark.marktype}|${color}|${label}`;
      if (!seriesIndex.has(key)) {
        seriesIndex.set(key, series.length);
        series.push({ label, color, mark: mark.marktype });
      }
      const x = dx + (item.x ?? 0) + (mark.marktype === 'rect' ? (item.width ?? 0) / 2 : 0);
      const y = dy + (item.y ?? 0);
      const point = [x, y, seriesIndex.get(key), rows.length];
      if (mark.marktype === 'area' && item.y2 !== undefined) point.push(dy + item.y2);
      points.push(point);
      rows.push(fieldsOf(item.datum));
    }
  };
  // The root group's items sit at the view's origin, which the renderer adds.
  visit(view.scenegraph().root, originX, originY);
  return { plot: { x: originX, y: originY, width: view.width(), height: view.height() }, series, points, rows };
};

try {
  const { definition, width } = await readInput();
  const chart = sized(definition, width);
  const light = await draw(chart, {});
  const dark = await draw(chart, darkConfig);
  process.stdout.write(JSON.stringify({
    light: light.svg,
    dark: dark.svg,
    width: number(light.svg, 'width'),
    height: number(light.svg, 'height'),
    hover: hoverIndex(light.view, chart),
  }));
} catch (error) {
  process.stderr.write(String(error?.message ?? error));
  process.exit(2);
}
