// The output view and its TabView host in chromium: measuring, following the newest text,
// copying, finding, staging, and how it looks.
import { mkdirSync } from 'node:fs';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { browserSession } from './support/browser';
import { buildHarness } from './support/harness';

const SCREENSHOTS = 'build/screenshots';

const session = browserSession(() => buildHarness('output-view'));
let page: Page;

beforeAll(async () => {
  await session.browser.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: session.site.url.replace(/\/$/, '') });
});

beforeEach(async () => {
  if (page?.isClosed() === false) await page.close();
  page = await session.browser.newPage();
  await page.setViewportSize({ width: 1200, height: 800 });
  await page.goto(session.site.url);
  await page.waitForFunction(() => (window as unknown as Harness).qm?.tab.view);
});

/** What the harness page offers, as seen from inside it. */
interface Harness {
  qm: {
    tab: {
      view: View;
      charW: number;
      connects: number;
      backgrounds: number;
      sizes: { cols: number; rows: number; at: number }[];
      commits: string[];
    };
    state: {
      active: boolean;
      links: string[];
      clicks: number;
      settings: {
        output: { copyOnSelect: boolean; zoneBackgrounds: boolean; showEcho: boolean; timestamps: boolean; links: boolean };
        appearance: { fontSize: number; theme: string };
      };
    };
  };
}
type View = {
  write(runs: unknown[]): void;
  echo(text: string): void;
  system(text: string): HTMLElement;
  error(text: string): void;
  block(element: HTMLElement): void;
  stageBegin(element: HTMLElement): void;
  stageEnd(): void;
  find(text: string, dir: 1 | -1): { index: number; total: number };
  measure(): { cols: number; rows: number; charW: number };
  element: HTMLElement;
};

/** Writes lines of plain text (one run each), or coloured runs given as [text, palette index | null]. */
async function write(text: string | [string, number | null][]): Promise<void> {
  await page.evaluate((text) => {
    const style = (fg: number | null) => ({
      fg: fg === null ? null : { kind: 'palette', index: fg },
      bg: null,
      bold: false,
      dim: false,
      italic: false,
      underline: false,
      inverse: false,
    });
    const runs = typeof text === 'string' ? [{ text, style: style(null) }] : text.map(([piece, fg]) => ({ text: piece, style: style(fg) }));
    (window as unknown as Harness).qm.tab.view.write(runs);
  }, text);
}

async function frames(count = 2): Promise<void> {
  await page.evaluate(async (count) => {
    for (let i = 0; i < count; i++) await new Promise((done) => requestAnimationFrame(done));
  }, count);
}

/**
 * Until the view has drawn the line into the pane. Text that comes soon after a drawing waits out
 * the flood's gap on a timer, and so may take more than a frame or two to go in.
 */
async function drawn(text: string): Promise<void> {
  await page.waitForFunction((text) => [...document.querySelectorAll('.pane .line')].some((line) => line.textContent === text), text);
}

/** How far the pane is from its bottom, and what the tail shows. */
async function scrollState(): Promise<{ gap: number; top: number; tail: boolean; preview: string[] }> {
  return page.evaluate(() => {
    const pane = document.querySelector<HTMLElement>('.pane')!;
    const tail = document.querySelector<HTMLElement>('.tail')!;
    return {
      gap: pane.scrollHeight - pane.scrollTop - pane.clientHeight,
      top: pane.scrollTop,
      tail: !tail.hidden,
      preview: [...tail.querySelectorAll('.tail-preview > *')].map((line) => line.textContent ?? ''),
    };
  });
}

/** Lines long enough to wrap at every width here, two or more rows each. */
function wrapping(count: number): string {
  return Array.from({ length: count }, (_, i) => `line ${i + 1}: ${'the long road winds on '.repeat(8)}\n`).join('');
}

function numbered(from: number, count: number): string {
  return Array.from({ length: count }, (_, i) => `line ${from + i}\n`).join('');
}

describe('measuring through the host', () => {
  it('lends the view to the tab, measures it, connects the tab, and reports resizes after 150 ms', async () => {
    const first = await page.evaluate(() => {
      const { tab } = (window as unknown as Harness).qm;
      return { connects: tab.connects, sizes: tab.sizes, measured: tab.view.measure(), charW: tab.charW };
    });
    expect(first.connects).toBe(1);
    expect(first.sizes).toHaveLength(1);
    expect(first.sizes[0]).toMatchObject({ cols: first.measured.cols, rows: first.measured.rows });
    expect(first.charW).toBeCloseTo(first.measured.charW, 5);

    const changedAt = await page.evaluate(() => {
      document.getElementById('app')!.style.width = '500px';
      return performance.now();
    });
    await page.waitForTimeout(60);
    expect(await page.evaluate(() => (window as unknown as Harness).qm.tab.sizes.length)).toBe(1);
    await page.waitForFunction(() => (window as unknown as Harness).qm.tab.sizes.length === 2);
    const second = await page.evaluate(() => (window as unknown as Harness).qm.tab.sizes[1]);
    expect(second.at - changedAt).toBeGreaterThanOrEqual(150);
    expect(second.cols).toBeLessThan(first.sizes[0].cols);
  });

  it('measures again after a font change, and refreshes the backdrop on a theme or backdrop change', async () => {
    await page.evaluate(() => {
      const { state } = (window as unknown as Harness).qm;
      document.documentElement.style.setProperty('--font-size', '20px');
      state.settings.appearance.fontSize = 20;
      state.settings.appearance.theme = 'daylight';
    });
    await page.waitForFunction(() => (window as unknown as Harness).qm.tab.sizes.length === 2);
    const after = await page.evaluate(() => {
      const { tab } = (window as unknown as Harness).qm;
      return { sizes: tab.sizes, backgrounds: tab.backgrounds };
    });
    expect(after.sizes[1].cols).toBeLessThan(after.sizes[0].cols);
    expect(after.backgrounds).toBe(1);
    await page.evaluate(() => ((window as unknown as Harness).qm.state.settings.output.zoneBackgrounds = false));
    await expect.poll(() => page.evaluate(() => (window as unknown as Harness).qm.tab.backgrounds)).toBe(2);
  });

  it("counts columns and rows inside the padding and the scroll bar's room, with the least 20 × 5", async () => {
    const result = await page.evaluate(() => {
      const { view } = (window as unknown as Harness).qm.tab;
      const bar = view.element.offsetWidth - view.element.clientWidth;
      const root = document.documentElement.style;
      const app = document.getElementById('app')!.style;
      root.setProperty('--font-size', '16px');
      root.setProperty('--line-height', '20px');
      // A font size whose character is just under 10 px wide.
      root.setProperty('--font-size', `${(16 * 9.99) / view.measure().charW}px`);
      const sized = (width: number, height: number) => {
        app.width = `${width + 36 + bar}px`;
        app.height = `${height + 24}px`;
        return view.measure();
      };
      return { bar, wide: sized(1000, 400), narrow: sized(100, 60) };
    });
    expect(result.bar, "the scroll bar's room").toBeGreaterThan(0);
    expect(result.wide.charW).toBeGreaterThan(9.9);
    expect(result.wide.charW).toBeLessThan(10);
    expect(result.wide).toMatchObject({ cols: 100, rows: 20 });
    expect(result.narrow).toMatchObject({ cols: 20, rows: 5 });
  });
});

describe('following the newest text', () => {
  it('sticks to the bottom, shows the tail when scrolled back, and comes back from it', async () => {
    await write(numbered(1, 300));
    await frames();
    expect(await scrollState()).toMatchObject({ tail: false });
    expect((await scrollState()).gap).toBeLessThan(4);

    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, -800);
    await page.waitForFunction(() => !document.querySelector<HTMLElement>('.tail')!.hidden);
    const back = await scrollState();
    expect(back.gap).toBeGreaterThan(400);
    expect(back.preview).toEqual(['line 295', 'line 296', 'line 297', 'line 298', 'line 299', 'line 300']);
    const tail = page.locator('.tail');
    expect(await tail.getAttribute('title')).toBe('Back to the newest text');
    expect(await tail.getAttribute('aria-label')).toBe('Back to the newest text');
    expect(await page.textContent('.tail-label')).toBe('Live ↓');

    // New text while reading back neither moves the view nor hides the tail; the preview follows it.
    await write(numbered(301, 3) + 'partial prompt> ');
    await drawn('line 303');
    const still = await scrollState();
    expect(still.top).toBe(back.top);
    expect(still.preview).toEqual(['line 299', 'line 300', 'line 301', 'line 302', 'line 303', 'partial prompt> ']);

    await tail.click();
    await frames();
    expect(await scrollState()).toMatchObject({ tail: false });
    await write(numbered(304, 50));
    await frames();
    expect((await scrollState()).gap).toBeLessThan(4);
  });

  it("keeps the reply to a command typed while scrolled back in view, though it comes before the echo's scroll event", async () => {
    await write(numbered(1, 300));
    await frames();
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, -800);
    await page.waitForFunction(() => !document.querySelector<HTMLElement>('.tail')!.hidden);
    await page.evaluate(async () => {
      const view = (window as unknown as Harness).qm.tab.view;
      const style = { fg: null, bg: null, bold: false, dim: false, italic: false, underline: false, inverse: false };
      view.echo('look');
      // The view's frame scrolls to the bottom; the reply comes within that same frame, before the
      // scroll's event, as a game's answer on loopback can.
      await new Promise((done) =>
        requestAnimationFrame(() => {
          view.write([{ text: 'You stand in a long hall.\n'.repeat(8), style }]);
          done(null);
        }),
      );
    });
    await frames(3);
    const state = await scrollState();
    expect(state.tail).toBe(false);
    expect(state.gap).toBeLessThan(4);
  });

  it('follows a flood to its last line, and scrolling back after it shows the older text', async () => {
    // 3,000 lines in reads of 100, each read in its own task as a connection delivers them.
    await page.evaluate(async () => {
      const view = (window as unknown as Harness).qm.tab.view;
      const style = { fg: null, bg: null, bold: false, dim: false, italic: false, underline: false, inverse: false };
      for (let read = 0; read < 30; read++) {
        view.write([{ text: Array.from({ length: 100 }, (_, i) => `line ${read * 100 + i + 1}\n`).join(''), style }]);
        await new Promise((done) => setTimeout(done, 2));
      }
    });
    const lineAt = (share: number) =>
      page.evaluate((share) => {
        const box = document.querySelector('.pane')!.getBoundingClientRect();
        return document.elementFromPoint(box.left + 30, box.top + box.height * share)?.closest('.line')?.textContent ?? null;
      }, share);
    // The newest text is in view within a frame or two of the flood's end.
    await expect.poll(() => lineAt(0.97), { timeout: 2000 }).toBe('line 3000');
    expect((await scrollState()).gap).toBeLessThan(4);

    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, -2500);
    await page.waitForFunction(() => !document.querySelector<HTMLElement>('.tail')!.hidden);
    await frames(3);
    expect(await lineAt(0.5)).toMatch(/^line \d+$/);
  });

  it('follows a burst of lines that wrap to its last line, though each chunk is drawn taller than guessed', async () => {
    await write(wrapping(400));
    await frames(3);
    expect(await scrollState()).toMatchObject({ tail: false });
    expect((await scrollState()).gap).toBeLessThan(4);
  });

  it('a hidden tab takes text without scrolling and is at the bottom when it shows again', async () => {
    await write(numbered(1, 50));
    await frames();
    await page.evaluate(() => ((window as unknown as Harness).qm.state.active = false));
    await write(numbered(51, 200));
    await frames();
    expect(await page.evaluate(() => document.querySelector<HTMLElement>('.tab-view')!.style.display)).toBe('none');
    await page.evaluate(() => ((window as unknown as Harness).qm.state.active = true));
    await frames();
    expect(await scrollState()).toMatchObject({ tail: false });
    expect((await scrollState()).gap).toBeLessThan(4);
  });
});

describe('line heights', () => {
  it('keeps empty lines one line high and hides lines that hold only a hidden echo', async () => {
    await write('first\n\nprompt> ');
    await page.evaluate(() => {
      const { tab, state } = (window as unknown as Harness).qm;
      tab.view.echo('look');
      tab.view.echo('say hi');
      state.settings.output.showEcho = false;
    });
    await frames();
    const heights = await page.evaluate(() => {
      const lines = [...document.querySelectorAll<HTMLElement>('.chunk > .line')];
      return lines.map((line) => [line.textContent, line.getBoundingClientRect().height]);
    });
    const lineHeight = heights[0][1] as number;
    expect(lineHeight).toBeGreaterThan(10);
    expect(heights).toEqual([
      ['first', lineHeight],
      ['', lineHeight],
      ['prompt> look', lineHeight],
      ['say hi', 0],
    ]);
  });
});

describe('white space', () => {
  /** Each line's text, and where each of its characters that is not a space starts, in columns. */
  async function columns(): Promise<[string, number[]][]> {
    return page.evaluate(() => {
      const { charW } = (window as unknown as Harness).qm.tab.view.measure();
      return [...document.querySelectorAll<HTMLElement>('.chunk > .line')].map((line) => {
        const left = line.getBoundingClientRect().left;
        const starts: number[] = [];
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null)
          for (let i = 0; i < node.data.length; i++) {
            if (/\s/.test(node.data[i])) continue;
            const range = document.createRange();
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            starts.push(Math.round((range.getBoundingClientRect().left - left) / charW));
          }
        return [line.textContent ?? '', starts];
      });
    });
  }

  /** The columns of the characters that are not spaces, tabs stopping every 8. */
  function expected(text: string): number[] {
    const starts: number[] = [];
    let column = 0;
    for (const c of text) {
      if (c === '\t') column = (Math.floor(column / 8) + 1) * 8;
      else {
        if (c !== ' ') starts.push(column);
        column++;
      }
    }
    return starts;
  }

  it('shows every space and tab of game text where the game put it, as it came or written as it shows', async () => {
    await write([
      ['Name    Level   Class\n', null],
      ['   indented three\n', 3],
      ['HP ', 2],
      [' 120 ', 3],
      ['/ 140\n', null],
      ['a\tb\tc\n', null],
      ['trailing', null],
      ['    ', 4],
      ['\n', null],
      ['prompt> ', 10],
    ]);
    await frames();
    // The prompt's line shows already: these pieces go straight into its spans.
    await write([
      [' look', null],
      ['  here', 2],
      [' now\n', null],
    ]);
    await frames();
    const lines = await columns();
    expect(lines.map(([text]) => text)).toEqual([
      'Name    Level   Class',
      '   indented three',
      'HP  120 / 140',
      'a\tb\tc',
      'trailing    ',
      'prompt>  look  here now',
    ]);
    for (const [text, starts] of lines) expect(starts, text).toEqual(expected(text));
    const trailing = await page.evaluate(() => {
      const { charW } = (window as unknown as Harness).qm.tab.view.measure();
      const spaces = [...document.querySelectorAll('.chunk > .line span')].find((span) => span.textContent === '    ')!;
      return spaces.getBoundingClientRect().width / charW;
    });
    expect(trailing, 'coloured spaces at the end of a line').toBeCloseTo(4, 1);
  });
});

describe('copy on select', () => {
  async function dragOver(selector: string): Promise<void> {
    const box = (await page.locator(selector).last().boundingBox())!;
    await page.mouse.move(box.x + 1, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width - 1, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
  }

  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());

  it('copies a selection with plain spaces for no-break spaces, shows "Copied", and skips blank ones', async () => {
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await write('Gold:\u00a0\u00a012 coins\n      \n');
    await dragOver('.line:has-text("Gold")');
    await expect.poll(clipboard).toBe('Gold:  12 coins');
    expect(await page.isVisible('.copied')).toBe(true);
    expect(await page.textContent('.copied')).toBe('Copied');
    expect(await page.evaluate(() => (window as unknown as Harness).qm.state.clicks)).toBe(1);
    await page.waitForSelector('.copied', { state: 'hidden', timeout: 3000 });

    await page.evaluate(() => navigator.clipboard.writeText('kept'));
    await dragOver('.chunk > .line >> nth=1');
    await page.waitForTimeout(100);
    expect(await clipboard()).toBe('kept');

    await write('Silver:   3 coins\n');
    await dragOver('.line:has-text("Silver")');
    await expect.poll(clipboard).toBe('Silver:   3 coins');
  });

  it('a plain click passes on, and a link click opens the address', async () => {
    await write('See https://example.org/help for more\n');
    await page.click('.line >> nth=0', { position: { x: 5, y: 5 } });
    expect(await page.evaluate(() => (window as unknown as Harness).qm.state.clicks)).toBe(1);
    await page.click('a.link');
    expect(await page.evaluate(() => (window as unknown as Harness).qm.state.links)).toEqual(['https://example.org/help']);
    expect(page.url()).toBe(session.site.url);
  });
});

describe('hover timestamps', () => {
  it('shows the time of the line under the pointer at its height, and hides it when the pointer leaves', async () => {
    await page.evaluate(() => ((window as unknown as Harness).qm.state.settings.output.timestamps = true));
    await write('first\nsecond\nthird\n');
    const line = (await page.locator('.chunk > .line').nth(1).boundingBox())!;
    await page.mouse.move(line.x + 20, line.y + line.height / 2);
    await page.waitForSelector('.stamp', { state: 'visible' });
    const stamp = await page.evaluate(() => {
      const element = document.querySelector<HTMLElement>('.stamp')!;
      const second = document.querySelectorAll<HTMLElement>('.chunk > .line')[1];
      const expected = new Date(Number(second.getAttribute('data-t'))).toLocaleTimeString(undefined, {
        hour: '2-digit',
        minute: '2-digit',
        second: '2-digit',
      });
      return {
        text: element.textContent,
        expected,
        top: element.getBoundingClientRect().top,
        lineTop: second.getBoundingClientRect().top,
        logged: second.textContent,
      };
    });
    expect(stamp.text).toBe(stamp.expected);
    expect(stamp.text).toMatch(/\d\d.\d\d.\d\d/);
    expect(stamp.top).toBeCloseTo(stamp.lineTop, 0);
    expect(stamp.logged).toBe('second');
    await page.mouse.move(1100, 700);
    await page.waitForSelector('.stamp', { state: 'hidden' });
  });
});

describe('find', () => {
  it('answers the index and total, wraps, highlights the match and centres it', async () => {
    await write(numbered(1, 100) + 'an orc here\n' + numbered(101, 100) + 'ORC and orc\n' + numbered(201, 100));
    await frames();
    const step = (dir: 1 | -1) =>
      page.evaluate((dir) => {
        const { view } = (window as unknown as Harness).qm.tab;
        const result = view.find('Orc', dir);
        const range = [...CSS.highlights.get('qm-find')!][0] as Range;
        const pane = view.element.getBoundingClientRect();
        const rect = range.getBoundingClientRect();
        return {
          ...result,
          text: range.toString(),
          line: range.startContainer.parentElement!.closest('.line')!.textContent,
          offCentre: Math.abs(rect.top + rect.height / 2 - (pane.top + pane.height / 2)),
        };
      }, dir);
    const newest = await step(1);
    expect(newest).toMatchObject({ index: 3, total: 3, text: 'orc', line: 'ORC and orc' });
    expect(newest.offCentre).toBeLessThan(25);
    expect(await step(-1)).toMatchObject({ index: 2, total: 3, text: 'ORC' });
    expect(await step(1)).toMatchObject({ index: 3, total: 3 });
    const wrapped = await step(1);
    expect(wrapped).toMatchObject({ index: 1, total: 3, line: 'an orc here' });
    expect(wrapped.offCentre).toBeLessThan(25);
    expect(await scrollState()).toMatchObject({ tail: true });

    const cleared = await page.evaluate(() => {
      const { view } = (window as unknown as Harness).qm.tab;
      return { result: view.find('', 1), highlighted: CSS.highlights.has('qm-find') };
    });
    expect(cleared).toEqual({ result: { index: 0, total: 0 }, highlighted: false });
  });
});

describe('staging', () => {
  it('hides older text behind a staged screen under its sky, and shows it again after', async () => {
    await write('old orc line\nanother old line\n');
    const staged = await page.evaluate(() => {
      const { view } = (window as unknown as Harness).qm.tab;
      const screen = document.createElement('div');
      screen.className = 'qmscr';
      screen.style.background = 'rgb(13, 13, 20)';
      screen.style.height = '120px';
      screen.textContent = 'LOGIN SCREEN';
      view.block(screen);
      view.stageBegin(screen);
      const wrap = document.querySelector('.wrap')!;
      return {
        wrapClass: wrap.className,
        sky: getComputedStyle(wrap, '::before').opacity,
        skyColour: getComputedStyle(wrap, '::before').backgroundColor,
        oldShown: [...document.querySelectorAll<HTMLElement>('.chunk > .line')].map((line) => line.checkVisibility()),
        found: view.find('orc', -1),
      };
    });
    expect(staged).toEqual({
      wrapClass: 'output-view wrap staging',
      sky: '1',
      skyColour: 'rgb(13, 13, 20)',
      oldShown: [false, false],
      found: { index: 0, total: 0 },
    });

    await write('By what name do you wish to be known? ');
    const ended = await page.evaluate(() => {
      const { view } = (window as unknown as Harness).qm.tab;
      const prompt = document.querySelector<HTMLElement>('.chunk > .line:last-child')!;
      const promptClass = prompt.className;
      view.stageEnd();
      const wrap = document.querySelector('.wrap')!;
      return {
        promptClass,
        wrapClass: wrap.className,
        oldShown: [...document.querySelectorAll<HTMLElement>('.chunk > .line')].slice(0, 2).map((line) => line.checkVisibility()),
        found: view.find('orc', -1),
      };
    });
    expect(ended).toEqual({
      promptClass: 'line stage-line',
      wrapClass: 'output-view wrap',
      oldShown: [true, true],
      found: { index: 1, total: 1 },
    });
    // The sky fades out over two seconds.
    await page.waitForTimeout(400);
    const opacity = Number(await page.evaluate(() => getComputedStyle(document.querySelector('.wrap')!, '::before').opacity));
    expect(opacity).toBeGreaterThan(0);
    expect(opacity).toBeLessThan(1);
  });
});

describe('how it looks', () => {
  it('draws coloured text, echoes, client lines, a link and a find match, with the tail over it', async () => {
    await write(numbered(1, 40));
    await write([
      ['The Lamplit Square\n', 11],
      ['  Lanterns sway over wet cobbles. A ', null],
      ['town crier', 3],
      [' shouts the news.\n', null],
      ['  Exits: ', 8],
      ['north east ', 2],
      ['south\n', 2],
      ['A goblin ', 1],
      ['strikes you', 9],
      [' for ', null],
      ['12', 15],
      [' damage!\n', null],
      ['Notice board: https://dovetide.example/news).\n', 6],
      ['HP 120/140 MP 80/80> ', 10],
    ]);
    await page.evaluate(() => {
      const { view } = (window as unknown as Harness).qm.tab;
      view.echo('look crier');
      view.write([
        {
          text: 'The crier says: "Market day tomorrow!"\nHP 120/140 MP 80/80> ',
          style: {
            fg: { kind: 'palette', index: 214 },
            bg: null,
            bold: false,
            dim: false,
            italic: false,
            underline: false,
            inverse: false,
          },
        },
      ]);
      view.system('Connected to Dovetide.');
      view.error('The saved password was rejected.');
      view.find('goblin', -1);
    });
    await frames();
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.locator('#app').screenshot({ path: `${SCREENSHOTS}/output-view.png` });

    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, -300);
    await page.waitForFunction(() => !document.querySelector<HTMLElement>('.tail')!.hidden);
    await write('A new line arrives while you read back.\n');
    await frames();
    await page.locator('#app').screenshot({ path: `${SCREENSHOTS}/output-view-tail.png` });
    expect(await page.locator('.tail-preview .line').last().textContent()).toBe('A new line arrives while you read back.');
  });
});

describe('reading back while the window changes', () => {
  /** The text of the line at the top of the pane. */
  const topLine = () =>
    page.evaluate(() => {
      const pane = document.querySelector<HTMLElement>('.pane')!;
      const box = pane.getBoundingClientRect();
      return document.elementFromPoint(box.left + 30, box.top + 16)?.closest('.line')?.textContent ?? '';
    });

  async function scrollBack(): Promise<void> {
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, -1500);
    await page.waitForFunction(() => !document.querySelector<HTMLElement>('.tail')!.hidden);
    await frames();
  }

  it('shows the newest lines of the preview whole, bottom-aligned, however long they wrap', async () => {
    await write(numbered(1, 300));
    await frames();
    await scrollBack();
    await write(numbered(301, 4) + `a long line ${'that wraps '.repeat(60)}end\nthe newest line\n`);
    await drawn('the newest line');
    const fit = await page.evaluate(() => {
      const preview = document.querySelector<HTMLElement>('.tail-preview')!.getBoundingClientRect();
      const lines = [...document.querySelectorAll('.tail-preview > *')];
      const last = lines.at(-1)!.getBoundingClientRect();
      return { text: lines.at(-1)!.textContent, whole: last.top >= preview.top - 0.5 && last.bottom <= preview.bottom + 0.5 };
    });
    expect(fit).toEqual({ text: 'the newest line', whole: true });
    mkdirSync(SCREENSHOTS, { recursive: true });
    await page.locator('#app').screenshot({ path: `${SCREENSHOTS}/output-preview-newest.png` });
  });

  /** The harness's view filling the window, so that a window change resizes it. */
  const fillWindow = () => page.addStyleTag({ content: '#app { width: 100vw; height: 100vh; }' });

  it('stays at the bottom through a resize, and keeps the top line while scrolled back', async () => {
    await fillWindow();
    await write(wrapping(400));
    await frames();
    for (const size of [
      { width: 700, height: 500 },
      { width: 1200, height: 800 },
    ]) {
      await page.setViewportSize(size);
      await frames(3);
      expect(await scrollState()).toMatchObject({ tail: false });
      expect((await scrollState()).gap).toBeLessThan(4);
    }
    await scrollBack();
    const reading = await topLine();
    expect(reading).toMatch(/^line \d+: /);
    for (const size of [
      { width: 600, height: 700 },
      { width: 1200, height: 500 },
    ]) {
      await page.setViewportSize(size);
      await frames(3);
      expect(await topLine()).toBe(reading);
      expect(await scrollState()).toMatchObject({ tail: true });
    }
  });

  it('stays at the bottom through a zoom, and keeps the top line while scrolled back', async () => {
    // The browser's zoom: a device scale factor, and the window's size in CSS pixels shrinking by it.
    const cdp = await page.context().newCDPSession(page);
    const zoom = (factor: number) =>
      cdp.send('Emulation.setDeviceMetricsOverride', {
        width: Math.round(1200 / factor),
        height: Math.round(800 / factor),
        deviceScaleFactor: factor,
        mobile: false,
      });
    await fillWindow();
    await write(wrapping(400));
    await frames();
    for (const factor of [1.1, 1.5, 0.8, 1]) {
      await zoom(factor);
      await frames(3);
      const seen = await page.evaluate(() => ({ ratio: window.devicePixelRatio, width: window.innerWidth }));
      expect(seen.ratio).toBeCloseTo(factor, 5);
      expect(seen.width).toBe(Math.round(1200 / factor));
      expect(await scrollState(), `at ${factor}`).toMatchObject({ tail: false });
      expect((await scrollState()).gap, `at ${factor}`).toBeLessThan(4);
    }
    await scrollBack();
    const reading = await topLine();
    for (const factor of [1.25, 0.9]) {
      await zoom(factor);
      await frames(3);
      expect(await topLine(), `at ${factor}`).toBe(reading);
      expect(await scrollState()).toMatchObject({ tail: true });
    }
  });
});

describe('far text kept off the page', () => {
  /** Stowing waits for a quiet spell and then works in slices: a loaded machine takes longer. */
  const STOWED_WITHIN = { timeout: 5000 };

  /** Chunks kept off the page, and line elements in it. */
  const stowState = () =>
    page.evaluate(() => ({
      stowed: document.querySelectorAll('.chunk.stowed').length,
      lines: document.querySelectorAll('.lines .line').length,
    }));

  /** The first chunk's markup, or null while it is stowed. */
  const firstChunk = () =>
    page.evaluate(() => {
      const chunk = document.querySelector('.lines > .chunk')!;
      return chunk.classList.contains('stowed') ? null : chunk.innerHTML;
    });

  it('keeps far chunks off the page and brings them back as they come near, text, colours and links as they were', async () => {
    await page.evaluate(() => ((window as unknown as Harness).qm.state.settings.output.links = true));
    await frames();
    const hostile = '<img src=x onerror="window.hacked = 1">&amp; "quoted" \u00a0';
    const lines: [string, number | null][] = [];
    for (let i = 1; i <= 100; i++)
      lines.push([`line ${i} `, i % 8], [i === 1 ? hostile : `see https://example.org/${i}?a=1&b=2`, null], ['\n', null]);
    await write(lines);
    await frames();
    const before = await firstChunk();
    expect(before).toContain('example.org/2?a=1&amp;b=2');

    await write(numbered(101, 3000));
    await frames(3);
    await expect.poll(firstChunk, STOWED_WITHIN).toBeNull();
    const far = await stowState();
    expect(far.stowed).toBeGreaterThan(20);
    expect(far.lines).toBeLessThan(1500);

    // Scrolled to the top, the first chunk is built again, as it was, and only its neighbours with it.
    await page.evaluate(() => (document.querySelector('.pane')!.scrollTop = 0));
    await expect.poll(firstChunk, STOWED_WITHIN).toBe(before);
    // Read until it settles: the chunks made again around the first may still be going in.
    const top = () =>
      page.evaluate(() => {
        const box = document.querySelector('.pane')!.getBoundingClientRect();
        return {
          line: document.elementFromPoint(box.left + 30, box.top + 20)?.closest('.line')?.textContent,
          images: document.querySelectorAll('.lines img').length,
          hacked: (window as unknown as { hacked?: number }).hacked,
        };
      });
    await expect.poll(top, STOWED_WITHIN).toEqual({ line: `line 1 ${hostile}`, images: 0, hacked: undefined });
    await page.click('a.link >> nth=0');
    expect(await page.evaluate(() => (window as unknown as Harness).qm.state.links)).toEqual(['https://example.org/2?a=1&b=2']);
    expect((await stowState()).stowed).toBeGreaterThan(20);

    // Back at the bottom, the top's chunks leave the page again.
    await page.evaluate(() => (document.querySelector('.pane')!.scrollTop = 1e9));
    await expect.poll(firstChunk, STOWED_WITHIN).toBeNull();
  });

  it("finds text in stowed chunks and builds the match's chunk to show it", async () => {
    await write(`an orc far back\n${numbered(2, 3000)}the orc at the end\n`);
    await frames(3);
    await expect.poll(firstChunk, STOWED_WITHIN).toBeNull();
    const step = (dir: 1 | -1) =>
      page.evaluate((dir) => {
        const { view } = (window as unknown as Harness).qm.tab;
        const result = view.find('orc', dir);
        const range = [...CSS.highlights.get('qm-find')!][0] as Range;
        return { ...result, line: range.startContainer.parentElement!.closest('.line')!.textContent };
      }, dir);
    expect(await step(1)).toEqual({ index: 2, total: 2, line: 'the orc at the end' });
    expect(await step(1)).toEqual({ index: 1, total: 2, line: 'an orc far back' });
    expect(await firstChunk()).not.toBeNull();
    expect(await step(1)).toEqual({ index: 2, total: 2, line: 'the orc at the end' });
  });

  it('keeps a selected chunk as elements until the selection goes', async () => {
    await write(numbered(1, 150));
    await frames();
    const selected = () => page.evaluate(() => document.getSelection()!.toString());
    await page.evaluate(() => {
      const line = document.querySelector('.lines .line')!;
      document.getSelection()!.selectAllChildren(line);
    });
    expect(await selected()).toBe('line 1');
    await write(numbered(151, 3000));
    await frames(3);
    await expect.poll(async () => (await stowState()).stowed, STOWED_WITHIN).toBeGreaterThan(20);
    expect(await firstChunk()).not.toBeNull();
    expect(await selected()).toBe('line 1');

    await page.evaluate(() => document.getSelection()!.removeAllRanges());
    await write(numbered(3151, 100));
    await expect.poll(firstChunk, STOWED_WITHIN).toBeNull();
  });

  it('stows the text a hidden tab took once it shows again', async () => {
    await write(numbered(1, 50));
    await frames();
    await page.evaluate(() => ((window as unknown as Harness).qm.state.active = false));
    await write(numbered(51, 3000));
    await frames(3);
    await page.evaluate(() => ((window as unknown as Harness).qm.state.active = true));
    await expect.poll(async () => (await stowState()).stowed, STOWED_WITHIN).toBeGreaterThan(20);
    expect((await scrollState()).gap).toBeLessThan(4);
  });
});
