import { describe, expect, it } from 'vitest';
import { statusText, stillConnectedText, tabName, updateRestartText } from './status-text';

const tab = (over: Partial<Parameters<typeof tabName>[0]> = {}) => ({
  status: 'connected' as const,
  reconnectAt: null,
  title: 'Ann',
  unread: false,
  ...over,
});

describe('the words for a tab', () => {
  it.each([
    { state: tab(), name: 'Ann, connected', status: 'Connected' },
    { state: tab({ status: 'connecting' }), name: 'Ann, connecting', status: 'Connecting…' },
    { state: tab({ status: 'disconnected', unread: true }), name: 'Ann, disconnected, new text', status: 'Disconnected' },
    { state: tab({ status: 'disconnected', reconnectAt: 9_500 }), name: 'Ann, reconnecting', status: 'Reconnecting in 6s' },
    { state: tab({ status: 'disconnected', reconnectAt: 3_000 }), name: 'Ann, reconnecting', status: 'Reconnecting in 0s' },
  ])('$name', ({ state, name, status }) => {
    expect(tabName(state)).toBe(name);
    expect(statusText(state, 4_000)).toBe(status);
  });

  it.each([
    [
      1,
      'A character is still connected.',
      'Quillmere restarts to install it, so your character disconnects. Characters set to connect at launch log back in afterwards.',
    ],
    [
      2,
      '2 characters are still connected.',
      'Quillmere restarts to install it, so 2 characters disconnect. Characters set to connect at launch log back in afterwards.',
    ],
  ])('%i connected', (count, quit, update) => {
    expect(stillConnectedText(count)).toBe(quit);
    expect(updateRestartText(count)).toBe(update);
  });
});
