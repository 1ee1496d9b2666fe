// SPDX-License-Identifier: MIT
// The page: the window's options and panes over the engine in engine.js
// (PageEngine, built from web/page_session.cpp).  Every change of the input
// or of an option converts again; the output pane gets only the lines that
// changed, in blocks of lines, so that a keystroke costs little in a book.

const Module = await globalThis.ZorvaneEngine();
const engine = new Module.PageEngine();
const $ = (id) => document.getElementById(id);

// The option controls by the window's control names: check boxes, then the
// combo boxes.  A new option is one entry here and one control in index.html.
const CHECK_BOXES = ['InHtmlBox', 'PhpBox', 'HTMLBox', 'SemiBox', 'HexBox', 'ParBox', 'ListBox',
  'MPAscii', 'MPHtml5', 'MPDecode'];
const COMBO_BOXES = ['PAlignBox', 'LAlignBox', 'LTypeBox'];
const STORAGE_KEY = 'zorvane.defaults';
const MOST_FILE_BYTES = 16 * 1024 * 1024;
const BLOCK_LINES = 64;

const inMemo = $('InMemo');
const outMemo = $('OutMemo');
const status = $('StatusBar1');

function errorBox(message) {
  $('ErrorText').textContent = message;
  const box = $('ErrorBox');
  if (!box.open) box.showModal();
  $('ErrorOk').focus();
}

// --- Converting -----------------------------------------------------------

const encoder = new TextEncoder();
let blocks = [];  // the output pane's blocks: {count, el}, in order

// The engine's lines [from, to) in blocks.  Counted by the engine, not by
// '\n': a decoded line may hold a break of its own (&#10;).
function blocksOf(from, to) {
  const parts = [];
  for (let at = from; at < to; at += BLOCK_LINES) {
    const count = Math.min(BLOCK_LINES, to - at);
    parts.push({count, text: engine.lines(at, at + count)});
  }
  return parts;
}

// Replaces the blocks that hold the changed lines by blocks of the new ones.
function showEdit({from, removed, inserted}) {
  if (removed === 0 && inserted === 0) return;
  let first = 0;
  let start = 0;
  while (first < blocks.length && start + blocks[first].count <= from) {
    start += blocks[first].count;
    ++first;
  }
  let last = first;
  let end = start;
  while (last < blocks.length && (end < from + removed || last === first)) {
    end += blocks[last].count;
    ++last;
  }
  const parts = blocksOf(start, end - removed + inserted);
  const fresh = parts.map((part) => {
    const el = document.createElement('div');
    el.textContent = part.text;
    return {count: part.count, el};
  });
  const before = last < blocks.length ? blocks[last].el : null;
  for (const block of fresh) outMemo.insertBefore(block.el, before);
  for (let i = first; i < last; ++i) blocks[i].el.remove();
  blocks.splice(first, last - first, ...fresh);
}

function convert() {
  const text = inMemo.value;
  const view = engine.inputBuffer(text.length * 3);
  const {written} = encoder.encodeInto(text, view);
  showEdit(engine.update(written));
  const errors = engine.errors();
  for (const message of errors) errorBox(message);
}

function readOptions() {
  for (const id of CHECK_BOXES) {
    if (!engine.setOption(id, $(id).checked ? 1 : 0)) throw new Error(`unknown option ${id}`);
  }
  for (const id of COMBO_BOXES) {
    if (!engine.setOption(id, $(id).selectedIndex)) throw new Error(`unknown option ${id}`);
  }
}

// "Из HTML в текст": the controls that shape HTML have nothing to do, and the
// download is text, so the save types are those of text (Txt first).
const HTML_CONTROLS = ['InHtmlBox', 'PhpBox', 'HTMLBox', 'SemiBox', 'HexBox', 'ParBox', 'PAlignBox',
  'ListBox', 'LAlignBox', 'LTypeBox', 'MPAscii', 'MPHtml5'];
const TXT_TYPE = '3';
let typeBeforeDecoding = null;
function showDecodeMode() {
  const decoding = $('MPDecode').checked;
  for (const id of HTML_CONTROLS) $(id).disabled = decoding;
  const type = $('SaveType');
  for (const option of type.options) option.disabled = decoding && !['1', TXT_TYPE].includes(option.value);
  if (decoding && typeBeforeDecoding === null) {
    typeBeforeDecoding = type.value;
    type.value = TXT_TYPE;
  } else if (!decoding && typeBeforeDecoding !== null) {
    if (type.value === TXT_TYPE) type.value = typeBeforeDecoding;
    typeBeforeDecoding = null;
  }
}

function reconvert() {
  readOptions();
  showDecodeMode();
  convert();
}

inMemo.addEventListener('input', convert);
for (const id of [...CHECK_BOXES, ...COMBO_BOXES]) $(id).addEventListener('change', reconvert);

// --- Defaults in the browser's storage ------------------------------------

// Read as the settings file is: a check box is on for any integer but 0, a
// combo box takes an index it has, else its first item.
function loadDefaults() {
  let stored;
  try {
    stored = JSON.parse(localStorage.getItem(STORAGE_KEY) ?? '{}') ?? {};
  } catch (e) {
    if (e instanceof SyntaxError) {
      stored = {};
    } else {
      errorBox('Ошибка при попытке обращения к ini файлу!');
      return;
    }
  }
  const checks = stored.CheckBoxes ?? {};
  const combos = stored.ComboBoxes ?? {};
  for (const id of CHECK_BOXES) $(id).checked = Number.isInteger(checks[id]) && checks[id] !== 0;
  for (const id of COMBO_BOXES) {
    const value = combos[id];
    const box = $(id);
    box.selectedIndex = Number.isInteger(value) && value >= 0 && value < box.options.length
      ? value : 0;
  }
}

function saveDefaults() {
  const stored = {CheckBoxes: {}, ComboBoxes: {}};
  for (const id of CHECK_BOXES) stored.CheckBoxes[id] = $(id).checked ? -1 : 0;
  for (const id of COMBO_BOXES) stored.ComboBoxes[id] = $(id).selectedIndex;
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(stored));
    status.textContent = 'Умолчания сохранены.';
  } catch {
    errorBox('Ошибка записи в ini файл!');
  }
}

function clearOptions() {
  for (const id of CHECK_BOXES) $(id).checked = false;
  for (const id of COMBO_BOXES) $(id).selectedIndex = 0;
  reconvert();
}

$('BitBtn2').addEventListener('click', saveDefaults);
$('ClrBtn').addEventListener('click', clearOptions);
$('ClrMemoBtn').addEventListener('click', () => {
  inMemo.value = '';
  convert();
});

// --- Files ----------------------------------------------------------------

async function readBytes(file) {
  return new Uint8Array(await file.arrayBuffer());
}

$('OpenButton').addEventListener('click', () => $('OFDialog').click());
$('OFDialog').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  if (file.size > MOST_FILE_BYTES) {
    errorBox('Файл слишком велик (больше 16 МБ)!');
    return;
  }
  let bytes;
  try {
    bytes = await readBytes(file);
  } catch {
    errorBox('Неверное имя файла!');
    return;
  }
  if (bytes.length === 0) return;  // an empty file changes nothing
  const opened = Module.openFile(bytes);
  inMemo.value = opened.text;
  inMemo.setSelectionRange(0, 0);
  inMemo.scrollTop = 0;
  convert();
  status.textContent = `${file.name}: ${opened.encoding}`;
  $('InMemo').dataset.encoding = opened.encoding;
});

// The download reads its blob after the click returns: each URL lives until
// the next save.
let savedUrl = null;
$('SaveButton').addEventListener('click', () => {
  const chosen = $('SaveName').value;
  if (chosen.trim() === '' || /[/\\]/.test(chosen)) {
    errorBox('Неверное имя файла!');
    return;
  }
  const name = Module.saveName(chosen, Number($('SaveType').value));
  const blob = new Blob([engine.windows1251().slice()], {type: 'application/octet-stream'});
  if (savedUrl) URL.revokeObjectURL(savedUrl);
  savedUrl = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = savedUrl;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  status.textContent = `Сохранено: ${name}`;
});

$('CopyResult').addEventListener('click', async () => {
  const text = engine.text();
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Without the asynchronous clipboard, copy through a selection.
    const scratch = document.createElement('textarea');
    scratch.value = text;
    document.body.append(scratch);
    scratch.select();
    document.execCommand('copy');
    scratch.remove();
    inMemo.focus();
  }
  status.textContent = 'Результат скопирован.';
});

// The templates the user chose stay until the page is closed.
function chooseTemplate(input, fileName, source) {
  input.addEventListener('change', async () => {
    const file = input.files[0];
    if (!file) return;
    try {
      engine.chooseTemplate(fileName, await readBytes(file));
      $(source).textContent = file.name;
    } catch {
      errorBox(`Файл ${fileName} не найден!`);
    }
    reconvert();
  });
}
chooseTemplate($('HeaderFile'), 'beg_ptrn.htm', 'HeaderSource');
chooseTemplate($('FooterFile'), 'end_ptrn.htm', 'FooterSource');
$('SampleTemplates').addEventListener('click', () => {
  for (const [name, input, source] of [['beg_ptrn.htm', 'HeaderFile', 'HeaderSource'],
    ['end_ptrn.htm', 'FooterFile', 'FooterSource']]) {
    engine.sampleTemplate(name);
    $(input).value = '';
    $(source).textContent = 'образец';
  }
  reconvert();
});

document.addEventListener('keydown', (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = event.key.toLowerCase();
  // In the output pane, "select all" takes the output, not the whole page.
  if ((key === 'a' || key === 'ф') && document.activeElement === outMemo) {
    event.preventDefault();
    getSelection().selectAllChildren(outMemo);
    return;
  }
  if (key === 'o' || key === 'щ') {
    event.preventDefault();
    $('OpenButton').click();
  } else if (key === 's' || key === 'ы') {
    event.preventDefault();
    $('SaveButton').click();
  }
});

loadDefaults();
reconvert();
document.documentElement.dataset.ready = 'true';
inMemo.focus();
