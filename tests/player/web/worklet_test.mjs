// Checks of the AudioWorklet processor (build/web/modplayer-worklet.js)
// in node, with the little of an AudioWorkletGlobalScope it uses stood in
// for: its sound equals a player read directly, and its controls and
// reports over the port do what they say.
//   node tests/player/web/worklet_test.mjs BUILD_DIR MODULE.xm
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { runChecks } from './checks.mjs';

const [buildDir, modulePath] = process.argv.slice(2);
const RATE = 48000;
const QUANTUM = 128;

// The processor's file is a module for a worklet; node takes it as one
// under the .mjs name, beside the module it imports.
const scratch = mkdtempSync(join(tmpdir(), 'modplayer-worklet-'));
copyFileSync(join(buildDir, 'modplayer.mjs'), join(scratch, 'modplayer.mjs'));
copyFileSync(join(buildDir, 'modplayer-worklet.js'), join(scratch, 'modplayer-worklet.mjs'));

const reports = [];
let Processor = null;
globalThis.sampleRate = RATE;
globalThis.AudioWorkletProcessor = class {
  constructor() {
    this.port = { onmessage: null, postMessage: (message) => reports.push(message) };
  }
};
globalThis.registerProcessor = (name, processor) => {
  if (name === 'modplayer') Processor = processor;
};
await import(pathToFileURL(join(scratch, 'modplayer-worklet.mjs')));
const { loadModPlayer } = await import(pathToFileURL(resolve(scratch, 'modplayer.mjs')));
rmSync(scratch, { recursive: true });

const wasm = readFileSync(join(buildDir, 'modplayer.wasm'));
const song = readFileSync(modulePath);
const processor = new Processor({ processorOptions: { wasm, settings: { interpolation: 2 } } });
const settle = () => new Promise((done) => setTimeout(done, 0));
const send = (message) => processor.port.onmessage({ data: message });
const last = (type) => reports.filter((report) => report.type === type).at(-1);

// Runs the processor for `quanta` render quanta; the frames it made,
// interleaved, and whether it asks to go on.
function run(quanta) {
  const sound = new Float32Array(2 * QUANTUM * quanta);
  let alive = true;
  for (let q = 0; q < quanta && alive; q++) {
    const output = [new Float32Array(QUANTUM), new Float32Array(QUANTUM)];
    alive = processor.process([], [output]);
    for (let i = 0; i < QUANTUM; i++) sound.set([output[0][i], output[1][i]], 2 * (q * QUANTUM + i));
  }
  return { sound, alive };
}

const library = await loadModPlayer(wasm);
const direct = library.create({ sampleRate: RATE, interpolation: 2 });
direct.load(song);
const directFrames = (frames) => {
  const out = new Float32Array(2 * frames);
  direct.read(out);
  return out;
};
const equal = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);

await settle();
const checks = [
  ['reports ready once its player is made', () => last('ready') !== undefined],
  ['silent until a module is loaded and played', () => run(4).sound.every((s) => s === 0)],
  ['load reports the module', () => {
    send({ type: 'load', bytes: song.buffer.slice(song.byteOffset, song.byteOffset + song.byteLength) });
    const loaded = last('loaded');
    return loaded !== undefined && loaded.info.title === direct.info().title && loaded.duration === direct.duration();
  }],
  ['plays exactly what the player reads', () => {
    send({ type: 'play' });
    return equal(run(375).sound, directFrames(375 * QUANTUM));
  }],
  ['pause gives silence and holds the song', () => {
    send({ type: 'pause' });
    const held = last('status').status.milliseconds;
    const { sound } = run(10);
    send({ type: 'status' });
    return sound.every((s) => s === 0) && last('status').status.milliseconds === held && !last('status').playing;
  }],
  ['reports its status while it plays', () => {
    const before = reports.length;
    send({ type: 'play' });
    return equal(run(40).sound, directFrames(40 * QUANTUM)) &&
      reports.slice(before).filter((report) => report.type === 'status').length >= 2;
  }],
  ['seeks by order and by time', () => {
    send({ type: 'seekOrder', order: 1, row: 2 });
    run(1);
    send({ type: 'status' });
    const byOrder = last('status').status;
    send({ type: 'seekTime', milliseconds: 5000 });
    direct.seekTime(5000);
    return byOrder.order === 1 && byOrder.row === 2 && equal(run(8).sound, directFrames(8 * QUANTUM));
  }],
  ['mutes and sets the volume as the player does', () => {
    const both = (message, steer) => {
      send(message);
      steer();
      return equal(run(8).sound, directFrames(8 * QUANTUM));
    };
    return both({ type: 'mute', mask: 0b101 }, () => direct.mute(0b101)) &&
      both({ type: 'mute', mask: 0 }, () => direct.mute(0)) &&
      both({ type: 'volume', index: 3 }, () => direct.setVolume(3)) &&
      both({ type: 'volume', index: 25 }, () => direct.setVolume(25));
  }],
  ['reports the end of the song and goes silent', () => {
    send({ type: 'seekTime', milliseconds: direct.duration() - 100 });
    const { sound } = run(100);
    return last('ended') !== undefined && sound.subarray(-2 * QUANTUM).every((s) => s === 0);
  }],
  ['a bad module and an unknown control are reported as errors', () => {
    send({ type: 'load', bytes: new ArrayBuffer(100) });
    const bad = last('error');
    send({ type: 'dance' });
    return bad !== undefined && bad.code > 0 && last('error').message.includes('dance');
  }],
  ['stop ends the processor', () => {
    send({ type: 'stop' });
    return run(1).alive === false;
  }],
];

const failed = await runChecks('modplayer-worklet.js', checks);
process.exitCode = failed === 0 ? 0 : 1;
