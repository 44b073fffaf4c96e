// The game's sound in the browser: Web Audio decodes each file once and
// plays effects (by the game's ids) and one background tune. Browsers let a
// page make sound only after a touch, so the context starts suspended and the
// first touch or key starts it; a tune asked for before that starts then.
//
// Encoders put silence before (and after) the sound; the desktop's decoder
// trims it so that loops have no gap. Browsers that leave it in get it
// trimmed here, from the file's own record of it.
"use strict";

(function () {
  // ----- the encoders' padding, as the files record it

  // MP3: the LAME tag in the first frame's Xing/Info header holds the delay
  // and padding (12 bits each); the decoder adds 529 samples of its own.
  function mp3Padding(bytes) {
    let i = 0;
    if (bytes[0] === 0x49 && bytes[1] === 0x44 && bytes[2] === 0x33) {  // ID3v2 before the first frame
      i = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
    }
    while (i + 4 < bytes.length && !(bytes[i] === 0xff && (bytes[i + 1] & 0xe0) === 0xe0)) i++;
    const end = Math.min(bytes.length - 4, i + 200);
    for (let j = i + 4; j < end; j++) {
      const tag = String.fromCharCode(bytes[j], bytes[j + 1], bytes[j + 2], bytes[j + 3]);
      if (tag !== "Xing" && tag !== "Info") continue;
      const flags = bytes[j + 7];
      let k = j + 8;
      let frames = null;
      if (flags & 1) { frames = (bytes[k] << 24 | bytes[k + 1] << 16 | bytes[k + 2] << 8 | bytes[k + 3]) >>> 0; k += 4; }
      if (flags & 2) k += 4;
      if (flags & 4) k += 100;
      if (flags & 8) k += 4;
      // LAME tag: 9 bytes of encoder name, then 12 more bytes before delay/padding.
      const d = k + 21;
      if (d + 3 > bytes.length) return null;
      const delay = bytes[d] << 4 | bytes[d + 1] >> 4;
      const padding = (bytes[d + 1] & 0x0f) << 8 | bytes[d + 2];
      const version = bytes[i + 1] >> 3 & 3;  // 3: MPEG-1, 1152 samples a frame
      const perFrame = version === 3 ? 1152 : 576;
      return { lead: delay + 529, tail: Math.max(0, padding - 529), total: frames === null ? null : frames * perFrame };
    }
    return null;
  }

  // MP4 (AAC): the edit list's media time is the encoder's priming; the
  // sample table (stts) counts every sample the track decodes to, priming included.
  function m4aPadding(bytes) {
    const u32 = (o) => (bytes[o] << 24 | bytes[o + 1] << 16 | bytes[o + 2] << 8 | bytes[o + 3]) >>> 0;
    const find = (tag) => {
      for (let i = 4; i + 8 < bytes.length; i++) {
        if (bytes[i] === tag.charCodeAt(0) && bytes[i + 1] === tag.charCodeAt(1) &&
            bytes[i + 2] === tag.charCodeAt(2) && bytes[i + 3] === tag.charCodeAt(3)) return i;
      }
      return -1;
    };
    const elst = find("elst");
    if (elst < 0 || u32(elst + 8) < 1) return null;
    const wide = bytes[elst + 4] === 1;
    // 64-bit fields: the high half is zero for any sound the game has.
    const segment = wide ? u32(elst + 16) : u32(elst + 12);
    const lead = wide ? u32(elst + 24) : u32(elst + 16);
    const stts = find("stts");
    if (stts < 0) return { lead, tail: 0, total: null };
    let total = 0;
    const n = u32(stts + 8);
    for (let k = 0; k < n && stts + 12 + 8 * k + 8 <= bytes.length; k++) total += u32(stts + 12 + 8 * k) * u32(stts + 16 + 8 * k);
    // The segment is in the movie's time scale, the samples in the track's.
    const mvhd = find("mvhd"), mdhd = find("mdhd");
    let tail = 0;
    if (mvhd >= 0 && mdhd >= 0) {
      const movieRate = u32(bytes[mvhd + 4] === 1 ? mvhd + 24 : mvhd + 16);
      const trackRate = u32(bytes[mdhd + 4] === 1 ? mdhd + 24 : mdhd + 16);
      if (movieRate > 0) tail = Math.max(0, total - lead - Math.round(segment * trackRate / movieRate));
    }
    return { lead, tail, total };
  }

  // The browser's decoded sound, with the padding cut where the browser left
  // it in: its length shows which, being the file's whole sample count then.
  // Without that count nothing is cut, since a guess could cut real sound.
  function trimmed(ctx, buffer, padding, sourceRate) {
    if (!padding || padding.lead <= 0) return buffer;
    const toCtx = buffer.sampleRate / sourceRate;
    const length = buffer.length / toCtx;
    const untrimmed = padding.total !== null && Math.abs(length - padding.total) < 2;
    if (!untrimmed) return buffer;
    const lead = Math.round(padding.lead * toCtx), tail = Math.round(padding.tail * toCtx);
    const keep = buffer.length - lead - tail;
    if (keep <= 0) return buffer;
    const out = ctx.createBuffer(buffer.numberOfChannels, keep, buffer.sampleRate);
    for (let c = 0; c < buffer.numberOfChannels; c++) out.copyToChannel(buffer.getChannelData(c).subarray(lead, lead + keep), c);
    return out;
  }

  function mp3Rate(bytes) {
    let i = 0;
    if (bytes[0] === 0x49 && bytes[1] === 0x44 && bytes[2] === 0x33) {
      i = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
    }
    while (i + 4 < bytes.length && !(bytes[i] === 0xff && (bytes[i + 1] & 0xe0) === 0xe0)) i++;
    const version = bytes[i + 1] >> 3 & 3, index = bytes[i + 2] >> 2 & 3;
    const base = [44100, 48000, 32000][index] || 44100;
    return version === 3 ? base : version === 2 ? base / 2 : base / 4;
  }

  function m4aRate(bytes) {
    // The media header's time scale is the sample rate for sound tracks.
    for (let i = 4; i + 24 < bytes.length; i++) {
      if (bytes[i] === 0x6d && bytes[i + 1] === 0x64 && bytes[i + 2] === 0x68 && bytes[i + 3] === 0x64) {  // "mdhd"
        const o = bytes[i + 4] === 1 ? i + 24 : i + 16;
        return (bytes[o] << 24 | bytes[o + 1] << 16 | bytes[o + 2] << 8 | bytes[o + 3]) >>> 0;
      }
    }
    return 44100;
  }

  class Player {
    constructor() {
      this.module = null;
      this.ctx = null;
      this.sounds = new Map();    // path -> Promise<AudioBuffer|null>
      this.effects = new Map();   // id -> { source } or { cancelled }
      this.effectsVolume = 1;
      this.musicVolume = 1;
      this.music = null;          // { path, loop, source, startedAt, offset, paused }
      this.unlocked = false;
    }

    attach(module) {
      this.module = module;
      return this;
    }

    context() {
      if (!this.ctx) {
        const Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return null;
        this.ctx = new Ctx({ latencyHint: "interactive" });
        this.effectsGain = this.ctx.createGain();
        this.musicGain = this.ctx.createGain();
        this.effectsGain.gain.value = this.effectsVolume;
        this.musicGain.gain.value = this.musicVolume;
        this.effectsGain.connect(this.ctx.destination);
        this.musicGain.connect(this.ctx.destination);
      }
      return this.ctx;
    }

    // Called from every touch and key: the first one starts the sound.
    unlock() {
      if (this.unlocked) return;
      const ctx = this.context();
      if (!ctx) return;
      this.unlocked = true;
      ctx.resume().then(() => {
        if (this.music && !this.music.source && !this.music.paused) this.startMusic();
      });
    }

    suspend() { if (this.ctx) this.ctx.suspend(); }
    resume() { if (this.ctx && this.unlocked) this.ctx.resume(); }

    sound(path) {
      let p = this.sounds.get(path);
      if (p) return p;
      const ctx = this.context();
      if (!ctx) return Promise.resolve(null);
      let bytes;
      try {
        bytes = this.module.FS.readFile(path);
      } catch (err) {
        console.warn("audio: cannot read " + path);
        return Promise.resolve(null);
      }
      const mp4 = /\.(m4a|mp4|aac)$/i.test(path);
      const padding = mp4 ? m4aPadding(bytes) : /\.mp3$/i.test(path) ? mp3Padding(bytes) : null;
      const rate = mp4 ? m4aRate(bytes) : mp3Rate(bytes);
      const copy = bytes.slice().buffer;
      p = new Promise((resolve) => ctx.decodeAudioData(copy, resolve, () => resolve(null)))
        .then((buffer) => {
          if (!buffer) {
            console.warn("audio: the browser cannot decode " + path + "; it plays nothing");
            return null;
          }
          return trimmed(ctx, buffer, padding, rate);
        });
      this.sounds.set(path, p);
      return p;
    }

    playEffect(id, path, loop) {
      // Before the first touch a sound would come late or never: it is skipped.
      if (!this.unlocked) return;
      const entry = {};
      this.effects.set(id, entry);
      this.sound(path).then((buffer) => {
        if (!buffer || entry.cancelled || this.effects.get(id) !== entry) return;
        const src = this.ctx.createBufferSource();
        src.buffer = buffer;
        src.loop = loop;
        src.connect(this.effectsGain);
        src.onended = () => { if (this.effects.get(id) === entry) this.effects.delete(id); };
        src.start();
        entry.source = src;
      });
    }

    stopEffect(id) {
      const entry = this.effects.get(id);
      if (!entry) return;
      entry.cancelled = true;
      if (entry.source) entry.source.stop();
      this.effects.delete(id);
    }

    stopAllEffects() {
      for (const id of Array.from(this.effects.keys())) this.stopEffect(id);
    }

    setEffectsVolume(v) {
      this.effectsVolume = v;
      if (this.effectsGain) this.effectsGain.gain.value = v;
    }

    playMusic(path, loop) {
      this.stopMusic();
      this.music = { path, loop, source: null, offset: 0, paused: false };
      if (this.unlocked) this.startMusic();
    }

    startMusic() {
      const m = this.music;
      this.sound(m.path).then((buffer) => {
        if (!buffer || this.music !== m || m.source || m.paused) return;
        const src = this.ctx.createBufferSource();
        src.buffer = buffer;
        src.loop = m.loop;
        src.connect(this.musicGain);
        src.start(0, m.offset % buffer.duration);
        m.startedAt = this.ctx.currentTime - m.offset;
        m.source = src;
      });
    }

    stopMusic() {
      if (this.music && this.music.source) this.music.source.stop();
      this.music = null;
    }

    pauseMusic() {
      const m = this.music;
      if (!m || m.paused) return;
      m.paused = true;
      if (m.source) {
        m.offset = this.ctx.currentTime - m.startedAt;
        m.source.stop();
        m.source = null;
      }
    }

    resumeMusic() {
      const m = this.music;
      if (!m || !m.paused) return;
      m.paused = false;
      if (this.unlocked) this.startMusic();
    }

    setMusicVolume(v) {
      this.musicVolume = v;
      if (this.musicGain) this.musicGain.gain.value = v;
    }
  }

  window.qcAudio = new Player();
  // For the page's own checks of the trimming.
  window.qcAudio.padding = { mp3: mp3Padding, m4a: m4aPadding, trimmed };
})();
