// SPDX-License-Identifier: MIT
// The web edition's test: the page from file:// in headless Chromium, driven
// as a user drives it (keys, clicks, files chosen, downloads), its output held
// byte for byte to zorvane-convert's for the same text and options.
//   node run.mjs --page build/web/index.html --convert build/bin/zorvane-convert
//                --corpus-tool build/tests/web/zorvane-web-corpus --templates data
//                --scratch DIR

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {launch, loadPuppeteer, parseArgs} from './browser.mjs';

const args = parseArgs(process.argv.slice(2));
const scratch = path.resolve(args.scratch);
fs.rmSync(scratch, {recursive: true, force: true});
fs.mkdirSync(scratch, {recursive: true});
const pageUrl = 'file://' + path.resolve(args.page);

// --- zorvane-convert, the reference ----------------------------------------

const ALIGNS = ['left', 'center', 'right', 'justify'];
const FLAGS = {InHtmlBox: '--in-html', PhpBox: '--php', HTMLBox: '--html-header',
  SemiBox: '--semicolon', HexBox: '--hex', ParBox: '--paragraph', ListBox: '--list',
  MPAscii: '--ascii', MPHtml5: '--html5'};

// The page shows the document it downloads, in Windows-1251, so its samples are
// the Windows-1251 pair alone (zorvane-convert --utf8 would take the UTF-8 one).
const samples = path.join(scratch, 'samples');
fs.mkdirSync(samples);
for (const name of ['beg_ptrn.htm', 'end_ptrn.htm'])
  fs.copyFileSync(path.join(args.templates, name), path.join(samples, name));

function cliArgs(options, templates = samples) {
  const out = ['--template-dir', templates];
  for (const [id, flag] of Object.entries(FLAGS)) if (options[id]) out.push(flag);
  out.push(`--paragraph-align=${ALIGNS[options.PAlignBox ?? 0]}`);
  out.push(`--list-align=${ALIGNS[options.LAlignBox ?? 0]}`);
  out.push(`--list-type=${(options.LTypeBox ?? 0) === 1 ? 'ordered' : 'unordered'}`);
  return out;
}

function convert(options, input, {utf8 = true, templates} = {}) {
  return execFileSync(args.convert, [...cliArgs(options, templates), ...(utf8 ? ['--utf8'] : [])],
    {input, maxBuffer: 1 << 30});
}

// "Из HTML в текст" is --decode, which takes no option that shapes HTML: the
// page's view is --utf8's, its download Windows-1251 from the UTF-8 text.
function decode(input, {utf8 = true} = {}) {
  return execFileSync(args.convert, ['--decode', utf8 ? '--utf8' : '--from=utf-8'],
    {input, maxBuffer: 1 << 30});
}

// A decoded line may hold a break of its own (&#10; gives LF), which the pane
// shows as a break: shown() reads it back as CR LF.
function decodedAsShown(input) {
  return Buffer.from(decode(input).toString('utf8').replace(/(?<!\r)\n/g, '\r\n'), 'utf8');
}

// The option sets the corpus goes through: each option alone, then a few
// that meet in the same lines.
const OPTION_SETS = [
  {},
  {InHtmlBox: 1}, {PhpBox: 1}, {HTMLBox: 1}, {SemiBox: 1}, {HexBox: 1}, {MPAscii: 1},
  {ParBox: 1, PAlignBox: 3}, {ListBox: 1, LAlignBox: 2, LTypeBox: 1},
  {PhpBox: 1, InHtmlBox: 1, ListBox: 1, HexBox: 1, LAlignBox: 1},
  {SemiBox: 1, HexBox: 1, MPAscii: 1, HTMLBox: 1, ParBox: 1, PAlignBox: 1},
  {PhpBox: 1, HTMLBox: 1, ParBox: 1, ListBox: 1, LTypeBox: 1, LAlignBox: 3, PAlignBox: 2},
  {MPHtml5: 1, ParBox: 1, ListBox: 1, LAlignBox: 2, PAlignBox: 1, PhpBox: 1},
];
const ALL_OPTIONS = ['InHtmlBox', 'PhpBox', 'HTMLBox', 'SemiBox', 'HexBox', 'ParBox', 'ListBox',
  'MPAscii', 'MPHtml5', 'MPDecode', 'PAlignBox', 'LAlignBox', 'LTypeBox'];
const HTML_CONTROLS = ALL_OPTIONS.filter((id) => id !== 'MPDecode');

// --- The page --------------------------------------------------------------

async function openPage(browser, {colorScheme} = {}) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('request', (r) => {
    if (!/^(file|data|blob):/.test(r.url())) problems.push(`request: ${r.url()}`);
  });
  page.problems = problems;
  await page.setViewport({width: 1280, height: 900});
  if (colorScheme) await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: colorScheme}]);
  await page.goto(pageUrl);
  await page.waitForSelector('html[data-ready]', {timeout: 20000});
  return page;
}

// As a user changes them: each control that differs gets its change event.
async function setOptions(page, options) {
  await page.evaluate((options, ids) => {
    for (const id of ids) {
      const el = document.getElementById(id);
      const value = options[id] ?? 0;
      if (el.type === 'checkbox') {
        if (el.checked === Boolean(value)) continue;
        el.checked = Boolean(value);
      } else {
        if (el.selectedIndex === value) continue;
        el.selectedIndex = value;
      }
      el.dispatchEvent(new Event('change', {bubbles: true}));
    }
  }, options, ALL_OPTIONS);
}

// The panes are editor views: their text is the view's, not the DOM's, which
// holds only the lines in sight.
const paneText = (id) => globalThis.ZorvaneEditor.EditorView.findFromDOM(document.getElementById(id))
  .state.doc.toString();

// As a paste over the whole input would.
async function setInput(page, text) {
  await page.evaluate((text) => {
    const view = globalThis.ZorvaneEditor.EditorView.findFromDOM(document.getElementById('InMemo'));
    view.dispatch({changes: {from: 0, to: view.state.doc.length, insert: text}, userEvent: 'input.paste'});
  }, text);
}

// The output pane's text as the window would hold it: lines with CR LF.
async function shown(page) {
  const text = await page.evaluate(paneText, 'OutMemo');
  return Buffer.from(text.replace(/\n/g, '\r\n'), 'utf8');
}

async function inputText(page) {
  return page.evaluate(paneText, 'InMemo');
}

function describe(options) {
  return JSON.stringify(options);
}

function sameBytes(actual, expected, what) {
  if (Buffer.compare(actual, expected) === 0) return;
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) ++at;
  const around = (b) => JSON.stringify(b.subarray(Math.max(0, at - 40), at + 40).toString('latin1'));
  assert.fail(`${what}: differs at byte ${at} of ${actual.length} (expected ${expected.length})\n` +
    `  page:            ${around(actual)}\n  zorvane-convert: ${around(expected)}`);
}

// Downloads land in a folder of their own each time.
let downloads = 0;
async function save(page, name, entry) {
  const dir = path.join(scratch, `download-${downloads++}`);
  fs.mkdirSync(dir);
  await page.browserContext().setDownloadBehavior({policy: 'allow', downloadPath: dir});
  await page.$eval('#SaveName', (el, name) => { el.value = name; }, name);
  await page.select('#SaveType', String(entry));
  await page.click('#SaveButton');
  for (let waited = 0; ; waited += 20) {
    const files = fs.readdirSync(dir);
    if (files.length > 0 && !files.some((f) => f.endsWith('.crdownload'))) {
      // The first to land keeps the plain name; a second click's is "name (1)".
      const name = files.sort((a, b) => a.length - b.length)[0];
      return {name, bytes: fs.readFileSync(path.join(dir, name))};
    }
    // Chromium has dropped a download now and then while the whole suite
    // loads the machine (cause not found): click again, as a user would.  A
    // page that never saves still fails here.
    if (files.length === 0 && waited > 0 && waited % 5000 === 0) await page.click('#SaveButton');
    assert.ok(waited < 30000, `no download in ${dir}: ${files}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function errorShown(page) {
  return page.$eval('#ErrorBox', (el) => el.open ? document.getElementById('ErrorText').textContent : null);
}

async function closeError(page) {
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.getElementById('ErrorBox').open);
}

// --- The checks --------------------------------------------------------------

const checks = [];
const check = (name, body) => checks.push({name, body});
const encodeCp1251 = (text) =>
  execFileSync('iconv', ['-f', 'utf-8', '-t', 'windows-1251'], {input: text, stdio: ['pipe', 'pipe', 'ignore']});

check('typing: every keystroke converts, digits and semicolons after letters included', async ({browser}) => {
  const page = await openPage(browser);
  await page.focus('#InMemo');
  const typed = 'Жук 5 Я;\nЁлка9 "a&b" <i>\n\nщ';
  for (const [i, c] of [...typed].entries()) {
    if (c === '\n') await page.keyboard.press('Enter'); else await page.keyboard.type(c);
    const sofar = [...typed].slice(0, i + 1).join('');
    sameBytes(await shown(page), convert({}, sofar), `after typing ${JSON.stringify(sofar)}`);
  }
  for (let i = 0; i < 4; ++i) await page.keyboard.press('Backspace');
  sameBytes(await shown(page), convert({}, await inputText(page)), 'after Backspace');
  await page.keyboard.down('Control');
  await page.keyboard.press('Home');
  await page.keyboard.up('Control');
  await page.keyboard.type('Ф');
  sameBytes(await shown(page), convert({}, await inputText(page)), 'after typing at the start');
});

// Presses key with modifiers held, as a user would.
async function chord(page, modifiers, key) {
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of [...modifiers].reverse()) await page.keyboard.up(m);
}

check('editing over several lines: typed over, split, joined, undone and redone, each converts as a whole run', async ({browser}) => {
  const page = await openPage(browser);
  const options = {ListBox: 1, SemiBox: 1};
  await setOptions(page, options);
  const original = 'Первая строка 1\nвторая; строка\n\nчетвёртая <b>Ж</b>\nпятая';
  await setInput(page, original);
  await page.focus('#InMemo');
  const edits = [
    ['a selection over three lines typed over', async () => {
      await chord(page, ['Control'], 'Home');
      await page.keyboard.press('ArrowDown');
      await chord(page, ['Shift'], 'ArrowDown');
      await chord(page, ['Shift'], 'ArrowDown');
      await chord(page, ['Shift'], 'End');
      await page.keyboard.type('Ё');
    }],
    ['a line split', async () => {
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('Enter');
    }],
    ['undone', () => chord(page, ['Control'], 'KeyZ')],
    ['redone', () => chord(page, ['Control', 'Shift'], 'KeyZ')],
    ['the last line joined to the one before', async () => {
      await chord(page, ['Control'], 'End');
      await page.keyboard.press('Home');
      await page.keyboard.press('Backspace');
    }],
    ['everything selected and deleted', async () => {
      await chord(page, ['Control'], 'KeyA');
      await page.keyboard.press('Delete');
    }],
    ['undone back to the first text', async () => {
      for (let i = 0; i < 8 && (await inputText(page)) !== original; ++i) await chord(page, ['Control'], 'KeyZ');
      assert.equal(await inputText(page), original);
    }],
  ];
  let last = original;
  for (const [what, edit] of edits) {
    await edit();
    const now = await inputText(page);
    if (what !== 'undone back to the first text') assert.notEqual(now, last, `${what}: the text changed`);
    last = now;
    sameBytes(await shown(page), convert(options, now), what);
  }
});

check('"Из HTML в текст": typing decodes on every keystroke, the HTML controls are off, a .txt is saved', async ({browser}) => {
  const page = await openPage(browser);
  await setOptions(page, {MPDecode: 1, HexBox: 1, ListBox: 1});
  const disabled = await page.$$eval(HTML_CONTROLS.map((id) => `#${id}`).join(','), (els) => els.map((e) => e.disabled));
  assert.deepEqual(disabled, HTML_CONTROLS.map(() => true), 'every control that shapes HTML is disabled');
  assert.equal(await page.$eval('#SaveType', (el) => el.value), '3', 'Txt Files chosen');
  await page.focus('#InMemo');
  // A decoded line may hold breaks of its own (&#10;): the lines after it still land in place.
  const typed = '&#1046;&#x416 &amp &notit; &copy5\nА&#10;Б&#xA;\n&#128&#0;&#xD800; &#x110000 ☃&#9731;&hearts;\n\n&lt&';
  for (const [i, c] of [...typed].entries()) {
    if (c === '\n') await page.keyboard.press('Enter'); else await page.keyboard.type(c);
    const sofar = [...typed].slice(0, i + 1).join('');
    sameBytes(await shown(page), decodedAsShown(sofar), `after typing ${JSON.stringify(sofar)}`);
  }
  for (let i = 0; i < 5; ++i) await page.keyboard.press('Backspace');
  sameBytes(await shown(page), decodedAsShown(await inputText(page)), 'after Backspace');
  const saved = await save(page, 'text', 3);
  assert.equal(saved.name, 'text.txt');
  sameBytes(saved.bytes, decode(await inputText(page), {utf8: false}), 'the Windows-1251 download');
  await page.screenshot({path: path.join(scratch, 'decode.png')});
  // Off again: the options are back as they were, and so is the conversion.
  await setOptions(page, {HexBox: 1, ListBox: 1});
  assert.equal(await page.$eval('#HexBox', (el) => el.disabled), false);
  assert.equal(await page.$eval('#SaveType', (el) => el.value), '1', 'the type chosen before');
  sameBytes(await shown(page), convert({HexBox: 1, ListBox: 1}, await inputText(page)), 'converted again');
});

check('"Копировать результат" and pasting: the result, pasted as input, converts again', async ({browser}) => {
  const page = await openPage(browser);
  await setInput(page, 'Привет, мир 1\n<b>Ж</b>');
  await page.click('#CopyResult');
  await page.waitForFunction(() => document.getElementById('StatusBar1').textContent !== '');
  await page.click('#ClrMemoBtn');
  assert.equal(await inputText(page), '');
  assert.equal((await shown(page)).length, 0, 'cleared input, empty output');
  await page.focus('#InMemo');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
  const pasted = await inputText(page);
  assert.equal(pasted, convert({}, 'Привет, мир 1\n<b>Ж</b>').toString().replace(/\r\n/g, '\n'));
  sameBytes(await shown(page), convert({}, pasted), 'the pasted text converted');
  // Select all and copy in the output pane take the output alone.
  await page.focus('#OutMemo');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  await page.click('#ClrMemoBtn');
  await page.focus('#InMemo');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
  assert.equal((await inputText(page)).trim(), convert({}, pasted).toString().replace(/\r\n/g, '\n').trim());
});

check('every option, switched from the keyboard alone, converts again', async ({browser}) => {
  const page = await openPage(browser);
  const text = 'Да 5\nНет "x" & <y>\n$a\\b\nЖb';
  await setInput(page, text);
  const options = {};
  for (const id of ['InHtmlBox', 'PhpBox', 'HTMLBox', 'SemiBox', 'HexBox', 'MPAscii', 'MPHtml5', 'ParBox', 'ListBox']) {
    await page.focus(`#${id}`);
    await page.keyboard.press('Space');
    options[id] = 1;
    sameBytes(await shown(page), convert(options, text), `${id} on: ${describe(options)}`);
  }
  for (const [id, steps] of [['PAlignBox', 3], ['LAlignBox', 2], ['LTypeBox', 1]]) {
    await page.focus(`#${id}`);
    for (let i = 0; i < steps; ++i) await page.keyboard.press('ArrowDown');
    options[id] = steps;
    sameBytes(await shown(page), convert(options, text), `${id} = ${steps}: ${describe(options)}`);
  }
});

check('"Открыть": the encoding is detected and shown, a BOM dropped, the text cut at a NUL', async ({browser}) => {
  const page = await openPage(browser);
  const input = await page.$('#OFDialog');
  const open = async (name, bytes) => {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, bytes);
    await input.uploadFile(file);
    await page.waitForFunction((name) => document.getElementById('StatusBar1').textContent.startsWith(name), {}, name);
    return page.$eval('#StatusBar1', (el) => el.textContent);
  };
  const russian = 'Съешь же ещё этих мягких булок 1\r\nда выпей чаю';
  assert.equal(await open('win.txt', encodeCp1251(russian)), 'win.txt: Windows-1251');
  assert.equal(await inputText(page), russian.replace(/\r\n/g, '\n'));
  sameBytes(await shown(page), convert({}, russian), 'opened Windows-1251');
  assert.equal(await open('bom.txt', Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), Buffer.from('Ёж 😀')])), 'bom.txt: UTF-8');
  assert.equal(await inputText(page), 'Ёж 😀');
  sameBytes(await shown(page), convert({}, 'Ёж 😀'), 'opened UTF-8');
  await open('nul.txt', Buffer.concat([encodeCp1251('до'), Buffer.from([0]), encodeCp1251('после')]));
  assert.equal(await inputText(page), 'до');
  // An empty file changes nothing.
  const before = await shown(page);
  fs.writeFileSync(path.join(scratch, 'empty.txt'), '');
  await input.uploadFile(path.join(scratch, 'empty.txt'));
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await inputText(page), 'до');
  sameBytes(await shown(page), before, 'after an empty file');
});

check('"Сохранить": the download is named by the save rules and holds zorvane-convert\'s bytes', async ({browser}) => {
  const page = await openPage(browser);
  const text = 'Привет «мир» №5\nЁё';
  await setInput(page, text);
  await setOptions(page, {HTMLBox: 1, SemiBox: 1});
  const expected = convert({HTMLBox: 1, SemiBox: 1}, encodeCp1251(text), {utf8: false});
  for (const [name, entry, named] of [['page', 2, 'page.htm'], ['page', 3, 'page.txt'],
    ['page', 4, 'page.php'], ['page', 1, 'page'], ['page.txt', 2, 'page.txt'],
    ['page.HTM', 2, 'page.HTM.htm'], ['page.doc', 3, 'page.doc.txt'], ['page.html', 4, 'page.html']]) {
    const saved = await save(page, name, entry);
    assert.equal(saved.name, named, `${name} with entry ${entry}`);
    sameBytes(saved.bytes, expected, `download ${named}`);
  }
  await page.$eval('#SaveName', (el) => { el.value = ''; });
  await page.click('#SaveButton');
  assert.equal(await errorShown(page), 'Неверное имя файла!');
  await closeError(page);
});

check('templates: chosen files are used until the samples are taken back', async ({browser}) => {
  const page = await openPage(browser);
  const dir = path.join(scratch, 'templates');
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, 'beg_ptrn.htm'), encodeCp1251('<html>\r\n<body title="$x">Шапка\r\n'));
  fs.writeFileSync(path.join(dir, 'end_ptrn.htm'), Buffer.concat([encodeCp1251('</body>\n</html>\n'), Buffer.from([0x1A]), Buffer.from('tail')]));
  const text = 'Ж 1\nЯ';
  await setInput(page, text);
  await setOptions(page, {HTMLBox: 1, PhpBox: 1});
  sameBytes(await shown(page), convert({HTMLBox: 1, PhpBox: 1}, text), 'the samples built in');
  await (await page.$('#HeaderFile')).uploadFile(path.join(dir, 'beg_ptrn.htm'));
  await (await page.$('#FooterFile')).uploadFile(path.join(dir, 'end_ptrn.htm'));
  await page.waitForFunction(() => document.getElementById('FooterSource').textContent === 'end_ptrn.htm');
  sameBytes(await shown(page), convert({HTMLBox: 1, PhpBox: 1}, text, {templates: dir}), 'the chosen templates');
  await setOptions(page, {HTMLBox: 1, MPAscii: 1});
  sameBytes(await shown(page), convert({HTMLBox: 1, MPAscii: 1}, text, {templates: dir}), 'chosen, ASCII only');
  await page.click('#SampleTemplates');
  sameBytes(await shown(page), convert({HTMLBox: 1, MPAscii: 1}, text), 'the samples again');
});

check('"Сохранить умолчания" keeps the options over a reload; "Очистить критерии" clears only the controls', async ({browser}) => {
  const page = await openPage(browser);
  const options = {PhpBox: 1, HexBox: 1, MPAscii: 1, ListBox: 1, LAlignBox: 3, LTypeBox: 1, PAlignBox: 2};
  await setOptions(page, options);
  await page.click('#BitBtn2');
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('zorvane.defaults')));
  assert.equal(stored.CheckBoxes.PhpBox, -1);
  assert.equal(stored.CheckBoxes.SemiBox, 0);
  assert.equal(stored.ComboBoxes.LAlignBox, 3);
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  await setInput(page, 'Ж5');
  sameBytes(await shown(page), convert(options, 'Ж5'), 'the defaults loaded');
  await page.click('#ClrBtn');
  sameBytes(await shown(page), convert({}, 'Ж5'), 'options cleared');
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  await setInput(page, 'Ж5');
  sameBytes(await shown(page), convert(options, 'Ж5'), 'the stored defaults stay');
  // Hand-edited values read as the settings file's: any integer but 0 is on,
  // a combo index it lacks is its first item.
  await page.evaluate(() => localStorage.setItem('zorvane.defaults', JSON.stringify(
    {CheckBoxes: {SemiBox: 5, HexBox: 'x'}, ComboBoxes: {LTypeBox: 2, LAlignBox: -1}})));
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  await setOptions(page, {SemiBox: 1, ListBox: 1});
  await setInput(page, 'Ж5');
  sameBytes(await shown(page), convert({SemiBox: 1, ListBox: 1}, 'Ж5'), 'hand-edited defaults');
  // "Из HTML в текст" is kept, loaded with its controls off, and cleared.
  await setOptions(page, {MPDecode: 1});
  await page.click('#BitBtn2');
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  await setInput(page, '&#1046;5 &amp;');
  sameBytes(await shown(page), decodedAsShown('&#1046;5 &amp;'), 'decoding loaded');
  assert.equal(await page.$eval('#PhpBox', (el) => el.disabled), true, 'loaded with the HTML controls off');
  await page.click('#ClrBtn');
  assert.equal(await page.$eval('#PhpBox', (el) => el.disabled), false, 'cleared with them on');
  sameBytes(await shown(page), convert({}, '&#1046;5 &amp;'), 'decoding cleared');
  await page.evaluate(() => localStorage.clear());
});

check('accessible: every control named, reached by Tab, readable at 200 % zoom and in the dark', async ({browser}) => {
  const page = await openPage(browser);
  const cdp = await page.createCDPSession();
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  const controls = nodes.filter((n) => !n.ignored &&
    ['checkbox', 'combobox', 'button', 'textbox'].includes(n.role?.value));
  assert.ok(controls.length >= 20, `${controls.length} controls`);
  for (const n of controls) assert.ok(n.name?.value?.trim(), `a ${n.role.value} without a name`);
  // Tab alone reaches every control.
  const focusable = await page.$$eval('button:not([hidden]), input:not([hidden]), select, #InMemo, #OutMemo',
    (els) => els.filter((e) => !e.closest('dialog')).map((e) => e.id));
  const reached = new Set();
  await page.evaluate(() => document.activeElement.blur());
  for (let i = 0; i < focusable.length * 2; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement.id));
  }
  for (const id of focusable) assert.ok(reached.has(id), `Tab never reaches #${id}`);
  // 200 %: the same window at half the CSS pixels.
  await page.setViewport({width: 640, height: 450, deviceScaleFactor: 2});
  const fits = await page.evaluate(() => ({
    wide: document.documentElement.scrollWidth <= window.innerWidth + 1,
    panes: [...document.querySelectorAll('#InMemo, #OutMemo')].every((e) => e.getBoundingClientRect().width > 200),
  }));
  assert.ok(fits.wide, 'no sideways scrolling at 200 %');
  assert.ok(fits.panes, 'both panes usable at 200 %');
  await page.screenshot({path: path.join(scratch, 'zoom-200.png'), fullPage: true});
  const dark = await openPage(browser, {colorScheme: 'dark'});
  const contrast = await dark.evaluate(() => {
    const rgb = (s) => s.match(/[\d.]+/g).slice(0, 3).map(Number);
    const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; })
      .reduce((a, v, i) => a + v * [0.2126, 0.7152, 0.0722][i], 0);
    const ratio = (el) => {
      const s = getComputedStyle(el);
      const [a, b] = [lum(rgb(s.color)), lum(rgb(s.backgroundColor))];
      return {ratio: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05), background: lum(rgb(s.backgroundColor))};
    };
    return [document.body, document.getElementById('InMemo'), document.getElementById('OutMemo')].map(ratio);
  });
  for (const c of contrast) {
    assert.ok(c.background < 0.1, 'a dark background');
    assert.ok(c.ratio >= 7, `contrast ${c.ratio.toFixed(1)}`);
  }
  await dark.screenshot({path: path.join(scratch, 'dark.png')});
  await dark.close();
});

check('the corpus: generated and real Russian texts, as UTF-8 and as the Windows-1251 download', async ({browser}) => {
  const corpus = path.join(scratch, 'corpus');
  execFileSync(args['corpus-tool'], [corpus]);
  const generated = ['generated.txt', 'generated-breaks.txt', 'unicode.txt'].map((f) => path.join(corpus, f));
  const documents = fs.readFileSync(path.join(corpus, 'documents.list'), 'utf8').split('\n').filter(Boolean);
  if (documents.length === 0) console.log('  (no Russian documents installed: developers-reference-ru)');
  const page = await openPage(browser);
  let compared = 0;
  let downloaded = 0;
  for (const file of [...generated, ...documents]) {
    const bytes = fs.readFileSync(file);
    const text = bytes.toString('utf8');
    let cp1251 = null;
    try { cp1251 = encodeCp1251(bytes); } catch { /* text Windows-1251 cannot hold */ }
    const isDocument = documents.includes(file);
    const sets = isDocument ? [OPTION_SETS[0], OPTION_SETS[1], OPTION_SETS[9], OPTION_SETS[10]] : OPTION_SETS;
    await setInput(page, text);
    for (const options of sets) {
      await setOptions(page, options);
      sameBytes(await shown(page), convert(options, bytes), `${path.basename(file)} ${describe(options)}`);
      ++compared;
      if (cp1251 && (!isDocument || options === sets[0])) {
        const saved = await save(page, 'out', 2);
        sameBytes(saved.bytes, convert(options, cp1251, {utf8: false}), `download of ${path.basename(file)} ${describe(options)}`);
        ++downloaded;
      }
    }
  }
  // Decoded: the texts, the documents (HTML) and the converted texts.
  await setOptions(page, {MPDecode: 1});
  let decoded = 0;
  for (const file of [...generated, ...documents]) {
    const bytes = fs.readFileSync(file);
    const inputs = [bytes];
    if (generated.includes(file)) inputs.push(convert({HexBox: 1}, bytes), convert(OPTION_SETS[10], bytes));
    for (const input of inputs) {
      await setInput(page, input.toString('utf8'));
      sameBytes(await shown(page), decodedAsShown(input), `${path.basename(file)} decoded`);
      const saved = await save(page, 'out', 3);
      sameBytes(saved.bytes, decode(input, {utf8: false}), `download of ${path.basename(file)} decoded`);
      ++decoded;
    }
  }
  console.log(`  ${compared} outputs and ${downloaded} downloads equal to zorvane-convert's (${generated.length} generated texts, ${documents.length} documents); ${decoded} decoded, and their downloads, equal to --decode's`);
  assert.ok(compared > 0);
});

check('the screenshot', async ({browser}) => {
  const page = await openPage(browser);
  await setInput(page, 'Съешь же ещё этих мягких французских булок, да выпей чаю.\n«Ёлка» № 5 — 2024\n<b>Жирный</b> & "кавычки"');
  await setOptions(page, {SemiBox: 1, ListBox: 1, LAlignBox: 1});
  await page.screenshot({path: path.join(scratch, 'web-screenshot.png')});
});

// --- Running -----------------------------------------------------------------

const puppeteer = await loadPuppeteer();
const {browser} = await launch(puppeteer, scratch);
let passed = 0;
let failed = 0;
try {
  for (const {name, body} of checks) {
    const started = Date.now();
    try {
      await Promise.race([body({browser}), new Promise((_, reject) =>
        setTimeout(() => reject(new Error('took over 120 s')), 120000).unref())]);
      for (const page of await browser.pages()) {
        if (page.problems?.length) throw new Error(page.problems.join('\n'));
        if (page.problems) await page.close();
      }
      ++passed;
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${name}\n  ${String(e.stack ?? e).replace(/\n/g, '\n  ')}`);
      for (const page of await browser.pages()) if (page.problems) await page.close();
    }
  }
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
