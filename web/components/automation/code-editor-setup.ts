// The code editor's CodeMirror extensions: Lua colouring in the theme's colours, two-space
// indenting, brackets, history, and the marked error line that the next edit clears.
import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, indentLess, indentMore } from '@codemirror/commands';
import {
  bracketMatching,
  HighlightStyle,
  indentOnInput,
  indentUnit,
  StreamLanguage,
  syntaxHighlighting,
  type StreamParser,
} from '@codemirror/language';
import { lua } from '@codemirror/legacy-modes/mode/lua';
import { EditorState, StateEffect, StateField, type Extension } from '@codemirror/state';
import {
  Decoration,
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
  type DecorationSet,
} from '@codemirror/view';
import { tags } from '@lezer/highlight';

export const EDITOR_FONT_PX = 13;
export const EDITOR_LINE_HEIGHT = 1.5;
export const EDITOR_MAX_PX = 420;

type LuaState = ReturnType<NonNullable<typeof lua.startState>>;
const LITERALS = /^(?:true|false|nil)$/;

// The Lua mode calls true, false and nil keywords; they take the numbers' colour here.
const luaWithLiterals: StreamParser<LuaState> = {
  ...lua,
  token(stream, state) {
    const style = lua.token(stream, state);
    return style === 'keyword' && LITERALS.test(stream.current()) ? 'atom' : style;
  },
};

const luaColours = HighlightStyle.define([
  { tag: tags.keyword, color: 'var(--ansi-5)' },
  { tag: tags.string, color: 'var(--ansi-2)' },
  { tag: [tags.number, tags.bool, tags.null, tags.atom], color: 'var(--ansi-11)' },
  { tag: tags.comment, color: 'var(--muted)', fontStyle: 'italic' },
  { tag: tags.standard(tags.variableName), color: 'var(--ansi-6)' },
  { tag: tags.variableName, color: 'var(--fg-bright)' },
  { tag: [tags.operator, tags.punctuation, tags.bracket], color: 'var(--fg)' },
]);

/** Sets the marked line (1-based) or clears it. */
export const markLine = StateEffect.define<number | null>();

const errorMark = Decoration.line({ class: 'cm-error-line' });

const errorLineField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(marks, transaction) {
    let next = transaction.docChanged ? Decoration.none : marks.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (!effect.is(markLine)) continue;
      const line = effect.value;
      const doc = transaction.state.doc;
      next =
        line !== null && Number.isInteger(line) && line >= 1 && line <= doc.lines
          ? Decoration.set([errorMark.range(doc.line(line).from)])
          : Decoration.none;
    }
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function theme(minLines: number, dark: boolean): Extension {
  const lineHeightPx = EDITOR_FONT_PX * EDITOR_LINE_HEIGHT;
  return EditorView.theme(
    {
      '&': {
        fontSize: `${EDITOR_FONT_PX}px`,
        maxHeight: `${EDITOR_MAX_PX}px`,
        border: '1px solid var(--border)',
        borderRadius: '4px',
        background: 'var(--bg)',
        color: 'var(--fg)',
      },
      '.cm-scroller': { fontFamily: 'var(--font-mono)', lineHeight: String(EDITOR_LINE_HEIGHT), overflow: 'auto' },
      '.cm-content, .cm-gutter': { minHeight: `${Math.round(minLines * lineHeightPx)}px` },
      '.cm-gutters': { background: 'var(--surface)', color: 'var(--muted)', borderRight: '1px solid var(--border)' },
      '.cm-activeLine': { background: 'color-mix(in srgb, var(--fg) 6%, transparent)' },
      '.cm-activeLineGutter': { background: 'color-mix(in srgb, var(--fg) 10%, transparent)', color: 'var(--fg-bright)' },
      '.cm-error-line': { background: 'color-mix(in srgb, var(--error) 18%, transparent)' },
      '&.cm-focused': { outline: '2px solid var(--accent)', outlineOffset: '1px' },
      '.cm-cursor': { borderLeftColor: 'var(--fg-bright)' },
    },
    { dark },
  );
}

export interface EditorOptions {
  label: string;
  minLines: number;
  dark: boolean;
  onChange(text: string): void;
  /** Escape the editor did not use: the focus leaves it. */
  onEscape(): void;
}

export function editorExtensions(options: EditorOptions): Extension[] {
  return [
    lineNumbers(),
    highlightActiveLine(),
    highlightActiveLineGutter(),
    drawSelection(),
    history(),
    indentOnInput(),
    bracketMatching(),
    closeBrackets(),
    EditorState.tabSize.of(2),
    indentUnit.of('  '),
    StreamLanguage.define(luaWithLiterals),
    syntaxHighlighting(luaColours),
    errorLineField,
    keymap.of([
      { key: 'Tab', run: indentMore, shift: indentLess },
      { key: 'Escape', run: () => (options.onEscape(), true) },
      ...closeBracketsKeymap,
      ...historyKeymap,
      ...defaultKeymap,
    ]),
    EditorView.contentAttributes.of({ 'aria-label': options.label, spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off' }),
    EditorView.updateListener.of((update) => {
      if (update.docChanged) options.onChange(update.state.doc.toString());
    }),
    theme(options.minLines, options.dark),
  ];
}
