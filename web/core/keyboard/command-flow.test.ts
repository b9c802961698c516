import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { submitCommand } from './command-flow';
import { inputStore, type InputTestTab } from './test-support';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  vi.restoreAllMocks();
});

function viewOf() {
  const view = { selected: 0, selectAll: () => void view.selected++ };
  return view;
}

/** Types the line on the tab and presses Enter. */
async function enter(names: string[], line: string, setup: (tabs: InputTestTab[]) => void = () => {}) {
  const { store, tabs } = await inputStore(names);
  setup(tabs);
  const view = viewOf();
  const tab = tabs[0];
  tab.draft = line;
  submitCommand(store.data.settings.input, tab, view);
  return { store, tabs, tab, view };
}

describe('submitCommand', () => {
  it('sends the line and keeps it selected while "keep command" is on', async () => {
    const { tab, view } = await enter(['Ann'], 'look;north');
    expect(tab.calls).toEqual(['send look;north']);
    expect(tab.draft).toBe('look;north');
    expect(tab.kept).toBe('look;north');
    expect(view.selected).toBe(1);
  });

  it('empties the input when "keep command" is off', async () => {
    const { tab, view } = await enter(['Ann'], 'look', (tabs) => (tabs[0].store.data.settings.input.keepCommand = false));
    expect(tab.calls).toEqual(['send look']);
    expect(tab.draft).toBe('');
    expect(view.selected).toBe(0);
  });

  it.each([
    { case: 'a password change alone', line: 'password old new' },
    { case: 'a password change among other commands', line: 'look;pass old new' },
  ])('never keeps $case on screen', async ({ line }) => {
    const { tab, view } = await enter(['Ann'], line);
    expect(tab.calls).toEqual([`send ${line}`]);
    expect(tab.draft).toBe('');
    expect(view.selected).toBe(0);
  });

  it('empties the input after a line typed while the tab was secret', async () => {
    const { tab } = await enter(['Ann'], 'hunter2', (tabs) => (tabs[0].secret = true));
    expect(tab.calls).toEqual(['send hunter2']);
    expect(tab.draft).toBe('');
  });

  it('connects a disconnected tab and leaves the draft alone', async () => {
    const { tab } = await enter(['Ann'], 'look', (tabs) => tabs[0].setStatus('disconnected'));
    expect(tab.calls).toEqual(['connect']);
    expect(tab.draft).toBe('look');
  });

  it('sends nothing to a connecting tab', async () => {
    const { tab } = await enter(['Ann'], 'look', (tabs) => tabs[0].setStatus('connecting'));
    expect(tab.calls).toEqual([]);
    expect(tab.draft).toBe('look');
  });
});

describe('a typed "#name command"', () => {
  it('to another tab: echoed, remembered, routed, with the route message', async () => {
    const { tabs, tab, view } = await enter(['Ann', 'Bob'], '#bob say hi');
    expect(tabs[1].calls).toEqual(['send say hi from Ann']);
    expect(tab.output.lines).toEqual(['echo #bob say hi', 'system → Bob: say hi']);
    expect(tab.history).toEqual(['#bob say hi']);
    expect(tab.draft).toBe('#bob say hi');
    expect(view.selected).toBe(1);
  });

  it('"#all" goes to every tab, and names the ones that are not connected', async () => {
    const { tabs, tab } = await enter(['Ann', 'Bob', 'Cy'], '#all say hi', (all) => all[2].setStatus('disconnected'));
    expect(tabs.map((each) => each.calls)).toEqual([['send say hi'], ['send say hi from Ann'], []]);
    expect(tab.output.lines.at(-1)).toBe("system → all: say hi (Ann, Bob). Not sent: Cy isn't connected.");
  });

  it('to the tab itself: a plain typed line', async () => {
    const { tab } = await enter(['Bob', 'Ann'], '#bob say hi');
    expect(tab.calls).toEqual(['send say hi']);
    expect(tab.output.lines).toEqual([]);
    expect(tab.history).toEqual([]);
    expect(tab.draft).toBe('#bob say hi');
  });

  it('to the tab itself with a password change: sent, not kept', async () => {
    const { tab } = await enter(['Bob'], '#bob password old new');
    expect(tab.calls).toEqual(['send password old new']);
    expect(tab.draft).toBe('');
  });

  it('to the tab itself while disconnected: Enter connects', async () => {
    const { tab } = await enter(['Bob'], '#bob say hi', (tabs) => tabs[0].setStatus('disconnected'));
    expect(tab.calls).toEqual(['connect']);
  });

  it('to no tab: the alias that catches it gets it as ordinary input', async () => {
    const { tab } = await enter(['Ann'], '#xyz', (tabs) => (tabs[0].aliases = [/^#xyz/]));
    expect(tab.calls).toEqual(['send #xyz']);
  });

  it('to no tab and no alias: nothing is sent and the open tabs are named', async () => {
    const { tabs, tab } = await enter(['Ann', 'Bob'], '#xyz');
    expect(tabs.flatMap((each) => each.calls)).toEqual([]);
    expect(tab.output.lines.at(-1)).toBe('system No tab is named xyz. Open: Ann, Bob. Nothing was sent.');
  });

  it('while the tab is not typing commands it goes to the game as typed', async () => {
    const { tabs, tab } = await enter(['Ann', 'Bob'], '#bob say hi', (all) => (all[0].typingCommands = false));
    expect(tab.calls).toEqual(['send #bob say hi']);
    expect(tabs[1].calls).toEqual([]);
  });

  it.each([
    {
      case: 'a password change',
      line: '#bob password old new',
      routed: [],
      note: "system A password change goes in its own tab, so that wasn't sent.",
    },
    {
      case: 'a password change after another command',
      line: '#bob look;password old new',
      routed: ['send look;password old new from Ann'],
      note: 'system → Bob: look;password old new',
    },
  ])('with $case: masked, not remembered, not kept', async ({ line, routed, note }) => {
    const { tabs, tab } = await enter(['Ann', 'Bob'], line);
    expect(tabs[1].calls).toEqual(routed);
    expect(tab.output.lines).toEqual(['echo ********', note]);
    expect(tab.history).toEqual([]);
    expect(tab.draft).toBe('');
  });
});
