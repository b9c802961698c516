// The real sound engine in chromium, driven by the test as `window.qmSound`: scenes rendered through
// an offline audio context, where every level can be read at an exact time, and live scenes through
// the output with an analyser tapped in front of it.
import { SoundEngine } from '../../../../web/components/sound/sound-engine';
import { defaultAudioSettings } from '../../../../web/core/sound/audio-settings';
import type { PlayRequest } from '../../../../web/core/sound/sound-engine-api';
import type { SoundChannel } from '../../../../web/core/sound/sound-request';

const RATE = 44100;
const FULL = { ...defaultAudioSettings(), master: 1, ambience: 1, effects: 1, music: 1 };

/** What the page's audio nodes and media elements did. */
const seen = { started: 0, ended: 0, decodes: 0, pauses: 0, elements: new Set<HTMLMediaElement>() };
const start = AudioBufferSourceNode.prototype.start;
AudioBufferSourceNode.prototype.start = function (...args: Parameters<typeof start>) {
  seen.started += 1;
  this.addEventListener('ended', () => (seen.ended += 1));
  return start.apply(this, args);
};
const decodeAudioData = BaseAudioContext.prototype.decodeAudioData;
BaseAudioContext.prototype.decodeAudioData = function (...args: Parameters<typeof decodeAudioData>) {
  seen.decodes += 1;
  return decodeAudioData.apply(this, args);
};
const pause = HTMLMediaElement.prototype.pause;
HTMLMediaElement.prototype.pause = function () {
  if (!this.paused) seen.pauses += 1;
  return pause.call(this);
};
const play = HTMLMediaElement.prototype.play;
HTMLMediaElement.prototype.play = function () {
  seen.elements.add(this);
  return play.call(this);
};

function resetSeen(): void {
  Object.assign(seen, { started: 0, ended: 0, decodes: 0, pauses: 0, elements: new Set() });
}

/** A 16-bit stereo WAVE file holding a constant level on each side: what comes out shows each gain exactly. */
function constantWave(left: number, right: number, seconds = 1): Uint8Array {
  const frames = Math.round(seconds * RATE);
  const bytes = new Uint8Array(44 + frames * 4);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) => [...value].forEach((c, i) => view.setUint8(at + i, c.charCodeAt(0)));
  text(0, 'RIFF');
  view.setUint32(4, 36 + frames * 4, true);
  text(8, 'WAVEfmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 2, true);
  view.setUint32(24, RATE, true);
  view.setUint32(28, RATE * 4, true);
  view.setUint16(32, 4, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, frames * 4, true);
  for (let i = 0; i < frames; i += 1) {
    view.setInt16(44 + i * 4, Math.round(left * 32767), true);
    view.setInt16(46 + i * 4, Math.round(right * 32767), true);
  }
  return bytes;
}

const LEFT = constantWave(0.5, 0);
const RIGHT = constantWave(0, 0.5);

function request(channel: SoundChannel, name: string, bytes: Uint8Array, extra: Partial<PlayRequest> = {}): PlayRequest {
  return { channel, name, volume: 1, loops: -1, bytes, cacheKey: name, ...extra };
}

async function fixture(name: string): Promise<Uint8Array> {
  return new Uint8Array(await (await fetch(`./sounds/${name}`)).arrayBuffer());
}

/** An engine on an offline context of `seconds`, with `at` to act at given render times. */
function offline(seconds: number, settings = FULL) {
  const ctx = new OfflineAudioContext(2, Math.round(seconds * RATE), RATE);
  const engine = new SoundEngine({ createContext: () => ctx });
  engine.applySettings(settings);
  const at = (time: number, act: () => unknown) =>
    void ctx.suspend(time).then(async () => {
      await act();
      await ctx.resume();
    });
  const render = async () => {
    const rendered = await ctx.startRendering();
    // Let the ended events of the last sources arrive.
    await new Promise((done) => setTimeout(done, 50));
    /** The mean level of a side over 5 ms from `time`. */
    return (side: 0 | 1, time: number) => {
      const data = rendered.getChannelData(side);
      const from = Math.round(time * RATE);
      let sum = 0;
      for (let i = from; i < from + 220; i += 1) sum += Math.abs(data[i]);
      return Math.round((sum / 220) * 1000) / 1000;
    };
  };
  return { ctx, engine, at, render };
}

/** An engine on the real output, an analyser tapped in front of it. */
function live() {
  let analyser: AnalyserNode | null = null;
  let ctx: AudioContext | null = null;
  const engine = new SoundEngine({
    createContext: () => (ctx = new AudioContext()),
    connectOutput: (context, gate) => {
      analyser = context.createAnalyser();
      gate.connect(analyser);
      analyser.connect(context.destination);
    },
  });
  engine.applySettings(FULL);
  const level = () => {
    const data = new Float32Array(analyser!.fftSize);
    analyser!.getFloatTimeDomainData(data);
    return data.reduce((peak, value) => Math.max(peak, Math.abs(value)), 0);
  };
  const until = async (test: () => boolean, ms = 5000) => {
    const began = performance.now();
    while (!test()) {
      if (performance.now() - began > ms) throw new Error('timed out');
      await new Promise((done) => setTimeout(done, 10));
    }
    return performance.now() - began;
  };
  return { engine, level, until, state: () => ctx!.state };
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

const scenes = {
  async focusRamp(quietInBackground: boolean) {
    const { engine, at, render } = offline(2, { ...FULL, quietInBackground });
    await engine.playEffect(request('effects', 'left', LEFT), 1);
    at(0.5, () => engine.setFocused(false));
    const level = await render();
    return [0.45, 0.75, 1.0, 1.5].map((time) => level(0, time));
  },

  async masterMute() {
    const { engine, at, render } = offline(2);
    await engine.playEffect(request('effects', 'left', LEFT), 1);
    at(0.5, () => engine.applySettings({ ...FULL, muted: { ...FULL.muted, master: true } }));
    at(1, () => engine.applySettings(FULL));
    const level = await render();
    return [0.45, 0.53, 0.8, 1.5].map((time) => level(0, time));
  },

  async quietEffect() {
    const { engine, render } = offline(1);
    engine.setFocused(false);
    await engine.playEffect(request('effects', 'left', LEFT), 1);
    engine.setFocused(true);
    const level = await render();
    return [level(0, 0.8), seen.started];
  },

  async effectCap() {
    const { engine, at, render } = offline(1);
    await engine.playEffect(request('effects', 'left', LEFT, { priority: 100 }), 1);
    for (let i = 0; i < 15; i += 1) await engine.playEffect(request('effects', 'left', LEFT, { volume: 0 }), 2);
    at(0.5, () => engine.playEffect(request('effects', 'left', LEFT, { volume: 0 }), 2));
    const level = await render();
    return [level(0, 0.4), level(0, 0.6)];
  },

  async startLimit() {
    const { engine } = offline(1);
    return Array.from({ length: 31 }, () => engine.allowPlay()).filter(Boolean).length;
  },

  async tabSwitch() {
    const { engine, at, render } = offline(3);
    engine.setActiveTab(1);
    await engine.layer(1)!.playAmbience(request('ambience', 'left', LEFT, { fadein: 0 }));
    await engine.layer(2)!.playAmbience(request('ambience', 'right', RIGHT, { fadein: 0 }));
    at(1, () => engine.setActiveTab(2));
    // An effect of the tab in the background is heard.
    at(2.5, () => engine.playEffect(request('effects', 'left', LEFT, { loops: 1 }), 1));
    const level = await render();
    return [0.9, 1.5, 2.1, 2.6].map((time) => [level(0, time), level(1, time)]);
  },

  async closeTab() {
    const { engine, at, render } = offline(2);
    engine.setActiveTab(1);
    await engine.layer(1)!.playAmbience(request('ambience', 'left', LEFT, { fadein: 0 }));
    await engine.playEffect(request('effects', 'right', RIGHT), 1);
    at(1, () => engine.removeLayer(1));
    const level = await render();
    return { levels: [0.95, 1.15, 1.31].map((time) => [level(0, time), level(1, time)]), layer: engine.layer(1) };
  },

  async ambienceCap() {
    const { engine, render } = offline(3);
    engine.setActiveTab(1);
    const layer = engine.layer(1)!;
    for (let i = 0; i < 40; i += 1) await layer.playAmbience(request('ambience', 'left', LEFT, { key: `k${i}`, volume: 0.01, fadein: 0 }));
    await render();
    return { started: seen.started, ended: seen.ended };
  },

  async streamedAmbienceCap() {
    const { engine, until } = live();
    engine.setActiveTab(1);
    const long = await fixture('long.ogg');
    for (let i = 0; i < 10; i += 1) await engine.layer(1)!.playAmbience(request('ambience', 'long.ogg', long, { key: `k${i}`, fadein: 0 }));
    const streaming = () => [...seen.elements].filter((element) => element.hasAttribute('src')).length;
    const most = streaming();
    await until(() => streaming() <= 4);
    await sleep(300);
    return { most, left: streaming(), decodes: seen.decodes };
  },

  async tooLong(name: string) {
    const { engine } = offline(1);
    const bytes = await fixture(name);
    const messages: string[] = [];
    for (let i = 0; i < 2; i += 1) await engine.decode(name, bytes).catch((error: Error) => messages.push(error.message));
    return { messages, decodes: seen.decodes };
  },

  async decodesEachFormat() {
    const { engine } = offline(1);
    const names = ['tone.wav', 'tone.flac', 'tone.ogg', 'tone.opus', 'tone.mp3', 'tone-id3.mp3', 'tone.m4a', 'tone.aac'];
    const lengths: Record<string, number> = {};
    for (const name of names) {
      const bytes = await fixture(name);
      const [a, b] = await Promise.all([engine.decode(name, bytes), engine.decode(name, bytes)]);
      lengths[name] = a === b ? Math.round(a.duration * 10) / 10 : -1;
    }
    return { lengths, decodes: seen.decodes, cached: names.every((name) => engine.hasDecoded(name)) };
  },

  async focusLossLive(regainAfterMs: number | null) {
    const { engine, level, until, state } = live();
    engine.setActiveTab(1);
    engine.layer(1)!.playMusic(request('music', 'tone.wav', await fixture('tone.wav'), { fadein: 0 }));
    await until(() => level() > 0.05);
    const lost = performance.now();
    engine.setFocused(false);
    if (regainAfterMs !== null) {
      await sleep(regainAfterMs);
      engine.setFocused(true);
      await sleep(1000);
      return { state: state(), pauses: seen.pauses, level: level() };
    }
    await until(() => state() === 'suspended');
    const suspendedAfter = performance.now() - lost;
    const pauses = seen.pauses;
    engine.setFocused(true);
    await until(() => state() === 'running' && level() > 0.05);
    return { suspendedAfter, pauses, resumed: true };
  },
  async ambienceAgain() {
    const { engine, at, render } = offline(2);
    engine.setActiveTab(1);
    const layer = engine.layer(1)!;
    await layer.playAmbience(request('ambience', 'left', LEFT, { key: 'rain', fadein: 0 }));
    at(0.5, () => layer.playAmbience(request('ambience', 'left', LEFT, { key: 'rain', volume: 0.5 })));
    at(1, () => layer.playAmbience(request('ambience', 'left', LEFT, { key: 'rain', continue: false, fadein: 0, fadeout: 400 })));
    const level = await render();
    return { levels: [0.45, 0.9, 1.6].map((time) => level(0, time)), started: seen.started };
  },

  async playsOnce() {
    const { engine, render } = offline(6);
    engine.setActiveTab(1);
    const long = constantWave(0.5, 0, 4);
    await engine.layer(1)!.playAmbience(request('ambience', 'four', long, { loops: 1, fadein: 0, fadeout: 5000 }));
    await engine.playEffect(request('effects', 'right', RIGHT, { loops: 3 }), 1);
    const level = await render();
    return { fade: [1.9, 3, 3.98].map((time) => level(0, time)), loops: [2.5, 3.1].map((time) => level(1, time)) };
  },

  async stopByFilter() {
    const { engine, at, render } = offline(1);
    await engine.playEffect(request('effects', 'left', LEFT, { priority: 40, tag: 'combat' }), 1);
    await engine.playEffect(request('effects', 'right', RIGHT), 1);
    at(0.3, () => engine.stopEffects({ tag: 'COMBAT' }, 2));
    at(0.5, () => engine.stopEffects({ priority: 40 }));
    const level = await render();
    return [0.4, 0.6].map((time) => [level(0, time), level(1, time)]);
  },

  async streamLoops() {
    const { engine, until } = live();
    engine.setActiveTab(1);
    engine.layer(1)!.playMusic(request('music', 'tone.wav', await fixture('tone.wav'), { loops: 3, fadein: 0 }));
    await until(() => seen.elements.size > 0);
    const [element] = seen.elements;
    return until(() => !element.hasAttribute('src'), 10000);
  },

  /** The median milliseconds of decoding each file under fresh keys, and of refusing each too-long file. */
  async decodeTimes(names: string[], rounds: number) {
    const { engine } = offline(1);
    const median = (times: number[]) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
    const times: Record<string, number> = {};
    for (const name of names) {
      const bytes = await fixture(name);
      const each: number[] = [];
      for (let round = 0; round < rounds; round += 1) {
        const began = performance.now();
        await engine.decode(`${name} ${round}`, bytes).catch(() => {});
        each.push(performance.now() - began);
      }
      times[name] = median(each);
    }
    return times;
  },

  /** Decodes `count` distinct effects of 2 MiB decoded each; answers how many stayed cached. */
  async cacheFill(count: number) {
    const { engine } = offline(1);
    const frames = (2 * 1024 * 1024) / 8;
    for (let i = 0; i < count; i += 1) await engine.decode(`effect ${i}`, constantWave(0.001 * (i + 1), 0, frames / RATE));
    const kept = Array.from({ length: count }, (_, i) => engine.hasDecoded(`effect ${i}`));
    return { kept: kept.filter(Boolean).length, newestKept: kept[count - 1], oldestKept: kept[0] };
  },
};

type Scenes = typeof scenes;
(window as unknown as { qmSound: unknown }).qmSound = {
  run: <K extends keyof Scenes>(name: K, ...args: Parameters<Scenes[K]>) => {
    resetSeen();
    return (scenes[name] as (...a: unknown[]) => unknown)(...args);
  },
};
