// Writes the "golden" member of every chart translation fixture: what the reference compiler and
// its runtime decide for the fixture's definition (scale types and domains, axis and legend
// titles, the number of marks). Run once after changing a fixture; the test reads the result.
//   cd tools/vl-oracle && npm ci && TZ=UTC node oracle.mjs ../../tests/charts/translation
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as vega from 'vega';
import { compile } from 'vega-lite';

if (process.env.TZ !== 'UTC' || process.versions.node.split('.')[0] !== '20') {
  console.error('run under Node 20 with TZ=UTC');
  process.exit(1);
}

const kindOf = (type) => {
  if (['band', 'point', 'ordinal'].includes(type)) return 'nominal';
  if (['time', 'utc'].includes(type)) return 'temporal';
  if (type.startsWith('sequential')) return 'quantitative';
  if (['linear', 'log', 'pow', 'sqrt', 'symlog', 'sequential', 'quantize', 'bin-ordinal'].includes(type)) return 'quantitative';
  return type;
};

const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const weekdays = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

// Labels as the chart shows them: cyclic time values by their name, numbers and texts as text.
const label = (value, timeUnit) => {
  if (value instanceof Date || (typeof value === 'number' && timeUnit)) {
    const date = new Date(value);
    if (timeUnit === 'month') return months[date.getUTCMonth()];
    if (timeUnit === 'day') return weekdays[date.getUTCDay()];
    if (timeUnit === 'hours') return String(date.getUTCHours());
    return date.toISOString();
  }
  return String(value);
};

const channelDef = (definition, channel) => {
  const units = definition.layer ? definition.layer.map((unit) => ({ ...definition.encoding, ...unit.encoding })) : [definition.encoding ?? {}];
  return units.map((encoding) => encoding[channel]).find((def) => def && (def.field || def.aggregate))
    ?? units.map((encoding) => encoding[channel]).find(Boolean);
};

const scaleOf = (view, compiled, name, def) => {
  if (!(compiled.scales ?? []).some((scale) => scale.name === name)) return null;
  const scale = view.scale(name);
  const kind = kindOf(scale.type);
  const domain = scale.domain();
  if (kind === 'nominal') return { kind, categories: domain.map((value) => label(value, def?.timeUnit)) };
  if (kind === 'temporal') return { kind, domain: domain.map((value) => new Date(value).toISOString()) };
  return { kind, domain: domain.map(Number), log: scale.type === 'log' };
};

const titleOf = (compiled, scale) => {
  const axis = (compiled.axes ?? []).find((candidate) => candidate.scale === scale && candidate.title !== undefined);
  if (!axis) return (compiled.axes ?? []).some((candidate) => candidate.scale === scale) ? null : undefined;
  return Array.isArray(axis.title) ? axis.title.join(', ') : axis.title;
};

const markCount = (view) => {
  let count = 0;
  const walk = (item) => {
    if (item.marktype && item.marktype !== 'group' && item.role === 'mark') count += item.items.length;
    for (const child of item.items ?? []) walk(child);
  };
  walk(view.scenegraph().root);
  return count;
};

async function golden(definition) {
  const compiled = compile(definition).spec;
  const view = new vega.View(vega.parse(compiled), { renderer: 'none' });
  await view.runAsync();
  const legend = (compiled.legends ?? [])[0];
  return {
    x: scaleOf(view, compiled, 'x', channelDef(definition, 'x')),
    y: scaleOf(view, compiled, 'y', channelDef(definition, 'y')),
    color: scaleOf(view, compiled, 'color', channelDef(definition, 'color')),
    xTitle: titleOf(compiled, 'x') ?? null,
    yTitle: titleOf(compiled, 'y') ?? null,
    legendTitle: legend ? legend.title ?? null : null,
    marks: markCount(view),
  };
}

const folder = process.argv[2];
for (const name of readdirSync(folder).filter((file) => file.endsWith('.json')).sort()) {
  const path = join(folder, name);
  const fixture = JSON.parse(readFileSync(path, 'utf8'));
  fixture.golden = await golden(fixture.spec);
  writeFileSync(path, JSON.stringify(fixture, null, 2) + '\n');
  console.log(name);
}
