import { describe, expect, it } from 'vitest';
import { LuaFactory } from 'wasmoon';
import { LuaHost } from './lua-host';
import { LuaState } from './lua-state';

const factory = new LuaFactory();

/** A started host whose global table `t` is what `code` builds. */
async function hostWith(code: string, storage = { character: null as string | null, mud: '', global: '' }) {
  const host = new LuaHost(() => LuaState.create(factory), { set() {}, clear() {} });
  const { storage: loaded, unreadable } = await host.start([{ id: 'setup', code }], storage, {});
  return { host, loaded, unreadable };
}

/** The text written for the table a script leaves in mudStorage. */
async function written(build: string) {
  const { host } = await hostWith(
    `for k in pairs(mudStorage) do mudStorage[k] = nil end local t = ${build} for k, v in pairs(t) do mudStorage[k] = v end`,
  );
  expect(host.take()).toEqual([]);
  return host.serialize(false).mud;
}

describe('the storage text', () => {
  it.each([
    ['an empty table', '{}', '{}'],
    ['the list 1, 2 and the string x', '{1, 2, "x"}', '{[1]=1,[2]=2,[3]="x"}'],
    ['a = true, 1 = 0.5, b = an empty table', '{a = true, [1] = 0.5, b = {}}', '{[1]=0.5,["a"]=true,["b"]={}}'],
    ['the keys false and true', '{[true] = 2, [false] = 1}', '{[false]=1,[true]=2}'],
    ['the float 3.0 and the integer 3', '{x = 3.0, y = 3}', '{["x"]=3.0,["y"]=3}'],
    ['negative zero', '{n = -0.0}', '{["n"]=-0.0}'],
    ['0.1', '{f = 0.1}', '{["f"]=0.10000000000000001}'],
    ['UTF-8 text', '{s = "é"}', '{["s"]="\\195\\169"}'],
    ['a function, 1/0 and 0/0', '{print, 1/0, 0/0}', '{}'],
    ['control characters, quotes and a line feed', '{s = "a\\0b\\r\\"\\\\\\n1\\0011"}', '{["s"]="a\\0b\\13\\"\\\\\\\n1\\0011"}'],
    ['the smallest integer', '{m = math.mininteger}', '{["m"]=(-9223372036854775807-1)}'],
    ['2^53 as a float', '{f = 2.0^53}', '{["f"]=9007199254740992}'],
    [
      'keys sorted by type, then value',
      '{b = 1, a = 1, [10] = 1, [2] = 1, [1.5] = 1, [true] = 1}',
      '{[true]=1,[1.5]=1,[2]=1,[10]=1,["a"]=1,["b"]=1}',
    ],
  ])('%s', async (_name, build, text) => {
    expect(await written(build)).toEqual({ ok: text });
  });

  it.each([
    ['a table inside itself', 'local t = {} t.self = t return t', "a table inside itself can't be saved"],
    [
      '51 nested tables',
      'local t = {} local at = t for i = 1, 51 do at.n = {} at = at.n end return t',
      "tables nested more than 50 deep can't be saved",
    ],
  ])('refuses %s', async (_name, build, message) => {
    expect(await written(`(function() ${build} end)()`)).toEqual({ error: message });
  });

  it('writes 50 nested tables and reads every text back as written', async () => {
    const deep = await written('(function() local t = {} local at = t for i = 1, 50 do at.n = {} at = at.n end return t end)()');
    expect(deep && 'ok' in deep).toBe(true);
    const texts = [
      '{[1]=0.5,["a"]=true,["b"]={}}',
      '{["m"]=(-9223372036854775807-1),["n"]=-0.0,["s"]="\\195\\169"}',
      (deep as { ok: string }).ok,
    ];
    for (const text of texts) {
      const { loaded } = await hostWith('', { character: null, mud: text, global: '' });
      expect(loaded.mud).toEqual({ ok: text });
    }
  });
});

describe('reading storage texts', () => {
  it('sees no globals', async () => {
    const { loaded, unreadable } = await hostWith('', { character: null, mud: '', global: '{[1]=os,[2]=print}' });
    expect(loaded.global).toEqual({ ok: '{}' });
    expect(unreadable).toEqual([]);
  });

  it.each([
    ['a text that is not a table literal', 'x'],
    ['a truncated text', '{["a"]={["b"]=1}'],
    ['a text that fails as it runs', '{[1]=("x")()}'],
    ['a text that never finishes', '(function() while true do end end)()'],
  ])('loads %s as an empty table but names its scope, so the saved text is kept', async (_name, text) => {
    const { host, loaded, unreadable } = await hostWith('globalStorage.written = true', { character: '{}', mud: '', global: text });
    expect(unreadable).toEqual(['global']);
    expect(loaded.global).toEqual({ error: "its saved text couldn't be read" });
    expect(loaded.character).toEqual({ ok: '{}' });
    expect(host.serialize(true).global).toEqual({ ok: '{["written"]=true}' });
  });

  it('makes storage the very table mudStorage on a tab without a character', async () => {
    const { host } = await hostWith('storage.x = 1', { character: null, mud: '{["y"]=2}', global: '' });
    expect(host.serialize(false).mud).toEqual({ ok: '{["x"]=1,["y"]=2}' });
    expect(host.replaceStorage('mudStorage', null, '{["z"]=3}')).toBe(true);
    host.run('r', 'send(storage.z)');
    expect(host.take()).toEqual([{ op: 'send', text: '3' }]);
  });

  it('replaces a table in place only when it still matches the expected text', async () => {
    const { host } = await hostWith('keep = globalStorage globalStorage.a = 1', { character: '{}', mud: '', global: '' });
    expect(host.replaceStorage('globalStorage', '{["a"]=2}', '{["b"]=1}')).toBe(false);
    expect(host.replaceStorage('globalStorage', '{["a"]=1}', '{["b"]=1}')).toBe(true);
    host.run('r', 'send(tostring(keep == globalStorage) .. " " .. tostring(globalStorage.a) .. " " .. globalStorage.b)');
    expect(host.take()).toEqual([{ op: 'send', text: 'true nil 1' }]);
  });
});
