// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { focusToReturn } from './focus';

describe('the focus a dialog gives back', () => {
  afterEach(() => document.body.replaceChildren());

  function buttons(...names: string[]): HTMLButtonElement[] {
    return names.map((name) => {
      const button = document.createElement('button');
      button.textContent = name;
      document.body.append(button);
      return button;
    });
  }

  it('is where the focus is, or where it was when it has just fallen to the page', () => {
    const [edit, other] = buttons('Edit', 'Other');
    const cases: [string, () => void, Element][] = [
      ['focused', () => edit.focus(), edit],
      // As when the page under a dialog turns inert before the dialog has mounted.
      ['taken away', () => edit.blur(), edit],
      ['moved on, then taken away', () => (other.focus(), other.blur()), other],
      ['the last one removed', () => other.remove(), document.body],
    ];
    for (const [label, step, expected] of cases) {
      step();
      expect(focusToReturn(), label).toBe(expected);
    }
  });
});
