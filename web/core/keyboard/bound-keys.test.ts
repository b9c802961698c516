import { describe, expect, it } from 'vitest';
import { BoundKeys } from './bound-keys';
import { inputStore, key } from './test-support';

describe('pressing a bound key', () => {
  it('presses the binding of an unreserved key, a held one at most every 250 ms', async () => {
    const { tabs } = await inputStore(['Ann']);
    const [tab] = tabs;
    tab.bindings.add('F1');
    let now = 0;
    const keys = new BoundKeys(true, () => now);
    const pressed = [0, 30, 100, 260, 300, 520].map((at, i) => ((now = at), keys.press(tab, key('F1', { repeat: i > 0 }))));
    expect(pressed).toEqual([true, true, true, true, true, true]);
    expect(tab.calls.filter((call) => call === 'key F1')).toHaveLength(3);
    now = 530;
    expect(keys.press(tab, key('F1'))).toBe(true);
    expect(tab.calls.filter((call) => call === 'key F1')).toHaveLength(4);
  });

  it.each([
    { case: 'a client key, even when bound', combo: 'Ctrl+KeyK', event: key('k', { ctrlKey: true }), desktop: true },
    { case: 'the tab digits of the desktop app', combo: 'Ctrl+Digit2', event: key('2', { ctrlKey: true }), desktop: true },
    { case: 'a key without a binding', combo: 'F2', event: key('F1'), desktop: true },
  ])('leaves $case alone', async ({ combo, event, desktop }) => {
    const { tabs } = await inputStore(['Ann']);
    tabs[0].bindings.add(combo);
    expect(new BoundKeys(desktop, () => 0).press(tabs[0], event)).toBe(false);
    expect(tabs[0].calls).toEqual([]);
  });

  it('gives the Ctrl digits to bindings in the web client', async () => {
    const { tabs } = await inputStore(['Ann']);
    tabs[0].bindings.add('Ctrl+Digit2');
    expect(new BoundKeys(false, () => 0).press(tabs[0], key('2', { ctrlKey: true }))).toBe(true);
  });
});
