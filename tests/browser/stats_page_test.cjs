// The statistics page in a real browser, over generated logs that show the
// charts' edges: at a desk's width and a phone's nothing overflows and no
// text is clipped or under 12 px; each chart's marks and labels are the JSON
// tables' numbers; the calendar has a cell a day; the dark scheme and paper
// draw every chart; and an accessibility check finds nothing serious.
//
// node stats_page_test.cjs PAGE_LOGS_BINARY STATS_BINARY, with puppeteer-core
// and axe-core in LUNKER_NODE_MODULES (scripts/test installs them there).

'use strict';
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const modules = process.env.LUNKER_NODE_MODULES || '';
if (!fs.existsSync(path.join(modules, 'puppeteer-core'))) {
  console.log(`puppeteer-core is not installed in "${modules}": scripts/test installs it (npm ci)`);
  process.exit(77);
}
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const axeSource = fs.readFileSync(require.resolve(path.join(modules, 'axe-core', 'axe.min.js')), 'utf8');

const [pageLogs, stats] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lunker-page-'));
const keep = process.env.LUNKER_KEEP_SCREENSHOTS;
let failures = 0;

function check(name, body) {
  try {
    body();
  } catch (error) {
    failures += 1;
    console.error(`FAIL ${name}\n${error.message}`);
  }
}

function run(args) {
  return execFileSync(stats, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
}

// The tables by name from the tool's JSON, the summary's and --by all's.
function tables(dir) {
  const all = {};
  for (const args of [['--json', dir], ['--json', '--by', 'all', dir]]) {
    for (const table of JSON.parse(run(args)).tables) all[table.name] = table;
  }
  return all;
}

const close = (a, b) => Math.abs(a - b) < 0.006;

// In the page: what every chart draws, and whatever reaches out of its box.
function measure() {
  const page = document.documentElement.clientWidth;
  const out = { scrollWidth: document.documentElement.scrollWidth, width: page, outside: [], small: [],
                charts: {} };
  for (const d of document.querySelectorAll('details')) d.open = true;
  for (const e of document.body.querySelectorAll('*')) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    if (e.closest('.tw') && !e.matches('.tw')) continue;  // a table scrolls in its own box
    if (r.left < -0.5 || r.right > page + 0.5)
      out.outside.push(`${e.tagName}.${e.getAttribute('class') || ''} ${r.left}-${r.right}`);
  }
  for (const svg of document.querySelectorAll('svg.plot')) {
    const box = svg.getBoundingClientRect();
    for (const t of svg.querySelectorAll('text')) {
      const r = t.getBoundingClientRect();
      if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 ||
          r.bottom > box.bottom + 0.5)
        out.outside.push(`text "${t.textContent}" ${r.left}-${r.right} in ${box.left}-${box.right}`);
      if (parseFloat(getComputedStyle(t).fontSize) < 12) out.small.push(t.textContent);
    }
  }
  for (const t of document.querySelectorAll('p, li, td, th, summary, h2'))
    if (parseFloat(getComputedStyle(t).fontSize) < 12) out.small.push(t.textContent.slice(0, 30));
  for (const f of document.querySelectorAll('figure.chart')) {
    const svg = f.querySelector('svg.plot');
    const box = svg.getBoundingClientRect();
    out.charts[f.id] = {
      box: [box.left, box.top, box.width, box.height],
      title: svg.querySelector('title') && svg.querySelector('title').textContent,
      desc: svg.querySelector('desc') && svg.querySelector('desc').textContent,
      role: svg.getAttribute('role'),
      marks: [...svg.querySelectorAll('rect.m')].map(m => ({
        kind: m.classList.contains('days') ? 'days' : 'value', label: m.dataset.label,
        value: parseFloat(m.dataset.value) })),
      labels: [...svg.querySelectorAll('text.label')].map(t => t.textContent),
      columns: svg.querySelectorAll('svg svg rect.days').length,
      cells: [...svg.querySelectorAll('path[data-year]')].map(p => ({
        year: p.dataset.year, shade: p.getAttribute('class'), count: (p.getAttribute('d').match(/z/g) || []).length })),
      hours: [...svg.querySelectorAll('rect.cell')].map(c => ({ hour: +c.dataset.hour, value: +c.dataset.value })),
      rows: f.querySelectorAll('details tbody tr').length,
    };
  }
  return out;
}

function daysIn(year) {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 366 : 365;
}

// A long list: its first twelve rows and one mark for the rest.
function expectList(chart, table, key, valueOf, name) {
  const rows = table.rows;
  const shown = rows.length > 13 ? 12 : rows.length;
  const marks = chart.marks.filter(m => m.kind === 'value');
  assert.equal(marks.length, shown + (rows.length > shown ? 1 : 0), `${name}: bars`);
  for (let k = 0; k < shown; ++k) {
    const label = String(rows[k][key]);
    assert.equal(marks[k].label.replace(/\.\.\.$/, ''), label.slice(0, marks[k].label.replace(/\.\.\.$/, '').length), `${name}: label ${k}`);
    assert.ok(close(marks[k].value, valueOf(rows[k])), `${name}: ${label} ${marks[k].value} != ${valueOf(rows[k])}`);
    assert.equal(chart.labels[k], marks[k].label, `${name}: the label shown`);
  }
  if (rows.length > shown) {
    assert.equal(marks[shown].label, `${rows.length - shown} other ${name === 'chart-location' ? 'locations' : marks[shown].label.split(' other ')[1]}`);
  }
}

function expectCharts(name, json, measured) {
  const charts = measured.charts;
  const id = n => 'chart-' + n.replace(/[^A-Za-z0-9]/g, '-');
  check(`${name}: every chart is an image with a title and a finding`, () => {
    for (const [key, chart] of Object.entries(charts)) {
      assert.equal(chart.role, 'img', key);
      assert.ok(chart.title && chart.desc && chart.desc.length > 10, key);
    }
  });
  check(`${name}: species and locations`, () => {
    expectList(charts['chart-species'], json.species, 'species', r => r.fish, 'chart-species');
    expectList(charts['chart-location'], json.location, 'location', r => r.fish, 'chart-location');
  });
  check(`${name}: the years along a continuous axis, none left out`, () => {
    const years = json.year.rows.filter(r => /^\d+$/.test(r.year)).map(r => ({ ...r, year: +r.year }));
    const marks = charts['chart-year'].marks.filter(m => m.kind === 'value');
    if (years.length === 0) return;
    const first = years[0].year, last = years[years.length - 1].year;
    assert.equal(marks.length, last - first + 1);
    for (const m of marks) {
      const row = years.find(r => String(r.year) === m.label);
      assert.ok(close(m.value, row ? row.fish : 0), `year ${m.label}`);
    }
  });
  check(`${name}: the months in order`, () => {
    const marks = charts['chart-month'].marks.filter(m => m.kind === 'value');
    assert.equal(marks.length, 12);
    for (const m of marks) {
      const row = json.month.rows.find(r => r.month === m.label);
      assert.ok(close(m.value, row ? row.fish : 0), `month ${m.label}`);
    }
  });
  check(`${name}: the conditions`, () => {
    for (const table of Object.values(json)) {
      if (!table.name.startsWith('by ')) continue;
      const field = table.columns[0];
      if (field === 'month' || field === 'year') continue;
      const chart = charts[id(table.name)];
      assert.ok(chart, `no chart for ${table.name}`);
      const values = chart.marks.filter(m => m.kind === 'value');
      if (field === 'moonPhase') {
        assert.deepEqual(chart.labels, ['new', 'waxing crescent', 'first quarter', 'waxing gibbous', 'full',
          'waning gibbous', 'last quarter', 'waning crescent']);
        for (const m of values) {
          const row = table.rows.find(r => r.moonPhase === m.label);
          assert.ok(close(m.value, row ? row.rate : 0), `${m.label}`);
        }
        continue;
      }
      const banded = chart.columns > 0 || values.some(m => m.kind === 'value') && chart.labels.length === 0;
      if (chart.labels.length === 0) {
        // Bands: one mark for each group on the axis, its rate and its days.
        const placed = table.rows.filter(r => !String(r[field]).startsWith('('));
        assert.equal(values.length, placed.length, `${table.name}: marks`);
        for (const row of placed) {
          const mark = values.find(m => m.label === String(row[field]));
          assert.ok(mark && close(mark.value, row.rate), `${table.name}: ${row[field]}`);
          const days = chart.marks.find(m => m.kind === 'days' && m.label === String(row[field]));
          assert.ok(days && close(days.value, row.days), `${table.name}: days of ${row[field]}`);
        }
      } else {
        assert.ok(!banded || chart.labels.length > 0);
        expectList(chart, table, field, r => r.rate, table.name);
      }
    }
  });
  check(`${name}: the calendar has a cell a day of every year fished`, () => {
    const cells = charts['chart-calendar'].cells;
    const years = json.year.rows.filter(r => /^\d+$/.test(r.year)).map(r => ({ ...r, year: +r.year }));
    assert.deepEqual([...new Set(cells.map(c => +c.year))], years.map(r => r.year));
    for (const row of years) {
      const of = cells.filter(c => +c.year === row.year);
      assert.equal(of.reduce((n, c) => n + c.count, 0), daysIn(row.year), `cells of ${row.year}`);
      // Every date fished once in these logs: the shaded cells are its days.
      assert.equal(of.filter(c => c.shade !== 's0').reduce((n, c) => n + c.count, 0), row.days, `days of ${row.year}`);
    }
  });
  check(`${name}: the best times add up to the hours' table`, () => {
    const hours = charts['chart-hours'].hours;
    assert.equal(hours.length, 12 * 24);
    const byTime = json['by time'];
    for (const row of byTime.rows) {
      if (String(row.time).startsWith('(')) continue;
      const hour = parseInt(row.time, 10);
      const fish = hours.filter(c => c.hour === hour).reduce((n, c) => n + c.value, 0);
      assert.equal(fish, row.fish, `hour ${hour}`);
    }
  });
}

// The colours of a picture, read by the browser itself in one page kept for
// every picture: in each box (x, y, width, height; the whole picture when none
// is given) the pixels that are coloured, and those inked, unlike the paper.
async function pixels(reader, png, paper = [255, 255, 255], boxes = null) {
  return reader.evaluate(async (data, paper, boxes) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return (boxes || [[0, 0, image.width, image.height]]).map(([x, y, width, height]) => {
      const rgba = context.getImageData(x, y, width, height).data;
      let coloured = 0, inked = 0;
      for (let k = 0; k < rgba.length; k += 4) {
        const [r, g, b] = [rgba[k], rgba[k + 1], rgba[k + 2]];
        if (Math.max(r, g, b) - Math.min(r, g, b) > 24) coloured += 1;
        if (Math.abs(r - paper[0]) > 5 || Math.abs(g - paper[1]) > 5 || Math.abs(b - paper[2]) > 5) inked += 1;
      }
      return { coloured, inked, width, height };
    });
  }, png.toString('base64'), paper, boxes);
}

async function main() {
  execFileSync(pageLogs, [work]);
  const logs = ['one-day', 'year-with-gaps', 'locations', 'full'];
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none', '--hide-scrollbars'],
  });
  const reader = await browser.newPage();
  try {
    for (const log of logs) {
      const dir = path.join(work, log);
      const file = path.join(work, `${log}.html`);
      const started = Date.now();
      run(['--html', file, dir]);
      const html = fs.readFileSync(file, 'utf8');
      console.log(`${log}: ${html.length} bytes in ${Date.now() - started} ms`);
      check(`${log}: self-contained`, () => {
        assert.ok(html.length < 1 << 20, `${html.length} bytes`);
        assert.ok(!/<script/i.test(html) && !/https?:/.test(html));
        assert.ok(html.includes("Content-Security-Policy\" content=\"default-src 'none'"));
      });
      const json = tables(dir);
      const page = await browser.newPage();
      for (const width of [1280, 390]) {
        await page.setViewport({ width, height: 900 });
        await page.goto('file://' + file);
        const measured = await page.evaluate(measure);
        check(`${log} at ${width}: nothing sideways`, () => {
          assert.ok(measured.scrollWidth <= measured.width, `${measured.scrollWidth} > ${measured.width}`);
          assert.deepEqual(measured.outside, []);
          assert.deepEqual(measured.small, []);
        });
        expectCharts(`${log} at ${width}`, json, measured);
        if (keep && log !== 'full') {
          await page.evaluate(() => { for (const d of document.querySelectorAll('details')) d.open = false; });
          await page.screenshot({ path: path.join(keep, `${log}-${width}.png`), fullPage: true });
        }
      }

      // The dark scheme: the page dark, every chart drawn on it.
      await page.setViewport({ width: 1280, height: 900 });
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
      await page.goto('file://' + file);
      const dark = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      check(`${log}: dark`, () => assert.equal(dark, 'rgb(21, 23, 26)'));
      if (log !== 'full') {
        // The whole page in one picture, each chart's ink counted in its box.
        const boxes = await page.evaluate(() => [...document.querySelectorAll('figure.chart svg.plot')].map(svg => {
          const r = svg.getBoundingClientRect();
          return [Math.round(r.left + window.scrollX), Math.round(r.top + window.scrollY), Math.round(r.width),
                  Math.round(r.height)];
        }));
        const shot = await page.screenshot({ fullPage: true });
        // Ink against the dark page's own colour: against white, all of it counts.
        const seen = await pixels(reader, shot, dark.match(/\d+/g).map(Number), boxes);
        check(`${log}: every chart drawn in the dark`, () => {
          assert.ok(boxes.length > 0);
          seen.forEach((s, k) => assert.ok(s.inked > 200, `chart ${k}: ${s.inked} pixels drawn`));
        });
        if (keep) fs.writeFileSync(path.join(keep, `${log}-dark.png`), shot);
      }
      // An accessibility check, light and dark.
      await page.setBypassCSP(true);
      for (const scheme of ['dark', 'light']) {
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
        await page.goto('file://' + file);
        await page.evaluate(axeSource);
        const violations = await page.evaluate(async () => {
          const result = await axe.run(document, { resultTypes: ['violations'] });
          return result.violations.filter(v => v.impact === 'serious' || v.impact === 'critical')
            .map(v => `${v.id}: ${v.nodes.slice(0, 3).map(n => n.target.join(' ')).join(', ')}`);
        });
        check(`${log}: accessible (${scheme})`, () => assert.deepEqual(violations, []));
      }
      await page.setBypassCSP(false);
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);

      // On paper: no chart taller than a page, so none is cut; every heading
      // printed; the pages in black and white.
      if (log === 'full') {
        await page.close();
        continue;
      }
      await page.goto('file://' + file);
      await page.emulateMediaType('print');
      await page.setViewport({ width: 718, height: 1000 });
      const tall = await page.evaluate(() =>
        [...document.querySelectorAll('figure.chart')].filter(f => f.getBoundingClientRect().height > 1000).map(f => f.id));
      check(`${log}: no chart taller than a page`, () => assert.deepEqual(tall, []));
      const headings = await page.evaluate(() => [...document.querySelectorAll('figure.chart h2')].map(h => h.textContent));
      const pdf = path.join(work, `${log}.pdf`);
      await page.pdf({ path: pdf, format: 'A4', printBackground: true, margin: { top: '12mm', bottom: '12mm', left: '12mm', right: '12mm' } });
      const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
      check(`${log}: every chart printed`, () => {
        for (const heading of headings) assert.ok(text.includes(heading.replace(/\s+/g, ' ')), heading);
      });
      const prefix = path.join(work, `${log}-print`);
      execFileSync('pdftoppm', ['-r', '60', '-png', pdf, prefix]);
      const printed = fs.readdirSync(work).filter(f => f.startsWith(`${log}-print`)).sort();
      for (const picture of printed) {
        const [seen] = await pixels(reader, fs.readFileSync(path.join(work, picture)));
        check(`${log}: ${picture} in black and white`, () => {
          assert.ok(seen.inked > 100, 'an empty page');
          assert.ok(seen.coloured < seen.width * seen.height / 2000, `${seen.coloured} coloured pixels`);
        });
        if (keep) fs.copyFileSync(path.join(work, picture), path.join(keep, picture));
      }
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  if (failures > 0) {
    console.error(`${failures} failed`);
    process.exit(1);
  }
  console.log('all passed');
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
