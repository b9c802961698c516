// Runs inside the page before its audio starts: everything the page connects to the audio output
// goes through one analyser, whose peak the test reads.
const taps = new WeakMap<BaseAudioContext, AnalyserNode>();
let last: AnalyserNode | null = null;
const connect = AudioNode.prototype.connect as (this: AudioNode, destination: AudioNode, ...rest: number[]) => AudioNode;

function tapOf(context: BaseAudioContext): AnalyserNode {
  let tap = taps.get(context);
  if (!tap) {
    tap = context.createAnalyser();
    tap.fftSize = 2048;
    connect.call(tap, context.destination);
    taps.set(context, tap);
  }
  last = tap;
  return tap;
}

AudioNode.prototype.connect = function (this: AudioNode, destination: AudioNode | AudioParam, ...rest: number[]) {
  if (destination instanceof AudioDestinationNode) return connect.call(this, tapOf(this.context), ...rest);
  return (connect as (this: AudioNode, destination: AudioNode | AudioParam, ...rest: number[]) => AudioNode).call(
    this,
    destination,
    ...rest,
  );
} as typeof AudioNode.prototype.connect;

/** The peak of the last 2048 samples that reached the output; 0 before any audio. */
function peak(): number {
  if (!last) return 0;
  const data = new Float32Array(last.fftSize);
  last.getFloatTimeDomainData(data);
  return Math.round(data.reduce((top, value) => Math.max(top, Math.abs(value)), 0) * 1000) / 1000;
}

(globalThis as unknown as { __qmAudioTap: unknown }).__qmAudioTap = {
  peak,
  state: () => (last?.context as AudioContext | undefined)?.state ?? 'none',
};
