// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { defaultStyle, paletteColor, type StyledRun } from '../../core/text/styles';
import { loggedLine } from './logged-line';
import { OutputView } from './OutputView';

const red = (text: string): StyledRun => ({ text, style: { ...defaultStyle(), fg: paletteColor(1) } });

function committed(setup: (view: OutputView) => void): { text: string; markup: string }[] {
  document.body.replaceChildren();
  const view = new OutputView(document.body, {
    now: () => 1_700_000_000_000,
    frames: { request: () => 1, cancel() {}, now: () => 0, after: () => () => {} },
  });
  const lines: { text: string; markup: string }[] = [];
  view.onCommit = (element) => {
    const line = loggedLine(element);
    lines.push({ text: line.text, markup: line.markup() });
  };
  setup(view);
  return lines;
}

describe('loggedLine', () => {
  it.each([
    ['<script>alert(1)</script>', '&lt;script&gt;alert(1)&lt;/script&gt;'],
    ['<img src=x onerror="alert(1)">', '&lt;img src=x onerror="alert(1)"&gt;'],
    ['a & b', 'a &amp; b'],
  ])('writes game text %j escaped', (text, escaped) => {
    const [line] = committed((view) => view.write([red(`${text}\n`)]));
    expect(line.text).toBe(text);
    expect(line.markup).toBe(`<div class="line" data-t="1700000000000"><span class="nf1">${escaped}</span></div>`);
  });

  it('keeps hostile text inert in echoes, system lines and links', () => {
    const lines = committed((view) => {
      view.links = true;
      view.echo('<img src=x onerror=alert(1)>');
      view.system('<script>x</script>');
      view.write([red('see https://example.org/"><script>x</script> now\n')]);
    });
    const markup = lines.map((line) => line.markup).join('\n');
    expect(markup).not.toMatch(/<script|<img/);
    expect(lines[1].text).toBe('<script>x</script>');
    const link = lines[2].markup;
    expect(link).toContain(
      '<a class="link" data-url="https://example.org/" title="https://example.org/">https://example.org/</a>"&gt;&lt;script&gt;',
    );
    expect(link).not.toContain('href');
  });
});
