// SPDX-License-Identifier: MIT
// The page's two panes as CodeMirror views, bundled by esbuild into
// editor.js (the global ZorvaneEditor).  A view keeps only the lines in sight
// in the DOM, so a keystroke at a megabyte costs what it costs at a page; a
// textarea lays all of its text out again.  No indentWithTab: Tab leaves the
// pane, as it leaves a textarea.
import {EditorState} from '@codemirror/state';
import {EditorView, keymap} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap} from '@codemirror/commands';

export {EditorView};

// A pane in parent.  attributes go on the editable element (its id and
// label); onChange(update) runs after each change of the text.  A read-only
// pane can be focused, selected and copied from, and splits lines at LF
// alone, so that its text is the engine's output as it is.
export function createPane(parent, {attributes, readOnly = false, onChange}) {
  const extensions = [
    EditorView.lineWrapping,
    EditorView.contentAttributes.of(attributes),
    keymap.of([...(readOnly ? [] : historyKeymap), ...defaultKeymap]),
  ];
  if (readOnly) extensions.push(EditorState.readOnly.of(true), EditorState.lineSeparator.of('\n'));
  else extensions.push(history());
  if (onChange) {
    extensions.push(EditorView.updateListener.of((update) => {
      if (update.docChanged) onChange(update);
    }));
  }
  return new EditorView({parent, state: EditorState.create({extensions})});
}
