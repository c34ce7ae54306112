// Checks of the player page (build/web/index.html) and of the AudioWorklet
// processor in headless Chromium, driven by puppeteer-core, the pages
// served from 127.0.0.1 (static_server.mjs):
// - the page opens a module through its file input, plays it in a real-time
//   audio context, and shows its title, a position and a time that
//   advance, levels, pause, the next order, volume and muting, a bad file
//   reported, a module dropped on it, with no console errors;
// - the processor's sound captured through an OfflineAudioContext (48000 Hz,
//   stereo) is the native `modplay --render` of the module, sample for
//   sample over its first ten seconds: each float frame rounded as the
//   player rounds its 16-bit samples (ModPlayerReadFloat: the samples before
//   their rounding and clipping, over 32768; sameSample says the one
//   tolerance), and the float frames modplayer.mjs reads, bit for bit.
//   node tests/player/web/browser_test.mjs BUILD_DIR MODULE.xm MODPLAY PUPPETEER_DIR
// PUPPETEER_DIR holds node_modules/puppeteer-core; CHROMIUM names the
// browser (/usr/bin/chromium by default).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { runChecks } from './checks.mjs';
import { serve } from './static_server.mjs';

const [buildDir, modulePath, modplay, puppeteerDir] = process.argv.slice(2);
const RATE = 48000;
const COMPARED_SECONDS = 10;
const WAIT_MS = 10000;

const puppeteer = createRequire(resolve(puppeteerDir, 'package.json'))('puppeteer-core');
const server = await serve({ '/': resolve(buildDir), '/files/': resolve(dirname(modulePath)) });
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

// Opens a page of the server and records what it says is wrong.
async function openPage(path) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('requestfailed', (request) => problems.push(`${request.url()} failed`));
  await page.goto(`${server.origin}${path}`);
  return { page, problems };
}

// --- The player page -------------------------------------------------------

const moduleUrl = `/files/${encodeURIComponent(basename(modulePath))}`;
const storedTitle = readFileSync(modulePath).subarray(17, 37).toString('latin1').replace(/\0.*$/s, '').trim();
const { page, problems } = await openPage('/index.html');
const text = (id) => page.$eval(`#${id}`, (element) => element.textContent);
const shown = async () => ({ order: await text('order'), row: await text('row'), time: await text('time') });
const waitFor = (test, ...args) => page.waitForFunction(test, { timeout: WAIT_MS, polling: 50 }, ...args);
const meterWidth = () => page.$eval('#level-left', (bar) => parseFloat(bar.style.width) || 0);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

const pageChecks = [
  ['a module opened through the file input shows its title', async () => {
    await (await page.$('#file')).uploadFile(modulePath);
    await waitFor(() => document.getElementById('time').textContent !== '-');
    return (await text('title')) === storedTitle && (await text('play')) === 'Pause';
  }],
  ['its position and time advance while it plays', async () => {
    const before = await shown();
    await waitFor((time) => document.getElementById('time').textContent !== time, before.time);
    const after = await shown();
    return after.row !== before.row && /^0:0[1-9]\/\d+:\d\d$/.test(after.time);
  }],
  ['its levels light while it plays', async () => {
    await waitFor(() => parseFloat(document.getElementById('level-left').style.width) > 0);
    return true;
  }],
  ['pause holds the position and play goes on from it', async () => {
    await page.click('#play');
    await waitFor(() => document.getElementById('play').textContent === 'Play');
    const paused = await shown();
    await sleep(300);
    const held = await shown();
    await page.click('#play');
    await waitFor((row) => document.getElementById('row').textContent !== row, held.row);
    return held.row === paused.row && held.time === paused.time && (await text('play')) === 'Pause';
  }],
  ['next order goes to the next order position', async () => {
    const before = parseInt(await text('order'), 10);
    await page.click('#next');
    await waitFor((order) => parseInt(document.getElementById('order').textContent, 10) === order + 1, before);
    return true;
  }],
  ['volume 0 darkens the levels and 25 lights them again', async () => {
    const setVolume = (index) => page.$eval('#volume', (slider, value) => {
      slider.value = value;
      slider.dispatchEvent(new Event('input'));
    }, index);
    await setVolume(0);
    await waitFor(() => parseFloat(document.getElementById('level-left').style.width) === 0);
    await setVolume(25);
    await waitFor(() => parseFloat(document.getElementById('level-left').style.width) > 0);
    return true;
  }],
  ['every channel muted leaves the levels dark', async () => {
    for (const box of await page.$$('#channels input')) await box.click();
    await waitFor(() => parseFloat(document.getElementById('level-left').style.width) === 0);
    await sleep(200);
    return (await meterWidth()) === 0;
  }],
  ['a file that is no module is reported on the page', async () => {
    const scratch = mkdtempSync(join(tmpdir(), 'modplayer-browser-'));
    const bad = join(scratch, 'bad.xm');
    writeFileSync(bad, 'not a module at all');
    try {
      await (await page.$('#file')).uploadFile(bad);
      await waitFor(() => document.getElementById('message').classList.contains('error'));
      return (await text('message')).startsWith('Cannot play bad.xm: ') &&
        (await text('title')) === 'No module loaded' && (await page.$eval('#play', (button) => button.disabled));
    } finally {
      rmSync(scratch, { recursive: true });
    }
  }],
  ['a module dropped on the page plays', async () => {
    await page.evaluate(async (url, name) => {
      const file = new File([await (await fetch(url)).arrayBuffer()], name);
      const transfer = new DataTransfer();
      transfer.items.add(file);
      const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true });
      document.getElementById('drop-zone').dispatchEvent(drop);
    }, moduleUrl, basename(modulePath));
    await waitFor(() => document.getElementById('play').textContent === 'Pause');
    const before = await shown();
    await waitFor((row) => document.getElementById('row').textContent !== row, before.row);
    return (await text('title')) === storedTitle;
  }],
];

// --- The processor against the native render -------------------------------

// Runs in the page: the processor's first `seconds` of the module in an
// OfflineAudioContext, interleaved float frames as base64.
async function renderInWorklet(moduleUrl, seconds, rate) {
  const fetchBytes = async (url) => (await fetch(url)).arrayBuffer();
  const [wasm, song] = await Promise.all([fetchBytes('/modplayer.wasm'), fetchBytes(moduleUrl)]);
  const context = new OfflineAudioContext(2, seconds * rate, rate);
  await context.audioWorklet.addModule('/modplayer-worklet.js');
  const node = new AudioWorkletNode(context, 'modplayer', { outputChannelCount: [2], processorOptions: { wasm } });
  const report = (type) => new Promise((resolve, reject) => {
    node.port.onmessage = (event) => {
      if (event.data.type === type) resolve(event.data);
      if (event.data.type === 'error') reject(new Error(event.data.message));
    };
  });
  await report('ready');
  const loaded = report('loaded');
  node.port.postMessage({ type: 'load', bytes: song });
  await loaded;
  const playing = report('status');
  node.port.postMessage({ type: 'play' });
  await playing;
  node.connect(context.destination);
  const sound = await context.startRendering();
  const [left, right] = [sound.getChannelData(0), sound.getChannelData(1)];
  const frames = new Float32Array(2 * sound.length);
  for (let i = 0; i < sound.length; i++) [frames[2 * i], frames[2 * i + 1]] = [left[i], right[i]];
  const bytes = new Uint8Array(frames.buffer);
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

// The samples of a 16-bit WAV file's data chunk.
function wavSamples(path) {
  const bytes = readFileSync(path);
  for (let offset = 12; offset + 8 <= bytes.length; ) {
    const size = bytes.readUInt32LE(offset + 4);
    if (bytes.toString('latin1', offset, offset + 4) === 'data') {
      const data = bytes.subarray(offset + 8, offset + 8 + size);
      return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
    }
    offset += 8 + size + (size & 1);
  }
  throw new Error(`${path}: no data chunk`);
}

function nativeRender() {
  const scratch = mkdtempSync(join(tmpdir(), 'modplayer-browser-'));
  try {
    const wav = join(scratch, 'native.wav');
    execFileSync(modplay, ['--render', wav, '--seconds', String(COMPARED_SECONDS), modulePath], { stdio: 'ignore' });
    return wavSamples(wav);
  } finally {
    rmSync(scratch, { recursive: true });
  }
}

// A float sample as the player makes its 16-bit one: the magnitude rounded
// with halves up, saturated at 32767, the sign put back.
function asSample(value) {
  const magnitude = Math.min(32767, Math.floor(Math.abs(value * 32768) + 0.5));
  return value < 0 ? -magnitude : magnitude;
}

// Whether a float sample is the native 16-bit one. The one tolerance: a
// float that lies exactly on a half may also stand for the sample below it.
// The mix is an integer in 1/16320 of a sample, and from magnitude 2048 up
// a float's step is coarser than that, so a mix just under a half
// (k + 0.5 - 1/16320) can become the float k + 0.5, which rounds up, where
// the 16-bit conversion of the mix itself rounds down to k. Off a half,
// a float can never cross one, so every other sample must be equal.
function sameSample(value, native) {
  const scaled = Math.abs(value * 32768);
  const below = value < 0 ? -Math.floor(scaled) : Math.floor(scaled);
  return native === asSample(value) || (scaled % 1 === 0.5 && native === below);
}

let workletFrames = null;
async function workletRender() {
  if (workletFrames !== null) return workletFrames;
  const { page: blank } = await openPage('/blank');
  const bytes = Buffer.from(await blank.evaluate(renderInWorklet, moduleUrl, COMPARED_SECONDS, RATE), 'base64');
  workletFrames = new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  return workletFrames;
}

// The same frames read in node from modplayer.mjs as floats.
async function directRender() {
  const { loadModPlayer } = await import(pathToFileURL(resolve(buildDir, 'modplayer.mjs')));
  const library = await loadModPlayer(readFileSync(join(buildDir, 'modplayer.wasm')));
  const player = library.create({ sampleRate: RATE });
  player.load(readFileSync(modulePath));
  const frames = new Float32Array(2 * COMPARED_SECONDS * RATE);
  player.read(frames);
  player.destroy();
  return frames;
}

const offlineChecks = [
  [`the worklet's first ${COMPARED_SECONDS} s in an OfflineAudioContext are modplay --render's`, async () => {
    const float = await workletRender();
    const native = nativeRender();
    const differing = native.findIndex((sample, i) => !sameSample(float[i], sample));
    if (differing >= 0) {
      const value = float[differing];
      console.log(`  sample ${differing}: ${asSample(value)} (${value}), native ${native[differing]}`);
    }
    return native.length === COMPARED_SECONDS * RATE * 2 && float.length === native.length && differing < 0 &&
      native.some((sample) => sample !== 0);
  }],
  ['they are the float frames modplayer.mjs reads, bit for bit', async () => {
    const float = await workletRender();
    const direct = await directRender();
    return float.length === direct.length && float.every((value, i) => Object.is(value, direct[i]));
  }],
];

const noErrors = ['the player page logs no errors', async () => {
  for (const problem of problems) console.log(`  ${problem}`);
  return problems.length === 0;
}];
const failed = await runChecks('browser', [...pageChecks, noErrors, ...offlineChecks]);

await browser.close();
await server.close();
process.exitCode = failed === 0 ? 0 : 1;
