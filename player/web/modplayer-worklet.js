// An AudioWorkletProcessor that owns one player and plays it in the page's
// audio thread, pulling its frames as floats 128 at a time:
//
//   await context.audioWorklet.addModule('modplayer-worklet.js');
//   const node = new AudioWorkletNode(context, 'modplayer', {
//     outputChannelCount: [2],
//     processorOptions: { wasm: wasmBytesOrModule, settings: { interpolation: 2 } },
//   });
//   node.port.onmessage = (event) => console.log(event.data);
//   node.port.postMessage({ type: 'load', bytes: moduleArrayBuffer });
//   node.port.postMessage({ type: 'play' });
//
// Controls (messages to the port): load {bytes}, play, pause, seekOrder
// {order, row}, seekTime {milliseconds}, mute {mask}, volume {index},
// status, stop (frees the player; the processor ends).
// Reports (messages from the port): ready, loaded {info, duration,
// repairs}, status {status, playing} (also about every 50 ms while it
// plays), ended, error {message, code}.
import { loadModPlayer } from './modplayer.mjs';

const QUANTUM = 128;
const STATUS_EVERY_SECONDS = 0.05;

class ModPlayerProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { wasm, settings = {} } = options.processorOptions;
    this.player = null;
    this.playing = false;
    this.stopped = false;
    this.frames = new Float32Array(2 * QUANTUM);
    this.framesSinceStatus = 0;
    this.port.onmessage = (event) => this.control(event.data);
    loadModPlayer(wasm).then(
      (library) => {
        this.player = library.create({ ...settings, sampleRate });
        this.port.postMessage({ type: 'ready' });
      },
      (error) => this.port.postMessage({ type: 'error', message: error.message }),
    );
  }

  control(message) {
    const player = this.player;
    if (player === null) return this.port.postMessage({ type: 'error', message: 'the player is not ready' });
    try {
      switch (message.type) {
        case 'load':
          this.playing = false;
          player.load(message.bytes);
          return this.port.postMessage({
            type: 'loaded', info: player.info(), duration: player.duration(), repairs: player.repairs(),
          });
        case 'play': this.playing = player.status() !== null; break;
        case 'pause': this.playing = false; break;
        case 'seekOrder': player.seekOrder(message.order, message.row ?? 0); break;
        case 'seekTime': player.seekTime(message.milliseconds); break;
        case 'mute': player.mute(message.mask); break;
        case 'volume': player.setVolume(message.index); break;
        case 'status': break;
        case 'stop': return this.stop();
        default: return this.port.postMessage({ type: 'error', message: `unknown control ${message.type}` });
      }
      this.reportStatus();
    } catch (error) {
      this.port.postMessage({ type: 'error', message: error.message, code: error.code });
    }
  }

  stop() {
    this.playing = false;
    this.stopped = true;
    this.player.destroy();
    this.player = null;
  }

  reportStatus() {
    this.framesSinceStatus = 0;
    this.port.postMessage({ type: 'status', status: this.player.status(), playing: this.playing });
  }

  // Fills the output with the song's next frames (silence while paused);
  // a mono output gets the mean of both sides.
  process(inputs, outputs) {
    if (this.stopped) return false;
    if (!this.playing) return true;
    const channels = outputs[0];
    const count = channels[0].length;
    if (this.frames.length < 2 * count) this.frames = new Float32Array(2 * count);
    const frames = this.frames.subarray(0, 2 * count);
    const got = this.player.read(frames);
    const [left, right] = channels;
    for (let i = 0; i < count; i++) {
      if (right === undefined) {
        left[i] = (frames[2 * i] + frames[2 * i + 1]) / 2;
      } else {
        left[i] = frames[2 * i];
        right[i] = frames[2 * i + 1];
      }
    }
    this.framesSinceStatus += count;
    if (got < count) {
      this.playing = false;
      this.reportStatus();
      this.port.postMessage({ type: 'ended' });
    } else if (this.framesSinceStatus >= STATUS_EVERY_SECONDS * sampleRate) {
      this.reportStatus();
    }
    return true;
  }
}

registerProcessor('modplayer', ModPlayerProcessor);
