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
  const vegaChart = compile(definition, { config }).spec;
  const view = new vega.View(vega.parse(vegaChart), { renderer: 'none' });
  const svg = await view.toSVG();
  return { view, svg, vegaChart };
};

const number = (svg, name) => Number((svg.match(new RegExp(`<svg[^>]*\\s${name}="([0-9.]+)"`)) ?? [])[1] ?? 0);

const text = (value) => (value instanceof Date ? value.toISOString() : String(value));

const stackBase = (name) => name.replace(/_(start|end)$/, '');

// The fields of a point's data row as [name, value] pairs, without Vega's own or the stack's
// bounds of a field the row has. A field a guide shows is named by that guide's title, as the chart
// reads it ("Sum of v", not "sum_v").
const fieldsOf = (datum, titles) => {
  const names = Object.keys(datum ?? {});
  const stackBound = (name) => /_(start|end)$/.test(name) && names.includes(stackBase(name));
  return names
    .filter((name) => !name.startsWith('_vg') && !stackBound(name))
    .map((name) => [titles.get(name) ?? name, text(datum[name])]);
};

const domainFields = (domain) => {
  if (!domain || typeof domain !== 'object' || Array.isArray(domain)) return [];
  const fields = typeof domain.field === 'string' ? [domain.field] : [];
  for (const entry of domain.fields ?? []) {
    if (typeof entry === 'string') fields.push(entry);
    else fields.push(...domainFields(entry));
  }
  return fields;
};

const legendChannels = ['fill', 'stroke', 'size', 'shape', 'opacity', 'strokeDash', 'strokeWidth', 'angle'];

// Field -> the title of the axis or legend that shows it, from the compiled Vega chart; a guide
// whose title is no plain text (a signal) names nothing.
const guideTitles = (vegaChart) => {
  const titles = new Map();
  const scales = new Map();
  const name = (scaleName, title) => {
    const label = Array.isArray(title) ? title.join(' ') : title;
    if (typeof label !== 'string' || !label) return;
    for (const field of domainFields(scales.get(scaleName)?.domain)) {
      for (const key of [field, stackBase(field)]) if (!titles.has(key)) titles.set(key, label);
    }
  };
  const walk = (node) => {
    for (const scale of node.scales ?? []) scales.set(scale.name, scale);
    for (const axis of node.axes ?? []) name(axis.scale, axis.title);
    for (const legend of node.legends ?? []) for (const channel of legendChannels) if (legend[channel]) name(legend[channel], legend.title);
    for (const mark of node.marks ?? []) if (mark.type === 'group') walk(mark);
  };
  walk(vegaChart);
  return titles;
};

const colorFieldOf = (definition) => definition.encoding?.color?.field ?? (definition.layer ?? []).map((unit) => unit.encoding?.color?.field).find(Boolean);

const hoverIndex = (view, vegaChart, definition) => {
  const titles = guideTitles(vegaChart);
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
      rows.push(fieldsOf(item.datum, titles));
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
    hover: hoverIndex(light.view, light.vegaChart, chart),
  }));
} catch (error) {
  process.stderr.write(String(error?.message ?? error));
  process.exit(2);
}
