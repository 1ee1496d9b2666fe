// SPDX-License-Identifier: MIT
// The page: the window's options and panes over the engine in engine.js
// (PageEngine, built from web/page_session.cpp) and the two editor views in
// editor.js.  Every change of the input or of an option converts again; the
// output view gets only the lines that changed, and both views lay out only
// the lines in sight, so that a keystroke costs little in a book.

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

const {createPane} = globalThis.ZorvaneEditor;
const inView = createPane($('InPane'), {
  attributes: {id: 'InMemo', 'aria-labelledby': 'InCaption', spellcheck: 'false', autocorrect: 'off',
    autocapitalize: 'off'},
  onChange: (update) => {
    spliceInput(update.startState.doc, update.state.doc, update.changes);
    convert();
  },
});
const outView = createPane($('OutPane'), {
  readOnly: true,
  attributes: {id: 'OutMemo', 'aria-labelledby': 'OutCaption', 'aria-describedby': 'OutHint',
    'aria-readonly': 'true'},
});
const status = $('StatusBar1');

function errorBox(message) {
  $('ErrorText').textContent = message;
  const box = $('ErrorBox');
  if (!box.open) box.showModal();
  $('ErrorOk').focus();
}

// --- Converting -----------------------------------------------------------

// array.splice(from, count, ...items), also for more items than a call takes
// arguments (the lines of a whole file).
function splice(array, from, count, items) {
  if (items.length < 4096) {
    array.splice(from, count, ...items);
    return;
  }
  const tail = array.slice(from + count);
  array.length = from;
  for (const item of items) array.push(item);
  for (const item of tail) array.push(item);
}

const encoder = new TextEncoder();
// How many lines of the output view each engine line takes: one, but a
// decoded line may hold a break of its own (&#10;).
const heights = [];
let tallLines = 0;
const breaksIn = (text) => text.split('\n').length - 1;
const sum = (from, to) => {
  let lines = 0;
  for (let i = from; i < to; ++i) lines += heights[i];
  return lines;
};

// The engine's lines [from, to) as text, with the height of each.
function linesOf(from, to) {
  const parts = [];
  const sizes = [];
  for (let at = from; at < to; at += BLOCK_LINES) {
    const end = Math.min(to, at + BLOCK_LINES);
    const block = engine.lines(at, end);
    parts.push(block);
    if (breaksIn(block) === end - at) {
      for (let i = at; i < end; ++i) sizes.push(1);
    } else {
      for (let i = at; i < end; ++i) sizes.push(breaksIn(engine.lines(i, i + 1)));
    }
  }
  return {text: parts.join(''), sizes};
}

// Replaces the output view's lines of the engine lines that changed.  The
// view's text is the engine's lines, each followed by LF: its last line is
// always the empty one after the last LF.
function showEdit({from, removed, inserted}) {
  if (removed === 0 && inserted === 0) return;
  const first = tallLines === 0 ? from : sum(0, from);
  const gone = tallLines === 0 ? removed : sum(from, from + removed);
  const {text, sizes} = linesOf(from, from + inserted);
  for (let i = from; i < from + removed; ++i) if (heights[i] !== 1) --tallLines;
  for (const size of sizes) if (size !== 1) ++tallLines;
  splice(heights, from, removed, sizes);
  const doc = outView.state.doc;
  outView.dispatch({changes: {from: doc.line(first + 1).from, to: doc.line(first + gone + 1).from,
    insert: text}});
}

// The input's UTF-8 stays in the engine's buffer from edit to edit, and an
// edit encodes only the lines it touched: encoding all of a book again took
// more of a keystroke's time than converting it.
const lineBytes = [0];  // the UTF-8 length of each input line, without its LF
let inputBytes = 0;

function lineStart(index) {
  let at = index;
  for (let i = 0; i < index; ++i) at += lineBytes[i];
  return at;
}

function spliceInput(oldDoc, doc, changes) {
  let fromA = -1;
  let toA = 0;
  let toB = 0;
  changes.iterChangedRanges((a1, a2, b1, b2) => {
    if (fromA < 0) fromA = a1;
    toA = a2;
    toB = b2;
  });
  if (fromA < 0) return;
  const first = oldDoc.lineAt(fromA).number - 1;
  const lastOld = oldDoc.lineAt(toA).number - 1;
  const lastNew = doc.lineAt(toB).number - 1;
  const start = lineStart(first);
  let end = start + lastOld - first;
  for (let i = first; i <= lastOld; ++i) end += lineBytes[i];

  const lines = [];
  let most = lastNew - first;
  for (let i = first; i <= lastNew; ++i) {
    lines.push(doc.line(i + 1).text);
    most += lines.at(-1).length * 3;
  }
  const fresh = new Uint8Array(most);
  const sizes = [];
  let size = 0;
  for (const [i, line] of lines.entries()) {
    if (i > 0) fresh[size++] = 0x0a;
    const {written} = encoder.encodeInto(line, fresh.subarray(size));
    sizes.push(written);
    size += written;
  }
  const total = inputBytes - (end - start) + size;
  const buffer = engine.inputBuffer(Math.max(inputBytes, total));
  buffer.copyWithin(start + size, end, inputBytes);
  buffer.set(fresh.subarray(0, size), start);
  splice(lineBytes, first, lastOld - first + 1, sizes);
  inputBytes = total;
}

function convert() {
  showEdit(engine.update(inputBytes));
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
// Replaces the input's whole text, which converts it; the caret at the start.
function setInput(text) {
  inView.dispatch({changes: {from: 0, to: inView.state.doc.length, insert: text},
    selection: {anchor: 0}, scrollIntoView: true});
}

$('ClrMemoBtn').addEventListener('click', () => setInput(''));
$('InCaption').addEventListener('click', () => inView.focus());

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
  setInput(opened.text);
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
    inView.focus();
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
inView.focus();
