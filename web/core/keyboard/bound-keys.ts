// Pressing a key binding from the keyboard: never a client key, and a held key at most every KEY_REPEAT_MS.
import { keyCombo } from '../automation/keys';
import { repeatGate } from './input-keys';
import type { InputTab } from './input-tab';
import type { KeyEventLike } from './key-event';
import { reservedKeyMessage } from './reserved-keys';

export class BoundKeys {
  /** Page-wide: the time of the last accepted key repeat. */
  private lastRepeat: number | null = null;

  constructor(
    private readonly desktop: boolean,
    private readonly now: () => number,
  ) {}

  /** True when the key belongs to a binding of the tab (a swallowed repeat counts). */
  press(tab: InputTab | null, event: KeyEventLike): boolean {
    if (tab === null) return false;
    const combo = keyCombo(event);
    if (reservedKeyMessage(combo, true, this.desktop) !== null || tab.engine.key(combo) === null) return false;
    const gate = repeatGate(event.repeat, this.now(), this.lastRepeat);
    this.lastRepeat = gate.lastRepeat;
    return gate.pass ? tab.pressKey(combo) : true;
  }
}
