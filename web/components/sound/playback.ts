// Starting, fading and stopping one sound: decoded samples through a buffer source, or a file
// streamed through a media element.

/** The handle of one started source. */
export interface Playback {
  /** Settles once, when the source has finished or was stopped. */
  readonly ended: Promise<void>;
  /** The length in seconds, NaN when unknown. */
  readonly duration: Promise<number>;
  readonly stopped: boolean;
  /** Fades out over `ms` and stops; acts once. */
  stop(ms: number): void;
}

export interface StreamPlayback extends Playback {
  pause(): void;
  resume(): void;
}

/** How long after a fade-out's end its source is stopped. */
const STOP_MARGIN_MS = 50;

const ignore = () => {};

/** Cancels what is scheduled from now, pins the current value, then moves to `value` over `ms`. */
export function rampGain(gain: GainNode, value: number, ms: number): void {
  const now = gain.context.currentTime;
  const param = gain.gain;
  param.cancelScheduledValues(now);
  param.setValueAtTime(param.value, now);
  if (ms <= 0) param.setValueAtTime(value, now);
  else param.linearRampToValueAtTime(value, now + ms / 1000);
}

/** Loops for -1 and for n > 1 (stopping after n rounds); every other value plays once. */
export function playBuffer(gain: GainNode, samples: AudioBuffer, loops: number, fadeInMs: number): Playback {
  const ctx = gain.context;
  const source = ctx.createBufferSource();
  source.buffer = samples;
  source.connect(gain);
  source.loop = loops === -1 || loops > 1;
  const now = ctx.currentTime;
  source.start(now);
  if (loops > 1) source.stop(now + samples.duration * loops);
  if (fadeInMs > 0) {
    const level = gain.gain.value;
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(level, now + fadeInMs / 1000);
  }
  let stopped = false;
  const ended = new Promise<void>((settle) => {
    source.onended = () => {
      stopped = true;
      source.disconnect();
      settle();
    };
  });
  let stopping = false;
  return {
    ended,
    duration: Promise.resolve(samples.duration),
    get stopped() {
      return stopped;
    },
    stop(ms) {
      if (stopping) return;
      stopping = true;
      try {
        if (ms > 0) {
          rampGain(gain, 0, ms);
          source.stop(ctx.currentTime + (ms + STOP_MARGIN_MS) / 1000);
        } else source.stop();
      } catch {
        // Already stopped.
      }
    },
  };
}

/** Streams the file through a media element: long ambience and all music. Plays only when `audible()` says so now. */
export function playStream(bytes: Uint8Array, gain: GainNode, loops: number, startMs: number, audible: () => boolean): StreamPlayback {
  const address = URL.createObjectURL(new Blob([bytes as BlobPart]));
  const element = new Audio();
  element.preload = 'auto';
  element.loop = loops === -1;
  element.src = address;
  let replays = loops > 1 ? loops - 1 : 0;
  const source = (gain.context as AudioContext).createMediaElementSource(element);
  source.connect(gain);

  let finished = false;
  let settleEnded = ignore;
  let settleDuration: (seconds: number) => void = ignore;
  const ended = new Promise<void>((settle) => (settleEnded = settle));
  const duration = new Promise<number>((settle) => (settleDuration = settle));
  const finish = () => {
    if (finished) return;
    finished = true;
    element.pause();
    element.removeAttribute('src');
    element.load();
    source.disconnect();
    URL.revokeObjectURL(address);
    settleDuration(NaN);
    settleEnded();
  };
  element.addEventListener('loadedmetadata', () => settleDuration(element.duration), { once: true });
  element.addEventListener('error', finish);
  element.addEventListener('ended', () => {
    if (replays <= 0) return finish();
    replays -= 1;
    element.currentTime = 0;
    element.play().catch(ignore);
  });
  if (startMs) element.currentTime = startMs / 1000;
  if (audible()) element.play().catch(ignore);

  return {
    ended,
    duration,
    get stopped() {
      return finished;
    },
    stop(ms) {
      if (finished) return;
      rampGain(gain, 0, ms);
      setTimeout(finish, Math.max(ms, 0) + STOP_MARGIN_MS);
    },
    pause() {
      if (!finished) element.pause();
    },
    resume() {
      if (!finished && element.paused) element.play().catch(ignore);
    },
  };
}

/**
 * A sound that plays once fades out over at most half its length and ends silent at its natural end,
 * from its full volume once its fade-in is done.
 */
export function scheduleFadeOut(
  gain: GainNode,
  playback: Playback,
  fadeOutMs: number,
  volume: number,
  fadeInMs: number,
  startMs: number,
): void {
  const clock = gain.context;
  const begun = clock.currentTime;
  void playback.duration.then((seconds) => {
    const left = seconds - startMs / 1000;
    if (playback.stopped || !Number.isFinite(left) || left <= 0) return;
    const fade = Math.min(fadeOutMs / 1000, left / 2);
    const from = Math.max(clock.currentTime, begun + left - fade);
    if (from > begun + fadeInMs / 1000) gain.gain.setValueAtTime(volume, from);
    gain.gain.linearRampToValueAtTime(0, from + fade);
  });
}
