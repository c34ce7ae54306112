// The player page (index.html): a module opened or dropped plays through
// the AudioWorklet processor (modplayer-worklet.js) in a real-time audio
// context, and its status reports fill the page as modplay's status line
// fills a terminal: title, position, time and duration, tempo, volume,
// muted channels and levels.

const METER_CELLS = 16;
const DECIBELS_PER_CELL = 3;
const FULL_SCALE = 32767;

const $ = (id) => document.getElementById(id);
const wasmBytes = fetch('modplayer.wasm').then((response) => response.arrayBuffer());

const song = {
  fileName: '',
  info: null,
  duration: -1, // milliseconds of one pass, -1 when it never ends
  status: null, // the last status report
  playing: false,
  loading: false, // a load was asked for and has not been answered
  ended: false,
  muted: 0n, // bit c mutes channel c
};
let audio = null; // { context, node } once a module was first opened

// The context and the processor, made on the first module: a page may
// start sound only after a gesture such as opening a file.
async function startAudio() {
  if (audio !== null) return audio;
  const context = new AudioContext();
  await context.audioWorklet.addModule('modplayer-worklet.js');
  const node = new AudioWorkletNode(context, 'modplayer', {
    outputChannelCount: [2],
    processorOptions: { wasm: await wasmBytes, settings: {} },
  });
  await new Promise((ready) => {
    node.port.onmessage = (event) => {
      if (event.data.type === 'ready') ready();
      else report(event.data);
    };
  });
  node.port.onmessage = (event) => report(event.data);
  node.connect(context.destination);
  audio = { context, node };
  send({ type: 'volume', index: Number($('volume').value) });
  return audio;
}

function send(message, transfer = []) {
  if (audio !== null) audio.node.port.postMessage(message, transfer);
}

async function open(file) {
  try {
    showMessage(`Loading ${file.name}…`);
    const bytes = await file.arrayBuffer();
    const { context } = await startAudio();
    await context.resume();
    song.fileName = file.name;
    song.loading = true;
    send({ type: 'load', bytes }, [bytes]);
  } catch (error) {
    showMessage(`Cannot play ${file.name}: ${error.message}`, true);
  }
}

function report(message) {
  switch (message.type) {
    case 'loaded': return loaded(message);
    case 'status': return showStatus(message);
    case 'ended':
      song.ended = true;
      return showPlaying(false);
    case 'error':
      if (!song.loading) return showMessage(message.message, true);
      unloaded();
      return showMessage(`Cannot play ${song.fileName}: ${message.message}`, true);
  }
}

// A load that fails leaves the player without a song.
function unloaded() {
  Object.assign(song, { info: null, duration: -1, status: null, loading: false, ended: false, muted: 0n });
  $('title').textContent = 'No module loaded';
  for (const id of ['order', 'pattern', 'row', 'time', 'tempo']) $(id).textContent = '-';
  showLevel($('level-left'), 0);
  showLevel($('level-right'), 0);
  showChannels(0);
  for (const id of ['play', 'previous', 'next']) $(id).disabled = true;
  showPlaying(false);
}

function loaded({ info, duration, repairs }) {
  Object.assign(song, { info, duration, status: null, loading: false, ended: false, muted: 0n });
  $('title').textContent = info.title.trim() || song.fileName;
  const repaired = repairs.length > 0 ? ` (repaired: ${repairs.join('; ')})` : '';
  showMessage(`${song.fileName}: ${info.channels} channels, ${info.tracker.trim()}${repaired}`);
  showChannels(info.channels);
  for (const id of ['play', 'previous', 'next']) $(id).disabled = false;
  send({ type: 'mute', mask: 0n });
  send({ type: 'play' });
}

function showChannels(count) {
  const box = $('channels');
  box.replaceChildren(box.querySelector('legend'));
  for (let channel = 0; channel < count; channel++) {
    const label = document.createElement('label');
    const check = document.createElement('input');
    check.type = 'checkbox';
    check.checked = true;
    check.addEventListener('change', () => {
      const bit = 1n << BigInt(channel);
      song.muted = check.checked ? song.muted & ~bit : song.muted | bit;
      send({ type: 'mute', mask: song.muted });
    });
    label.append(check, String(channel + 1).padStart(2, '0'));
    box.append(label);
  }
}

function showStatus({ status, playing }) {
  if (status === null || song.info === null) return;
  song.status = status;
  const { info } = song;
  $('order').textContent = `${pad(status.order, 3)}/${pad(info.songLength, 3)}`;
  $('pattern').textContent = pad(status.pattern, 3);
  $('row').textContent = `${pad(status.row, 2)}/${pad(status.patternRows, 2)}`;
  const total = song.duration < 0 ? 'endless' : clock(song.duration);
  $('time').textContent = `${clock(status.milliseconds)}/${total}`;
  $('tempo').textContent = `spd ${status.speed} bpm ${status.bpm}`;
  showLevel($('level-left'), playing ? status.levels[0] : 0);
  showLevel($('level-right'), playing ? status.levels[1] : 0);
  showPlaying(playing);
}

// A meter lights one of its 16 cells per 3 dB, as modplay's do.
function showLevel(bar, level) {
  const decibels = level > 0 ? 20 * Math.log10(level / FULL_SCALE) : -Infinity;
  const cells = Math.min(METER_CELLS, Math.max(0, Math.round(METER_CELLS + decibels / DECIBELS_PER_CELL)));
  bar.style.width = `${(100 * cells) / METER_CELLS}%`;
}

function showPlaying(playing) {
  song.playing = playing;
  $('play').textContent = playing ? 'Pause' : 'Play';
}

function showMessage(text, isError = false) {
  $('message').textContent = text;
  $('message').classList.toggle('error', isError);
}

const pad = (number, digits) => String(number).padStart(digits, '0');

function clock(milliseconds) {
  const seconds = Math.floor(milliseconds / 1000);
  return `${Math.floor(seconds / 60)}:${pad(seconds % 60, 2)}`;
}

// Another order position, kept inside the song.
function stepOrder(step) {
  if (song.status === null) return;
  const order = Math.min(Math.max(song.status.order + step, 0), song.info.songLength - 1);
  song.ended = false;
  send({ type: 'seekOrder', order, row: 0 });
}

$('play').addEventListener('click', () => {
  audio?.context.resume();
  if (song.playing) return send({ type: 'pause' });
  if (song.ended) send({ type: 'seekOrder', order: 0, row: 0 });
  song.ended = false;
  send({ type: 'play' });
});
$('previous').addEventListener('click', () => stepOrder(-1));
$('next').addEventListener('click', () => stepOrder(1));
$('volume').addEventListener('input', () => send({ type: 'volume', index: Number($('volume').value) }));
$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  if (file !== undefined) open(file);
});

// A file dropped anywhere on the page opens.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  $('drop-zone').classList.add('dragging');
});
document.addEventListener('dragleave', () => $('drop-zone').classList.remove('dragging'));
document.addEventListener('drop', (event) => {
  event.preventDefault();
  $('drop-zone').classList.remove('dragging');
  const file = event.dataTransfer.files[0];
  if (file !== undefined) open(file);
});
