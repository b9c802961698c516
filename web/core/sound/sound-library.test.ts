import { describe, expect, it } from 'vitest';
import { FakeClock } from '../../../tests/fixtures/connection-fakes';
import { appFolders } from '../app-folders';
import { newProfile, type MudProfile } from '../profiles/profiles';
import type { AppInfo } from '../updates/page-updates';
import { SoundLibrary, type SoundHostCall } from './sound-library';
import type { Fetch } from './web-download';

const OGG = Uint8Array.from([0x4f, 0x67, 0x67, 0x53, 0, 2]);
const ADDRESS = 'https://sounds.example.org/rain.ogg';

interface Call {
  cmd: string;
  args: Record<string, unknown>;
  answer(value: unknown): void;
  fail(text: string): void;
}

/** A library over a host whose calls the test answers, or that answers from `files` at once. */
function setup(
  options: {
    web?: boolean;
    profile?: Partial<MudProfile> | null;
    files?: Record<string, Uint8Array>;
    hold?: boolean;
    info?: AppInfo | null;
  } = {},
) {
  const clock = new FakeClock();
  const notes: string[] = [];
  const calls: Call[] = [];
  const fetches: string[] = [];
  const profile: MudProfile | null =
    options.profile === null
      ? null
      : {
          ...newProfile(),
          name: 'Dark Realm',
          connection: { kind: 'telnet', host: 'example.org', port: 4000, tls: false },
          allowSoundDownloads: true,
          ...options.profile,
        };
  const host: SoundHostCall = (cmd, args) =>
    new Promise((answer, fail) => {
      calls.push({ cmd, args, answer, fail });
      if (options.hold && cmd === 'sound_fetch') return;
      if (cmd === 'sound_read') answer(options.files?.[String(args.name)] ?? new Uint8Array());
      else if (cmd === 'sound_fetch') answer(OGG);
      else if (cmd === 'sound_list') answer(Object.keys(options.files ?? {}));
    });
  let respond: (address: string) => Response = () => new Response(OGG, { status: 200 });
  const fetcher: Fetch = async (address, init) => {
    fetches.push(address);
    expect(init).toMatchObject({ redirect: 'error', credentials: 'omit' });
    return respond(address);
  };
  const library = new SoundLibrary({
    profile: () => profile,
    note: (text) => notes.push(text),
    host: options.web ? null : host,
    soundsFolder: () => appFolders(options.info ?? null).sounds,
    fetch: fetcher,
    clock,
  });
  return {
    library,
    clock,
    notes,
    calls,
    fetches,
    fetched: () => calls.filter((call) => call.cmd === 'sound_fetch'),
    respond: (make: (address: string) => Response) => (respond = make),
  };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe('SoundLibrary finding a sound', () => {
  it('reads the MUD folder first and downloads only what is not there', async () => {
    const world = setup({ files: { 'bell.mp3': Uint8Array.from([0xff, 0xfb]) } });
    expect(await world.library.get('bell.mp3', ADDRESS)).toEqual(Uint8Array.from([0xff, 0xfb]));
    expect(world.fetched()).toEqual([]);
    expect(await world.library.get('rain.ogg', ADDRESS)).toEqual(OGG);
    expect(world.calls.map((call) => [call.cmd, call.args])).toEqual([
      ['sound_read', { folder: 'Dark Realm', name: 'bell.mp3' }],
      ['sound_read', { folder: 'Dark Realm', name: 'rain.ogg' }],
      ['sound_fetch', { folder: 'Dark Realm', name: 'rain.ogg', url: ADDRESS, mudHost: 'example.org' }],
    ]);
    expect(world.notes).toEqual([]);
  });

  it.each([
    {
      case: 'a name against the rules',
      name: '../x.ogg',
      text: 'Sound "../x.ogg" has a name Quillmere won\'t load (it must be an audio file inside the MUD\'s sound folder).',
    },
    {
      case: 'no address on the desktop',
      name: 'rain.ogg',
      address: null,
      text: 'Sound "rain.ogg" isn\'t in ~/Documents/Quillmere/sounds/Dark Realm.',
    },
    { case: 'no address in the web client', web: true, name: 'rain.ogg', address: null, text: 'Sound "rain.ogg" isn\'t available here.' },
    {
      case: 'downloads off',
      profile: { allowSoundDownloads: false },
      name: 'rain.ogg',
      text: 'Dark Realm wanted to download "rain.ogg", but sound downloads are off for it (+ › Edit, or Settings › Characters, to allow them).',
    },
    {
      case: 'a foreign host',
      name: 'rain.ogg',
      address: 'https://evil.net/rain.ogg',
      text: 'Sound "rain.ogg" comes from https://evil.net/rain.ogg, which isn\'t part of example.org, so it wasn\'t downloaded.',
    },
    {
      case: 'a host that only ends in the same letters',
      name: 'rain.ogg',
      address: 'https://badexample.org/rain.ogg',
      text: 'Sound "rain.ogg" comes from https://badexample.org/rain.ogg, which isn\'t part of example.org, so it wasn\'t downloaded.',
    },
  ])('$case: null and one problem text', async ({ web, profile, name, address = ADDRESS, text }) => {
    const world = setup({ web, profile });
    const given = address ?? undefined;
    expect(await world.library.get(name, given)).toBeNull();
    expect(await world.library.get(name, given)).toBeNull();
    expect(world.notes).toEqual([text]);
    expect(world.fetched()).toEqual([]);
    expect(world.fetches).toEqual([]);
  });

  const answer = (folders: Partial<AppInfo>): AppInfo => ({ flavour: 'website', version: '0.9.21', updates: true, ...folders });
  it.each([
    { case: 'before the host has answered', info: null, text: '~/Documents/Quillmere/sounds/Dark Realm' },
    { case: 'a host that names no folders', info: answer({}), text: '~/Documents/Quillmere/sounds/Dark Realm' },
    { case: 'a host without a Documents folder', info: answer({ sounds: null }), text: '~/Documents/Quillmere/sounds/Dark Realm' },
    { case: 'an empty folder text', info: answer({ sounds: '' }), text: '~/Documents/Quillmere/sounds/Dark Realm' },
    {
      case: 'another folder in the home',
      info: answer({ sounds: '~/Papers/Quillmere/sounds' }),
      text: '~/Papers/Quillmere/sounds/Dark Realm',
    },
    {
      case: 'a German Documents folder',
      info: answer({ sounds: '~/Dokumente/Quillmere/sounds', logs: '~/Dokumente/Quillmere/logs' }),
      text: '~/Dokumente/Quillmere/sounds/Dark Realm',
    },
    {
      case: 'a folder outside the home',
      info: answer({ sounds: '/srv/docs/Quillmere/sounds' }),
      text: '/srv/docs/Quillmere/sounds/Dark Realm',
    },
  ])('a sound missing on the desktop names the sounds folder: $case', async ({ info, text }) => {
    const desktop = setup({ info });
    expect(await desktop.library.get('rain.ogg')).toBeNull();
    expect(desktop.notes).toEqual([`Sound "rain.ogg" isn't in ${text}.`]);
    const web = setup({ web: true, info });
    expect(await web.library.get('rain.ogg')).toBeNull();
    expect(web.notes).toEqual(['Sound "rain.ogg" isn\'t available here.']);
  });

  it('without a profile answers null without a word; an over-long address is ignored silently', async () => {
    expect(await setup({ profile: null }).library.get('rain.ogg', ADDRESS)).toBeNull();
    const world = setup();
    expect(await world.library.get('rain.ogg', `https://example.org/${'a'.repeat(1981)}`)).toBeNull();
    expect(world.calls).toEqual([]);
    expect(world.notes).toEqual([]);
    // 2000 units is still loaded.
    expect(await world.library.get('rain.ogg', `https://example.org/${'a'.repeat(1980)}`)).toEqual(OGG);
  });

  it('a host error is text 6, keyed by the error, and the failure is remembered for 60 s', async () => {
    const world = setup({ hold: true });
    const first = world.library.get('rain.ogg', ADDRESS);
    await settle();
    world.fetched()[0].fail('the server answered 404');
    expect(await first).toBeNull();
    expect(await world.library.get('rain.ogg', ADDRESS)).toBeNull();
    expect(world.fetched()).toHaveLength(1);
    // Another address with the same failure is tried, but not reported again.
    const other = world.library.get('rain.ogg', 'https://example.org/other/rain.ogg');
    await settle();
    world.fetched()[1].fail('the server answered 404');
    expect(await other).toBeNull();
    expect(world.notes).toEqual(['Sound "rain.ogg" couldn\'t be loaded: the server answered 404']);

    world.clock.time += 59_999;
    expect(await world.library.get('rain.ogg', ADDRESS)).toBeNull();
    expect(world.fetched()).toHaveLength(2);
    world.clock.time += 1;
    const again = world.library.get('rain.ogg', ADDRESS);
    await settle();
    world.fetched()[2].answer(OGG);
    expect(await again).toEqual(OGG);
  });

  it('a reset forgets failures and reported problems', async () => {
    const world = setup({ profile: { allowSoundDownloads: false } });
    await world.library.get('rain.ogg', ADDRESS);
    world.library.reset();
    await world.library.get('rain.ogg', ADDRESS);
    expect(world.notes).toHaveLength(2);
    expect(world.calls.filter((call) => call.cmd === 'sound_read')).toHaveLength(2);
  });

  it('shares one load between callers of the same request', async () => {
    const world = setup({ hold: true });
    const loads = [world.library.get('rain.ogg', ADDRESS), world.library.get('rain.ogg', ADDRESS)];
    await settle();
    expect(world.fetched()).toHaveLength(1);
    world.fetched()[0].answer(OGG);
    expect(await Promise.all(loads)).toEqual([OGG, OGG]);
  });

  it('runs four downloads at once; the fifth starts when the first finishes', async () => {
    const world = setup({ hold: true });
    const loads = ['a', 'b', 'c', 'd', 'e'].map((name) => world.library.get(`${name}.ogg`, `https://example.org/${name}.ogg`));
    await settle();
    expect(world.fetched().map((call) => call.args.name)).toEqual(['a.ogg', 'b.ogg', 'c.ogg', 'd.ogg']);
    world.fetched()[1].answer(OGG);
    await settle();
    expect(world.fetched().map((call) => call.args.name)).toEqual(['a.ogg', 'b.ogg', 'c.ogg', 'd.ogg', 'e.ogg']);
    for (const call of world.fetched()) call.answer(OGG);
    expect(await Promise.all(loads)).toEqual([OGG, OGG, OGG, OGG, OGG]);
  });

  it('drops the loads waiting for a slot on reset and on dispose, and remembers no failure for them', async () => {
    for (const end of ['reset', 'dispose'] as const) {
      const world = setup({ hold: true });
      const loads = ['a', 'b', 'c', 'd', 'e'].map((name) => world.library.get(`${name}.ogg`, `https://example.org/${name}.ogg`));
      await settle();
      world.library[end]();
      expect(await loads[4]).toBeNull();
      // The running ones still deliver.
      world.fetched()[0].answer(OGG);
      expect(await loads[0]).toEqual(OGG);
      expect(world.fetched()).toHaveLength(4);
      expect(world.notes).toEqual([]);
    }
  });

  it('reports at most 501 problems between two resets', async () => {
    const world = setup({ profile: { allowSoundDownloads: false } });
    for (let i = 0; i < 600; i++) await world.library.get(`s${i}.ogg`, ADDRESS);
    expect(world.notes).toHaveLength(501);
    world.library.once('x.ogg', 'late');
    expect(world.notes).toHaveLength(501);
  });

  it('remembers at most 1000 failures, dropping the oldest', async () => {
    const world = setup({ profile: { allowSoundDownloads: false } });
    for (let i = 0; i <= 1000; i++) await world.library.get(`s${i}.ogg`, ADDRESS);
    const reads = () => world.calls.filter((call) => call.cmd === 'sound_read').length;
    const before = reads();
    await world.library.get('s1.ogg', ADDRESS);
    expect(reads()).toBe(before);
    await world.library.get('s0.ogg', ADDRESS);
    expect(reads()).toBe(before + 1);
  });
});

describe('SoundLibrary in the web client', () => {
  it.each([
    { case: 'a 404', make: () => new Response('gone', { status: 404 }), reason: 'the server answered 404' },
    { case: 'a web page', make: () => new Response('<!doctype html><p>hi', { status: 200 }), reason: "what came back isn't an audio file" },
    {
      case: 'a declared 60 MB',
      make: () => new Response(OGG, { status: 200, headers: { 'content-length': String(60 * 1024 * 1024) } }),
      reason: 'the sound is over 50 MB',
    },
    {
      case: 'an undeclared 60 MB stream',
      make: () => {
        let sent = 0;
        const body = new ReadableStream<Uint8Array>({
          pull(controller) {
            sent += 1;
            controller.enqueue(sent === 1 ? OGG : new Uint8Array(1024 * 1024));
            if (sent > 60) controller.close();
          },
        });
        return new Response(body, { status: 200 });
      },
      reason: 'the sound is over 50 MB',
    },
  ])('$case becomes text 6', async ({ make, reason }) => {
    const world = setup({ web: true });
    world.respond(make);
    expect(await world.library.get('rain.ogg', ADDRESS)).toBeNull();
    expect(world.notes).toEqual([`Sound "rain.ogg" couldn't be loaded: ${reason}`]);
  });

  it('a refused redirect becomes text 6 with the network error', async () => {
    const world = setup({ web: true });
    world.respond(() => {
      throw new TypeError('Failed to fetch');
    });
    expect(await world.library.get('rain.ogg', ADDRESS)).toBeNull();
    expect(world.notes).toEqual(['Sound "rain.ogg" couldn\'t be loaded: Failed to fetch']);
  });

  it('keeps an audio body in memory and never asks the host', async () => {
    const world = setup({ web: true });
    expect(await world.library.get('rain.ogg', ADDRESS)).toEqual(OGG);
    expect(world.fetches).toEqual([ADDRESS]);
    expect(world.calls).toEqual([]);
  });
});

describe('SoundLibrary keys and listing', () => {
  it('keys the decoded cache by the MUD folder', () => {
    expect(setup({ profile: { name: 'con' } }).library.cacheKey('a/b.ogg')).toBe('_con/a/b.ogg');
    expect(setup({ profile: null }).library.cacheKey('b.ogg')).toBe('/b.ogg');
  });

  it('lists the folder on the desktop, nothing in the web client or on an error', async () => {
    expect(await setup({ files: { 'b.ogg': OGG, 'a/c.wav': OGG } }).library.list()).toEqual(['b.ogg', 'a/c.wav']);
    expect(await setup({ web: true }).library.list()).toEqual([]);
    const failing = new SoundLibrary({
      profile: () => newProfile(),
      note: () => {},
      host: () => Promise.reject('no folder'),
      soundsFolder: () => '',
      fetch: fetch,
      clock: new FakeClock(),
    });
    expect(await failing.list()).toEqual([]);
  });
});
