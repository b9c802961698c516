// Runs inside the app's page: its own sound engine with an analyser in front of the output, to show
// that sound starts with no user gesture and which formats the platform decodes.
import { SoundEngine } from '../../../web/components/sound/sound-engine';
import { defaultAudioSettings } from '../../../web/core/sound/audio-settings';
import type { PlayRequest } from '../../../web/core/sound/sound-engine-api';

const bytesOf = (base64: string) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

function tapped() {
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
  engine.applySettings({ ...defaultAudioSettings(), master: 1, effects: 1, music: 1 });
  const level = () => {
    const data = new Float32Array(analyser!.fftSize);
    analyser!.getFloatTimeDomainData(data);
    return data.reduce((peak, value) => Math.max(peak, Math.abs(value)), 0);
  };
  return { engine, level, state: () => ctx?.state ?? 'none' };
}

/** The loudest level seen within `ms`. */
async function loudest(level: () => number, ms: number): Promise<number> {
  let peak = 0;
  for (const began = performance.now(); performance.now() - began < ms;) {
    peak = Math.max(peak, level());
    await new Promise((done) => setTimeout(done, 20));
  }
  return peak;
}

const request = (channel: 'effects' | 'music', bytes: Uint8Array): PlayRequest => ({
  channel,
  name: `tone.wav ${channel}`,
  cacheKey: `tone.wav ${channel}`,
  bytes,
  volume: 1,
  loops: -1,
  fadein: 0,
});

async function playWithoutGesture(wave: string) {
  const bytes = bytesOf(wave);
  const effect = tapped();
  await effect.engine.playEffect(request('effects', bytes), 1);
  const effectLevel = await loudest(effect.level, 1500);
  const music = tapped();
  music.engine.setActiveTab(1);
  music.engine.layer(1)!.playMusic(request('music', bytes));
  const musicLevel = await loudest(music.level, 2500);
  return { state: effect.state(), effectLevel, musicLevel };
}

/** Each file's decoded length in seconds, or the decoder's failure. */
async function decodeFormats(files: Record<string, string>) {
  const { engine } = tapped();
  const decoded: Record<string, number | string> = {};
  for (const [name, base64] of Object.entries(files)) {
    decoded[name] = await engine.decode(name, bytesOf(base64)).then(
      (samples) => Math.round(samples.duration * 10) / 10,
      (error: Error) => error.message,
    );
  }
  return decoded;
}

(globalThis as unknown as { __qmSoundEngine: unknown }).__qmSoundEngine = { playWithoutGesture, decodeFormats };
