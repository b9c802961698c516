// A made-up evening of play as a game sends it: rooms, fights and chat in 16, 256 and true colour,
// UTF-8, a byte 255 doubled (IAC IAC), and a GA prompt every 15 to 25 lines.
import { seededPick } from './transcript';

const [IAC, GA] = [255, 249];

/** One prompt's worth of game text after another, until `enough` (bytes so far, lines so far) says stop. */
export function evening(enough: (bytes: number, lines: number) => boolean, seed = 0x51a7e): Uint8Array[] {
  const pick = seededPick(seed);
  const words =
    'the a old stone wind dark river lantern ashen gate café north bright Ælfric whispers über naïve 東 across under «here»'.split(' ');
  const sentence = (n: number) => Array.from({ length: n }, () => words[pick(words.length)]).join(' ');
  const colour = () =>
    [`\x1b[${pick(2)};3${1 + pick(7)}m`, `\x1b[38;5;${pick(256)}m`, `\x1b[38;2;${pick(256)};${pick(256)};${pick(256)}m`][pick(3)];
  const encoder = new TextEncoder();
  const messages: Uint8Array[] = [];
  let total = 0;
  let lineCount = 0;
  while (!enough(total, lineCount)) {
    const lines: string[] = [];
    for (let i = 15 + pick(11); i > 0; i -= 1) {
      const kind = pick(5);
      if (kind === 0) lines.push(`${colour()}[ooc] ${sentence(3)}:\x1b[0m ${sentence(8)}\r\n`);
      else if (kind === 1) lines.push(`${colour()}You hit the ${sentence(2)} ${colour()}hard\x1b[0m. (${pick(99)}%)\r\n`);
      else if (kind === 2) lines.push(`\x1b[48;5;${pick(256)}m${sentence(6)}\x1b[0m ${sentence(6)}\r\n`);
      else lines.push(`${sentence(12 + pick(6))}.\r\n`);
    }
    const text = encoder.encode(lines.join(''));
    const prompt = encoder.encode(`\x1b[32m<${pick(500)}hp ${pick(300)}mp>\x1b[0m `);
    // A byte 255 in the game's text arrives doubled, and decodes to U+FFFD.
    const message = Uint8Array.from([...text, IAC, IAC, 0x0d, 0x0a, ...prompt, IAC, GA]);
    messages.push(message);
    total += message.length;
    lineCount += lines.length + 1;
  }
  return messages;
}
