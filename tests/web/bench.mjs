// SPDX-License-Identifier: MIT
// The web edition's speed, measured in Chromium (a benchmark, not a test):
// how long a keystroke at 1 MB of input takes from the key to the painted
// output, beside a bare editor view (the page's, converting nothing) and a
// bare textarea holding the same text, and how large the page's files are
// compressed.
//   node tests/web/bench.mjs build/web/index.html [keystrokes]

import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {chromiumVersion, launch, loadPuppeteer} from './browser.mjs';

const pageFile = path.resolve(process.argv[2] ?? 'build/web/index.html');
const keystrokes = Number(process.argv[3] ?? 60);
const MB = 1 << 20;

// 1 MB of real Russian prose when Debian's developers-reference-ru is there.
function megabyte() {
  const dir = '/usr/share/doc/developers-reference-ru/docs/_sources';
  let text = '';
  const files = fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
  for (let round = 0; Buffer.byteLength(text) < MB; ++round) {
    if (files.length === 0) text += 'Съешь же ещё этих мягких французских булок, да выпей чаю. 1234\n';
    for (const f of files) text += fs.readFileSync(path.join(dir, f), 'utf8');
  }
  while (Buffer.byteLength(text) > MB) text = text.slice(0, text.length - 1000);
  return text;
}

// Key to paint: from keydown to the task after the next frame; and key to
// handled: to the task after the key's own, where the text has changed and
// the output is converted and set, before layout and paint.  place(text, at)
// runs in the page: it sets the text and puts the caret in it.
async function measure(page, place, text, at) {
  await page.evaluate(`window.place = ${place}`);
  await page.evaluate((text, at) => {
    window.place(text, at);
    window.benchTimes = [];
    window.benchHandled = [];
    window.addEventListener('keydown', () => {
      const down = performance.now();
      const after = (done) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => done(performance.now() - down);
        channel.port2.postMessage(0);
      };
      after((ms) => window.benchHandled.push(ms));
      requestAnimationFrame(() => after((ms) => window.benchTimes.push(ms)));
    }, {capture: true});
  }, text, at);
  await new Promise((r) => setTimeout(r, 500));
  for (let i = 0; i < keystrokes; ++i) {
    // Keys of the US layout, so that each comes with its keydown.
    await page.keyboard.press(i % 2 ? 'KeyA' : 'Digit5');
    await new Promise((r) => setTimeout(r, 50));
  }
  await new Promise((r) => setTimeout(r, 300));
  return page.evaluate(() => ({times: window.benchTimes, handled: window.benchHandled}));
}

// The page's input is an editor view; the bare textarea is a textarea.
const placeInEditor = function place(text, at) {
  const view = globalThis.ZorvaneEditor.EditorView.findFromDOM(document.getElementById('InMemo'));
  view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: text},
    selection: {anchor: at}, scrollIntoView: true});
  view.focus();
};
const placeInBareView = function place(text, at) {
  const view = globalThis.ZorvaneEditor.createPane(document.getElementById('pane'), {attributes: {}});
  view.dispatch({changes: {from: 0, insert: text}, selection: {anchor: at}, scrollIntoView: true});
  view.focus();
};
const placeInTextarea = function place(text, at) {
  const memo = document.querySelector('textarea');
  memo.value = text;
  memo.focus();
  memo.setSelectionRange(at, at);
};

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return sorted.length ? `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms` : 'none';
}

const puppeteer = await loadPuppeteer();
const {browser} = await launch(puppeteer);
const text = megabyte();
console.log(`${chromiumVersion()}; ${Buffer.byteLength(text)} bytes of input, ` +
  `${text.split('\n').length} lines; ${keystrokes} keystrokes each`);

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  await page.goto('file://' + pageFile);
  await page.waitForSelector('html[data-ready]');
  return page;
}
let page;
for (const [where, at] of [['in the middle', text.length >> 1], ['at the end', text.length]]) {
  await page?.close();
  page = await openPage();
  const {times, handled} = await measure(page, placeInEditor, text, at);
  console.log(`page, typing ${where}: key to paint ${summary(times)}; ` +
    `key to converted and shown ${summary(handled)}`);
}
const started = Date.now();
await page.click('#SemiBox');
await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
console.log(`page, "Вставлять ; между символами" at 1 MB (every line again): ${Date.now() - started} ms`);

const bareView = await browser.newPage();
await bareView.setViewport({width: 1280, height: 900});
await bareView.setContent('<style>#pane{width:45%;height:90vh;display:flex}.cm-editor{flex:1}</style>' +
  '<div id="pane"></div>');
await bareView.addScriptTag({path: path.join(path.dirname(pageFile), 'editor.js')});
{
  const {times, handled} = await measure(bareView, placeInBareView, text, text.length >> 1);
  console.log(`bare editor view, typing in the middle: key to paint ${summary(times)}; ` +
    `key to handled ${summary(handled)}`);
  await bareView.close();
}

for (const wrap of ['soft', 'off']) {
  const bare = await browser.newPage();
  await bare.setViewport({width: 1280, height: 900});
  await bare.setContent(`<textarea spellcheck="false" wrap="${wrap}" style="width:45%;height:90vh"></textarea>`);
  const {times, handled} = await measure(bare, placeInTextarea, text, text.length >> 1);
  console.log(`bare textarea (wrap=${wrap}), typing in the middle: key to paint ${summary(times)}; ` +
    `key to handled ${summary(handled)}`);
  await bare.close();
}
await browser.close();

let gzip = 0;
let brotli = 0;
for (const file of ['index.html', 'style.css', 'engine.js', 'editor.js']) {
  const bytes = fs.readFileSync(path.join(path.dirname(pageFile), file));
  const g = zlib.gzipSync(bytes, {level: 9}).length;
  const b = zlib.brotliCompressSync(bytes).length;
  gzip += g;
  brotli += b;
  console.log(`${file}: ${bytes.length} bytes, gzip -9 ${g}, brotli ${b}`);
}
console.log(`the page's files compressed: gzip ${gzip} bytes (${(gzip / 1024).toFixed(1)} KB), brotli ${brotli}`);
