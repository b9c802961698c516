import { describe, expect, it } from 'vitest';
import type { RoutedLineOptions } from './store-tab';
import { BLANK_NAME_NOTICE, MASKED_ECHO, isQuitCommand, parseRoute, planLine, type LineGate, type LinePlan } from './input-rules';

const open: LineGate = { secret: false, hidden: false, expectsPassword: false, expectsName: false };

describe('planLine', () => {
  it.each<[string, Partial<LineGate>, LinePlan, string?, RoutedLineOptions?]>([
    ['look;north', {}, { kind: 'expand', echo: 'look;north', remember: true }],
    ['', {}, { kind: 'expand', echo: '', remember: true }],
    ['pass old new', {}, { kind: 'raw', echo: MASKED_ECHO }],
    ['  PASSWORD x', {}, { kind: 'raw', echo: MASKED_ECHO }],
    ['pass old new;look', {}, { kind: 'expand', echo: MASKED_ECHO, remember: false }],
    ['say hi;pass old new', {}, { kind: 'expand', echo: MASKED_ECHO, remember: false }],
    ['pass old new;look', {}, { kind: 'raw', echo: MASKED_ECHO }, ''],
    ['pass word', {}, { kind: 'expand', echo: 'pass word', remember: true }],
    ['connect Ann hunter2', {}, { kind: 'raw', echo: 'connect Ann ********' }],
    ['  Create "Ann Lee" two words', {}, { kind: 'raw', echo: 'Create "Ann Lee" ********' }],
    ['@password old=new', {}, { kind: 'raw', echo: '@password ********' }],
    ['connect Ann hunter2;look', {}, { kind: 'expand', echo: 'connect Ann ********', remember: false }],
    ['look;connect Ann hunter2', {}, { kind: 'expand', echo: MASKED_ECHO, remember: false }],
    ['a;b', { hidden: true }, { kind: 'raw', echo: '' }],
    ['a;b', { secret: true }, { kind: 'raw', echo: '' }],
    ['hunter2', { expectsPassword: true }, { kind: 'raw', echo: '' }],
    ['', { expectsName: true }, { kind: 'refused', notice: BLANK_NAME_NOTICE }],
    ['  ', { expectsName: true }, { kind: 'refused', notice: BLANK_NAME_NOTICE }],
    ['Bob', { expectsName: true }, { kind: 'expand', echo: 'Bob', remember: true }],
    ['look', {}, { kind: 'expand', echo: 'look', remember: false }, ';', { unattended: true, remember: false }],
    ['look', {}, { kind: 'expand', echo: 'look', remember: true }, ';', { unattended: false, remember: true }],
  ])('%j with %j goes %j', (text, gate, plan, separator = ';', options = undefined) => {
    expect(planLine(text, separator, { ...open, ...gate }, options)).toEqual(plan);
  });
});

describe('parseRoute', () => {
  it.each<[string, ReturnType<typeof parseRoute>]>([
    ['#bob kill rat', { name: 'bob', command: 'kill rat' }],
    ['  #all   say hi  ', { name: 'all', command: 'say hi' }],
    ['#bob', { name: 'bob', command: '' }],
    ['#bob\nsay hi\nthere', { name: 'bob', command: 'say hi\nthere' }],
    ['#b;c look', { name: 'b;c', command: 'look' }],
    ['# bob look', null],
    ['#', null],
    ['say #bob hi', null],
  ])('%j reads %j', (text, route) => {
    expect(parseRoute(text)).toEqual(route);
  });
});

describe('isQuitCommand', () => {
  it.each<[string, boolean]>([
    ['quit', true],
    ['  QUIT \t', true],
    ['quit now', false],
    ['quitter', false],
    ['say quit', false],
  ])('%j: %j', (command, quits) => {
    expect(isQuitCommand(command)).toBe(quits);
  });
});
