// Renders a module to a 16-bit stereo WAV file at 48000 Hz, byte for byte
// as `modplay --render OUT IN [--seconds SECONDS]` does:
//   node render.mjs IN.xm OUT.wav [SECONDS]
// Without SECONDS one pass through the song (its first hour when it never
// ends); with them that many seconds, looping as the module says.
import { closeSync, openSync, readFileSync, writeSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadModPlayer } from './modplayer.mjs';

const RATE = 48000;
const BLOCK_FRAMES = 1024;
const LONGEST_PASS_SECONDS = 3600;

function wavHeader(frames) {
  const dataBytes = frames * 4;
  const view = new DataView(new ArrayBuffer(44));
  const tag = (offset, text) => [...text].forEach((c, i) => view.setUint8(offset + i, c.charCodeAt(0)));
  tag(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  tag(8, 'WAVE');
  tag(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true); // PCM
  view.setUint16(22, 2, true);
  view.setUint32(24, RATE, true);
  view.setUint32(28, RATE * 4, true);
  view.setUint16(32, 4, true);
  view.setUint16(34, 16, true);
  tag(36, 'data');
  view.setUint32(40, dataBytes, true);
  return new Uint8Array(view.buffer);
}

// The frames to render: the length asked for, else one pass.
function plannedFrames(player, seconds, input) {
  if (seconds !== undefined) return Math.floor(seconds * RATE + 0.5);
  const pass = player.durationFrames();
  if (pass >= 0) return pass;
  console.error(`${input}: the song does not end; rendering its first hour (SECONDS sets a length)`);
  return LONGEST_PASS_SECONDS * RATE;
}

// Writes the frames as they come and the header, with their count, last.
function render(library, input, output, seconds) {
  const player = library.create({ sampleRate: RATE, repeatCount: seconds === undefined ? 0 : -1 });
  player.load(readFileSync(input));
  const file = openSync(output, 'w');
  writeSync(file, wavHeader(0));
  const block = new Int16Array(2 * BLOCK_FRAMES);
  let written = 0;
  for (let left = plannedFrames(player, seconds, input); left > 0; ) {
    const asked = Math.min(left, BLOCK_FRAMES);
    const got = player.read(block.subarray(0, 2 * asked));
    if (got === 0) break;
    writeSync(file, new Uint8Array(block.buffer, 0, 4 * got));
    written += got;
    left -= got;
    if (got < asked) break;
  }
  player.destroy();
  writeSync(file, wavHeader(written), 0, 44, 0);
  closeSync(file);
}

async function main([input, output, secondsText]) {
  if (!input || !output) {
    console.error('usage: node render.mjs IN.xm OUT.wav [SECONDS]');
    return 2;
  }
  const seconds = secondsText === undefined ? undefined : Number(secondsText);
  if (seconds !== undefined && !(seconds >= 0 && seconds <= 1e6)) {
    console.error('SECONDS is a number of seconds from 0 to 1000000');
    return 2;
  }
  const here = dirname(fileURLToPath(import.meta.url));
  const library = await loadModPlayer(readFileSync(join(here, 'modplayer.wasm')));
  try {
    render(library, input, output, seconds);
  } catch (error) {
    console.error(`${input}: ${error.message}`);
    return 1;
  }
  return 0;
}

process.exitCode = await main(process.argv.slice(2));
