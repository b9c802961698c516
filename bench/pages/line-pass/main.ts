// Runs game lines through a real automation engine and paints their effects into line elements
// shaped as the output view makes them; `window.linePass(rules)` answers µs per line.
import { seededPick } from '../../support/transcript';
import { AutomationEngine } from '../../../web/core/automation/engine';
import { normalizeAutomation } from '../../../web/core/automation/normalize';
import { applyLineEffects } from '../../../web/components/output/line-paint';
import type { ScopeSets } from '../../../web/core/automation/engine';

const LINES = 10_000;
/** Lines kept in the page, as a scrollback would keep them. */
const KEPT = 1000;

const pick = seededPick(0x11e5);
const words = 'the a old stone wind dark river lantern ashen gate north bright whispers across under orc troll guard'.split(' ');
const sentence = (n: number) => Array.from({ length: n }, () => words[pick(words.length)]).join(' ');

/** Half the lines name a rule, so some highlights, actions and regular expressions fire. */
function gameLines(): string[][] {
  return Array.from({ length: LINES }, (_, n) => {
    const kind = n % 4;
    if (kind === 0) return [`${sentence(2)} tells you '`, `${sentence(6)} rule${pick(1000)}'`];
    if (kind === 1) return [`You hit the ${sentence(1)} `, `for ${pick(99)} damage. rule${2 * pick(500) + 1} strikes back.`];
    if (kind === 2) return [`[ooc] ${sentence(2)}: `, sentence(10)];
    return [sentence(14)];
  });
}

/** Half highlights, half actions; one rule in ten a regular expression, the rest wildcards. */
function rules(count: number): ScopeSets {
  const highlights: unknown[] = [];
  const actions: unknown[] = [];
  for (let i = 0; i < count; i++) {
    const regex = i % 10 === 9;
    const pattern = regex ? `^(\\w+) \\w+ tells you '.*rule${i}\\b` : i % 2 === 0 ? `%1 tells you '%2 rule${i}'` : `rule${i} %1`;
    const match = regex ? 'regex' : 'contains';
    if (i % 2 === 0) highlights.push({ pattern, match, fg: '#ffcc00', wholeLine: i % 4 === 0 });
    else actions.push({ pattern, match, send: `say %1`, substitute: i % 3 === 0 ? '<%1>' : '' });
  }
  return { global: normalizeAutomation({ highlights, actions }), profile: normalizeAutomation({}), character: null, separator: ';' };
}

function lineElement(pieces: string[]): HTMLDivElement {
  const line = document.createElement('div');
  line.className = 'line';
  for (const piece of pieces) {
    const span = document.createElement('span');
    span.className = 'nf3';
    span.textContent = piece;
    line.appendChild(span);
  }
  return line;
}

function linePass(count: number): number {
  const scopes = rules(count);
  const engine = new AutomationEngine(() => scopes);
  const lines = gameLines();
  const host = document.getElementById('lines')!;
  host.replaceChildren();
  const started = performance.now();
  for (const pieces of lines) {
    const line = lineElement(pieces);
    host.appendChild(line);
    const effects = engine.onLine(line.textContent!);
    if (effects.highlights.length > 0 || effects.substitutions.length > 0) applyLineEffects(line, effects);
    if (host.childElementCount > KEPT) host.firstElementChild!.remove();
  }
  return ((performance.now() - started) * 1000) / LINES;
}

Object.assign(window, { linePass });
