import { describe, expect, it } from 'vitest';
import { ANSI_CLASS_CSS } from '../text/style-css';
import { htmlLogHeader, LOG_THEME_VARIABLES } from './log-header';

describe('htmlLogHeader', () => {
  it('carries the theme values in order, the line rules and the colour classes', () => {
    const head = htmlLogHeader((name) => `  ${name.slice(2)}-value `);
    expect(head.startsWith('<!doctype html><meta charset="utf-8"><style>:root{--ansi-0:ansi-0-value;--ansi-1:ansi-1-value;')).toBe(true);
    expect(head).toContain(
      '--ansi-15:ansi-15-value;--fg:fg-value;--fg-bright:fg-bright-value;--bg:bg-value;--echo:echo-value;--accent:accent-value}',
    );
    expect(head).toContain(
      'body{background:var(--bg);color:var(--fg);font:14px/1.4 Consolas,"Cascadia Mono",monospace;margin:16px}.line{min-height:1.4em;white-space:pre-wrap}',
    );
    expect(head).toContain('.system{color:var(--accent);');
    expect(head.endsWith(`${ANSI_CLASS_CSS}</style>\n`)).toBe(true);
    expect(LOG_THEME_VARIABLES).toHaveLength(21);
  });

  it('keeps a value from closing its style element', () => {
    const head = htmlLogHeader((name) => (name === '--accent' ? 'red</style><script>alert(1)</script>' : '#000'));
    expect(head.match(/<\/style>/g)).toHaveLength(1);
    expect(head).not.toContain('<script');
  });
});
