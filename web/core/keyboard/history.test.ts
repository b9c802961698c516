import { describe, expect, it } from 'vitest';
import { stepHistory } from './history';

const history = ['n', 'look', 'north'];

describe('stepHistory', () => {
  it.each([
    {
      case: 'back from the end saves the draft',
      cursor: { historyPos: 3, draft: 'sa', historyDraft: '' },
      step: -1,
      after: { historyPos: 2, draft: 'north', historyDraft: 'sa', moved: true },
    },
    {
      case: 'back from the end skips the kept command',
      cursor: { historyPos: 3, draft: 'north', historyDraft: '' },
      step: -1,
      after: { historyPos: 1, draft: 'look', historyDraft: 'north', moved: true },
    },
    {
      case: 'forward to the end brings the draft back',
      cursor: { historyPos: 2, draft: 'north', historyDraft: 'sa' },
      step: 1,
      after: { historyPos: 3, draft: 'sa', historyDraft: 'sa', moved: true },
    },
    {
      case: 'back at the oldest stays',
      cursor: { historyPos: 0, draft: 'n', historyDraft: 'x' },
      step: -1,
      after: { historyPos: 0, draft: 'n', historyDraft: 'x', moved: false },
    },
    {
      case: 'forward at the end stays',
      cursor: { historyPos: 3, draft: 'typed', historyDraft: '' },
      step: 1,
      after: { historyPos: 3, draft: 'typed', historyDraft: 'typed', moved: false },
    },
    {
      case: 'a position past a trimmed history counts as the end',
      cursor: { historyPos: 9, draft: '', historyDraft: 'old' },
      step: -1,
      after: { historyPos: 2, draft: 'north', historyDraft: '', moved: true },
    },
  ] as const)('$case', ({ cursor, step, after }) => {
    expect(stepHistory({ history, ...cursor }, step)).toEqual(after);
  });

  it('with one entry that is the kept command, back shows it', () => {
    expect(stepHistory({ history: ['look'], historyPos: 1, draft: 'look', historyDraft: '' }, -1)).toMatchObject({
      historyPos: 0,
      draft: 'look',
    });
  });

  it('does nothing with an empty history', () => {
    expect(stepHistory({ history: [], historyPos: 0, draft: 'x', historyDraft: '' }, -1)).toBeNull();
  });
});
