// Checks of the player's JavaScript interface (build/web/modplayer.mjs) on
// a module: what it reports against the module's own header, reading in
// both sample formats, seeking, muting, volume and failures. The renders
// themselves are compared with the native player by tools/test-web.
//   node tests/player/web/modplayer_test.mjs BUILD_DIR MODULE.xm
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { runChecks } from './checks.mjs';

const [buildDir, modulePath] = process.argv.slice(2);
const { loadModPlayer } = await import(pathToFileURL(resolve(buildDir, 'modplayer.mjs')));
const library = await loadModPlayer(readFileSync(join(buildDir, 'modplayer.wasm')));
const bytes = new Uint8Array(readFileSync(modulePath));
const RATE = 48000;

function loaded(settings = {}) {
  const player = library.create({ sampleRate: RATE, ...settings });
  player.load(bytes);
  return player;
}

function readFrames(player, frames, Samples = Int16Array) {
  const out = new Samples(2 * frames);
  player.read(out);
  return out;
}

const storedText = (offset) => {
  const field = bytes.subarray(offset, offset + 20);
  const end = field.indexOf(0);
  return String.fromCharCode(...field.subarray(0, end < 0 ? 20 : end));
};
const header = new DataView(bytes.buffer, bytes.byteOffset);
const word = (offset) => header.getUint16(offset, true);
const equal = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);

const checks = [
  ['info() gives the header of the module', () => {
    const info = loaded().info();
    return info.title === storedText(17) && info.tracker === storedText(38) && info.songLength === word(64) &&
      info.restartPosition === word(66) && info.channels === word(68) && info.instruments === word(72) &&
      info.linearFrequencies === ((word(74) & 1) === 1) && info.initialSpeed === word(76) &&
      info.initialBpm === word(78);
  }],
  ['a whole read holds durationFrames() frames, and duration() is their milliseconds', () => {
    const player = loaded();
    const block = new Int16Array(2 * 4096);
    let frames = 0;
    for (let got; (got = player.read(block)) > 0; ) frames += got;
    const ended = player.status().ended;
    return frames === player.durationFrames() && ended &&
      Math.abs(player.duration() - (frames * 1000) / RATE) <= 1;
  }],
  ['the float read is the 16-bit read before rounding', () => {
    const whole = readFrames(loaded(), 8192);
    const float = readFrames(loaded(), 8192, Float32Array);
    return whole.some((s) => s !== 0) &&
      whole.every((s, i) => Math.abs(Math.max(-32768, Math.min(32767, float[i] * 32768)) - s) <= 1);
  }],
  ['any block size gives the same sound', () => {
    const once = readFrames(loaded(), 6000);
    const player = loaded();
    const pieces = [1, 127, 128, 1000, 4744].map((frames) => readFrames(player, frames));
    return equal(once, pieces.flatMap((piece) => [...piece]));
  }],
  ['seekTime() goes on exactly as a render from the start', () => {
    const start = loaded();
    readFrames(start, (12345 * RATE) / 1000);
    const seeking = loaded();
    return seeking.seekTime(12345) === 0 && equal(readFrames(start, 4096), readFrames(seeking, 4096));
  }],
  ['seekOrder() moves the status there', () => {
    const player = loaded();
    const target = Math.min(2, word(64) - 1);
    player.seekOrder(target, 1);
    readFrames(player, 1);
    const status = player.status();
    return status.order === target && status.row === 1 && status.bpm > 0 && status.patternRows > 0;
  }],
  ['muting every channel silences them; unmuting brings them back', () => {
    const player = loaded();
    player.mute((1n << BigInt(word(68))) - 1n);
    const muted = readFrames(player, 48000);
    player.mute(0);
    return muted.every((s) => s === 0) && readFrames(player, 48000).some((s) => s !== 0);
  }],
  ['volume 0 silences the 16-bit sound; 25 is the sound as it was', () => {
    const player = loaded();
    const heard = readFrames(loaded(), 48000 + 4096).subarray(2 * 48000);
    player.setVolume(0);
    const silent = readFrames(player, 48000);
    player.setVolume(25);
    return silent.every((s) => s === 0) && equal(readFrames(player, 4096), heard);
  }],
  ['names of instruments, null beyond them', () => {
    const player = loaded();
    return typeof player.instrumentName(0) === 'string' && player.instrumentName(word(72)) === null &&
      typeof player.sampleName(0, 0) === 'string' && Array.isArray(player.repairs());
  }],
  ['players of one library share nothing', () => {
    const a = loaded();
    const b = loaded({ interpolation: 2 });
    const first = readFrames(a, 4096);
    readFrames(b, 4096);
    return equal(readFrames(loaded(), 4096), first);
  }],
  ['bytes that are no module fail with their reason, and the player holds no song', () => {
    const player = library.create();
    try {
      player.load(new Uint8Array(100));
    } catch (error) {
      return error.code > 0 && error.message.endsWith(library.errorText(error.code)) && player.status() === null &&
        player.info() === null && player.read(new Int16Array(64)) === 0;
    }
    return false;
  }],
  ['settings out of range are refused', () => {
    try {
      library.create({ sampleRate: 1000 });
    } catch {
      return true;
    }
    return false;
  }],
];

const failed = await runChecks('modplayer.mjs', checks);
process.exitCode = failed === 0 ? 0 : 1;
