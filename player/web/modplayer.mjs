// The player in WebAssembly, as an ES module: the C interface of
// modplayer.h as a class. The module needs nothing beyond WebAssembly (no
// fetch, URL or TextDecoder), so an AudioWorklet can use it: the caller
// hands in the bytes of modplayer.wasm.
//
//   const library = await loadModPlayer(wasmBytes);
//   const player = library.create({ sampleRate: 48000 });
//   player.load(moduleBytes);
//   const frames = new Float32Array(2 * 128);
//   while (player.read(frames) > 0) { ... }
//   player.destroy();

const MF_MEMORY = 1;
// ModSettings, ModStatus and ModInfo as laid out in the module's memory
// (player/web/memory.c checks these offsets when it is compiled).
const SETTINGS_BYTES = 20;
const STATUS_BYTES = 40;
const INFO_BYTES = 84;
const ANSWER_BYTES = Math.max(STATUS_BYTES, INFO_BYTES);
const SETTING_OFFSETS = {
  sampleRate: 0,
  interpolation: 4,
  stereoSeparation: 8,
  gainMillibel: 12,
  repeatCount: 16,
};

export const MOD_INTERP_NEAREST = 0;
export const MOD_INTERP_LINEAR = 1;
export const MOD_INTERP_CUBIC = 2;

// What the module asks of its host: a clock, and files, which a page does
// not have (loading a file by name fails cleanly). `memory` gives the
// module's memory once it exists.
function hostImports(memory) {
  const badFile = 8; // WASI's EBADF
  return {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      proc_exit(code) {
        throw new Error(`modplayer stopped (exit ${code})`);
      },
      clock_time_get(clock, precision, nanoseconds) {
        new DataView(memory().buffer).setBigUint64(nanoseconds, BigInt(Date.now()) * 1000000n, true);
        return 0;
      },
      fd_pread: () => badFile,
      fd_close: () => badFile,
    },
  };
}

// Compiles modplayer.wasm (an ArrayBuffer, a typed array or a compiled
// WebAssembly.Module) into a library whose players share its memory.
export async function loadModPlayer(wasm) {
  const module = wasm instanceof WebAssembly.Module ? wasm : await WebAssembly.compile(wasm);
  let instance = null;
  instance = await WebAssembly.instantiate(module, hostImports(() => instance.exports.memory));
  instance.exports._initialize();
  return new ModPlayerLibrary(instance.exports);
}

export class ModPlayerLibrary {
  constructor(exports) {
    this.c = exports;
  }

  get version() {
    return this.c.ModVersion();
  }

  // A new player; `settings` holds any of sampleRate, interpolation,
  // stereoSeparation, gainMillibel and repeatCount (ModSettings).
  create(settings = {}) {
    const record = this.c.ModWebAllocate(SETTINGS_BYTES);
    this.c.ModSettingsInit(record);
    const view = new DataView(this.c.memory.buffer);
    for (const [name, offset] of Object.entries(SETTING_OFFSETS)) {
      if (settings[name] !== undefined) view.setInt32(record + offset, settings[name], true);
    }
    const handle = this.c.ModPlayerCreate(record);
    this.c.ModWebFree(record);
    if (handle === 0) throw new Error('modplayer: settings out of range');
    return new ModPlayer(this, handle);
  }

  errorText(code) {
    return this.text(this.c.ModErrorText(code));
  }

  // A zero-terminated 8-bit text in the module's memory, byte for byte.
  text(address) {
    if (address === 0) return null;
    const bytes = new Uint8Array(this.c.memory.buffer);
    let end = address;
    while (bytes[end] !== 0) end++;
    return String.fromCharCode(...bytes.subarray(address, end));
  }
}

export class ModPlayer {
  constructor(library, handle) {
    this.library = library;
    this.c = library.c;
    this.handle = handle;
    this.frames = 0; // the frame buffer in the module's memory holds this many
    this.buffer = 0;
    // The record status() and info() are answered in, taken once: a worklet
    // asks for the status while it plays.
    this.answerRecord = this.c.ModWebAllocate(ANSWER_BYTES);
  }

  // A view of the answer record filled by `question` (ModPlayerGetStatus or
  // ModPlayerGetInfo), or null when the player has no song.
  answer(question) {
    if (question(this.handle, this.answerRecord) !== 0) return null;
    return new DataView(this.c.memory.buffer, this.answerRecord, ANSWER_BYTES);
  }

  // Loads a module from an ArrayBuffer or a typed array; throws an Error
  // with the reason (and its `code`) when it cannot be played.
  load(bytes) {
    const source = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const copy = this.c.ModWebAllocate(Math.max(1, source.length));
    new Uint8Array(this.c.memory.buffer).set(source, copy);
    const code = this.c.ModPlayerLoad(this.handle, copy, source.length, MF_MEMORY);
    this.c.ModWebFree(copy);
    if (code !== 0) {
      const error = new Error(`modplayer: ${this.library.errorText(code)}`);
      error.code = code;
      throw error;
    }
  }

  // Renders output.length / 2 interleaved stereo frames into an Int16Array
  // or a Float32Array; returns the frames of song written (fewer at its end,
  // 0 once it has ended; the rest is silence).
  read(output) {
    const frames = output.length >> 1;
    const float = output instanceof Float32Array;
    this.reserve(frames);
    const got = float
      ? this.c.ModPlayerReadFloat(this.handle, this.buffer, frames)
      : this.c.ModPlayerRead(this.handle, this.buffer, frames);
    const Samples = float ? Float32Array : Int16Array;
    output.set(new Samples(this.c.memory.buffer, this.buffer, 2 * frames));
    return got;
  }

  reserve(frames) {
    if (frames <= this.frames) return;
    this.c.ModWebFree(this.buffer);
    this.buffer = this.c.ModWebAllocate(8 * frames); // room for float frames
    if (this.buffer === 0) throw new Error('modplayer: out of memory');
    this.frames = frames;
  }

  // Milliseconds of one pass through the song; -1 when it never ends.
  duration() {
    return Number(this.c.ModPlayerDuration(this.handle));
  }

  durationFrames() {
    return Number(this.c.ModPlayerDurationFrames(this.handle));
  }

  seekOrder(order, row = 0) {
    return this.c.ModPlayerSeekOrder(this.handle, order, row);
  }

  seekTime(milliseconds) {
    return this.c.ModPlayerSeekTime(this.handle, BigInt(Math.round(milliseconds)));
  }

  // Where the song is (ModStatus), or null without a song.
  status() {
    const view = this.answer(this.c.ModPlayerGetStatus);
    if (view === null) return null;
    const word = (offset) => view.getUint32(offset, true);
    return {
      order: word(0),
      pattern: word(4),
      row: word(8),
      patternRows: word(12),
      speed: word(16),
      bpm: word(20),
      milliseconds: Number(view.getBigUint64(24, true)),
      levels: [view.getUint16(32, true), view.getUint16(34, true)],
      ended: view.getInt32(36, true) !== 0,
    };
  }

  // What the module declares about itself (ModInfo), or null without a song.
  info() {
    const view = this.answer(this.c.ModPlayerGetInfo);
    if (view === null) return null;
    const word = (offset) => view.getUint32(offset, true);
    return {
      title: this.library.text(this.answerRecord),
      tracker: this.library.text(this.answerRecord + 24),
      channels: word(48),
      patterns: word(52),
      instruments: word(56),
      samples: word(60),
      songLength: word(64),
      restartPosition: word(68),
      initialSpeed: word(72),
      initialBpm: word(76),
      linearFrequencies: word(80) !== 0,
    };
  }

  instrumentName(instrument) {
    return this.library.text(this.c.ModPlayerInstrumentName(this.handle, instrument));
  }

  sampleName(instrument, sample) {
    return this.library.text(this.c.ModPlayerSampleName(this.handle, instrument, sample));
  }

  // The repairs the load made, as texts.
  repairs() {
    const count = this.c.ModPlayerRepairCount(this.handle);
    const texts = [];
    for (let index = 0; index < count; index++) {
      const text = this.library.text(this.c.ModPlayerRepairText(this.handle, index));
      if (text !== null) texts.push(text);
    }
    return texts;
  }

  // Bit c of `mask` (a number or a BigInt) mutes channel c.
  mute(mask) {
    return this.c.ModPlayerSetMutedChannels(this.handle, BigInt(mask));
  }

  // 0 (silence) .. 25 (unity), in 2 dB steps above 1. (A player that is
  // read has no pause: its reader stops reading.)
  setVolume(index) {
    this.c.ModPlayerSetVolume(this.handle, index);
  }

  destroy() {
    this.c.ModPlayerDestroy(this.handle);
    this.c.ModWebFree(this.buffer);
    this.c.ModWebFree(this.answerRecord);
    this.handle = 0;
    this.buffer = 0;
    this.answerRecord = 0;
    this.frames = 0;
  }
}
