// SPDX-License-Identifier: MIT
// The page around Brixfall: loads the program and its files with a bar that
// counts their bytes, keeps the player's folder in the browser's IndexedDB,
// fits the 640x480 picture to the page, draws the game's message boxes, and
// offers a fresh start once the program has ended.
'use strict';

(function () {
  const home = '/home/web_user';
  const replayFolder = home + '/.local/share/brixfall/replays';
  const watchFile = '/tmp/watch.replay';
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const loading = document.getElementById('loading');
  const status = document.getElementById('status');
  const bar = document.querySelector('#bar div');

  // ---- The picture: a whole multiple of 640x480 where one fits, else scaled
  // down smoothly; letterboxed either way.
  function layout() {
    const width = stage.clientWidth;
    const height = stage.clientHeight;
    let scale = Math.min(width / 640, height / 480);
    const sharp = scale >= 1;
    if (sharp)
      scale = Math.floor(scale);
    canvas.classList.toggle('sharp', sharp);
    canvas.style.setProperty('width', Math.floor(640 * scale) + 'px', 'important');
    canvas.style.setProperty('height', Math.floor(480 * scale) + 'px', 'important');
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // Nothing scrolls, zooms or selects while playing; a tap is a click
  // (SDL makes mouse presses of touches).
  for (const type of ['touchmove', 'gesturestart', 'wheel'])
    stage.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  // Full screen is the stage's (the canvas keeps its size); the browser
  // grants it only while handling a click or a key.
  function fullscreen(on) {
    if (on && !document.fullscreenElement && stage.requestFullscreen)
      stage.requestFullscreen().catch(() => {});
    else if (!on && document.fullscreenElement)
      document.exitFullscreen().catch(() => {});
  }
  document.getElementById('fullscreen').addEventListener('click', () => {
    fullscreen(true);
    canvas.focus();
  });

  // ---- The game's pictures: `count` rectangles [x, y, width, height] at
  // `areas` of the picture at `pixels` (width x height, the canvas' bytes)
  // are copied into the canvas, and nothing else.
  let shown = null;
  function present(pixels, width, height, areas, count) {
    const context = canvas.getContext('2d');
    if (!shown || shown.width !== width || shown.height !== height) {
      shown = { width, height, image: context.createImageData(width, height) };
    }
    const data = shown.image.data;
    const stride = width * 4;
    for (let k = 0; k < count; ++k) {
      const at = (areas >> 2) + k * 4;
      const [x, y, w, h] = [HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]];
      if (w === width) {
        data.set(HEAPU8.subarray(pixels + y * stride, pixels + (y + h) * stride), y * stride);
      } else {
        for (let row = y; row < y + h; ++row) {
          const from = row * stride + x * 4;
          data.set(HEAPU8.subarray(pixels + from, pixels + from + w * 4), from);
        }
      }
      context.putImageData(shown.image, 0, 0, x, y, w, h);
    }
  }

  // ---- Replays: the last game's as a download; a file opened is watched
  // by a fresh start of the game (as the desktop's --replay).
  function newestReplay() {
    let best = null;
    let names = [];
    try {
      names = FS().readdir(replayFolder);
    } catch (e) {
      return null;
    }
    for (const name of names) {
      if (!name.startsWith('game-') || !name.endsWith('.replay'))
        continue;
      const time = FS().stat(replayFolder + '/' + name).mtime.getTime();
      if (!best || time > best.time || (time === best.time && name > best.name))
        best = { name, time };
    }
    return best && best.name;
  }
  document.getElementById('download').addEventListener('click', () => {
    const name = newestReplay();
    if (!name) {
      showBox('Brixfall', 'No game has been recorded in this browser yet.', 0, 1, () => {});
      return;
    }
    const bytes = FS().readFile(replayFolder + '/' + name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });
  const picker = document.getElementById('replay-file');
  document.getElementById('watch').addEventListener('click', () => picker.click());
  picker.addEventListener('change', async () => {
    const file = picker.files[0];
    if (!file)
      return;
    // Kept for the one start that watches it.
    sessionStorage.setItem('brixfall-watch', await file.text());
    location.reload();
  });

  // ---- Message boxes, drawn over the canvas. The game's thread waits for
  // answer(button): 0 OK, 1 Yes, 2 No, -1 closed.
  const box = document.getElementById('box');
  let boxAnswer = null;
  function closeBox(button) {
    box.classList.remove('up');
    const answer = boxAnswer;
    boxAnswer = null;
    canvas.focus();
    if (answer)
      answer(button);
  }
  function showBox(caption, text, buttons, icon, answer) {
    if (boxAnswer)
      closeBox(-1);
    if (icon === errorIcon)
      lastProblem = text;
    boxAnswer = answer;
    box.querySelector('h1').textContent = caption;
    box.querySelector('p').textContent = text;
    const nav = box.querySelector('nav');
    nav.textContent = '';
    const choices = buttons === 1 ? [['Yes', 1], ['No', 2]] : [['OK', 0]];
    for (const [label, id] of choices) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => closeBox(id));
      nav.appendChild(button);
    }
    box.classList.add('up');
    nav.firstChild.focus();
  }
  box.addEventListener('keydown', (event) => {
    // Return takes the first button, Escape the last (OK, or No); the game
    // underneath sees neither.
    event.stopPropagation();
    if (event.key === 'Escape')
      closeBox(box.querySelector('nav').lastChild === box.querySelector('nav').firstChild ? 0 : 2);
  }, true);

  // ---- After the program: it ended, and only a fresh start of the page
  // goes on (a watch is not watched again). A failure keeps the program's
  // own words: its last error box, or else its last line on standard error.
  const errorIcon = 3;
  let watching = false;
  let lastProblem = '';
  let lastErrorLine = '';
  function ended(status) {
    const panel = document.getElementById('ended');
    let line = watching ? 'The replay has ended.' : 'The game has ended.';
    if (status !== 0)
      line = lastProblem || lastErrorLine || 'Brixfall stopped (exit status ' + status + ').';
    panel.querySelector('p').textContent = line;
    const again = panel.querySelector('button');
    again.textContent = status !== 0 ? 'Start again' : 'Play again';
    again.onclick = () => location.reload();
    panel.classList.add('up');
    if (!boxAnswer)
      again.focus();
  }
  document.getElementById('ended').addEventListener('keydown', (event) => event.stopPropagation(), true);

  // ---- The player's folder lives in IndexedDB: read before the game
  // starts, written back after every write the game makes durable.
  let syncing = false;
  let again = false;
  let persisted = 0;
  function persist() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS().syncfs(false, (error) => {
      syncing = false;
      if (error)
        console.warn('Brixfall: could not store the player\'s files: ' + error);
      else
        ++persisted;
      if (again) {
        again = false;
        persist();
      }
    });
  }

  // ---- Loading: the program and every file it reads, with their bytes counted.
  const files = new Map();
  async function fetchAll() {
    const everything = await (await fetch('files.json', { cache: 'no-cache' })).json();
    // The words and pictures of the browser's first language the game has
    // (pt-BR, then pt); the game reads the same choice from its LANG.
    const languages = new Set(everything.filter((file) => file.language).map((file) => file.language));
    let chosen = null;
    for (const tag of navigator.languages || [navigator.language]) {
      const code = String(tag).replace('-', '_');
      chosen = [code, code.split('_')[0]].find((candidate) => languages.has(candidate));
      if (chosen)
        break;
    }
    const mine = everything.filter((file) => !file.language || file.language === chosen);
    // The game reads what the pack replaces from the pack alone.
    const replaced = new Set(mine.map((file) => file.replaces).filter(Boolean));
    const manifest = mine.filter((file) => !replaced.has(file.name));
    const total = manifest.reduce((sum, file) => sum + file.size, 0);
    let received = 0;
    const show = () => {
      bar.style.width = (100 * Math.min(received / total, 1)).toFixed(1) + '%';
      status.textContent = 'Loading Brixfall… ' + (received / 1048576).toFixed(1) + ' of '
        + (total / 1048576).toFixed(1) + ' MB';
    };
    show();
    await Promise.all(manifest.map(async ({ name }) => {
      const response = await fetch(name);
      if (!response.ok)
        throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      const reader = response.body.getReader();
      const parts = [];
      let length = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done)
          break;
        parts.push(value);
        length += value.length;
        received += value.length;
        show();
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      files.set(name, bytes);
    }));
  }

  function FS() {
    return Module.FS;
  }

  function prepareFiles() {
    const fs = FS();
    // The data beside the program's stand-in folder; the fonts and the
    // catalogues where the program looks for them.
    fs.mkdir('/data');
    for (const [name, bytes] of files) {
      if (name === 'brixfall.wasm')
        continue;
      const target = name.includes('/') ? '/' + name : '/data/' + name;
      let folder = '';
      for (const part of target.split('/').slice(1, -1)) {
        folder += '/' + part;
        if (!fs.analyzePath(folder).exists)
          fs.mkdir(folder);
      }
      fs.writeFile(target, bytes);
    }
    files.clear();
    const watched = sessionStorage.getItem('brixfall-watch');
    if (watched !== null) {
      sessionStorage.removeItem('brixfall-watch');
      fs.writeFile(watchFile, watched);
      Module.arguments.push('--replay', watchFile);
      watching = true;
    }
    fs.mount(Module.IDBFS || fs.filesystems.IDBFS, {}, home);
    Module.addRunDependency('brixfall-home');
    fs.syncfs(true, (error) => {
      if (error)
        console.warn('Brixfall: the player\'s stored files could not be read: ' + error);
      loading.remove();
      canvas.focus();
      Module.removeRunDependency('brixfall-home');
    });
  }

  const Module = window.Module = {
    canvas,
    arguments: ['--data-dir', '/data'],
    preRun: [prepareFiles],
    print: (text) => console.log(text),
    printErr: (text) => {
      lastErrorLine = text;
      console.warn(text);
    },
    mainScriptUrlOrBlob: 'brixfall.js',
    brixShowBox: showBox,
    brixPresent: present,
    brixCloseBox: () => closeBox(-1),
    brixPersist: persist,
    brixEnded: ended,
    brixFullscreen: (on) => fullscreen(!!on),
    brixPersisted: () => persisted,
    brixAudioUnderruns: () => (Module._brix_audio_underruns ? Module._brix_audio_underruns() : 0),
    // The render loop's last ticks, oldest first: [tick, its time on the
    // game's clock, on a fine clock, the time its tick and render took] (ms),
    // for measuring the tick period and the loop's work.
    brixLoopTicks: () => {
      if (!Module._brix_loop_ticks)
        return [];
      const count = Module._brix_loop_ticks();
      const capacity = Module._brix_loop_tick_capacity();
      const base = Module._brix_loop_tick_entries() / 8;
      const ticks = [];
      for (let i = Math.max(0, count - capacity); i < count; ++i) {
        const at = base + (i % capacity) * 4;
        ticks.push([HEAPF64[at], HEAPF64[at + 1], HEAPF64[at + 2], HEAPF64[at + 3]]);
      }
      return ticks;
    },
  };

  if (!window.crossOriginIsolated) {
    // Without the two headers there is no shared memory for the game's threads.
    status.textContent = 'Brixfall needs its page served with the headers Cross-Origin-Opener-Policy: '
      + 'same-origin and Cross-Origin-Embedder-Policy: require-corp.';
    return;
  }
  fetchAll().then(() => {
    Module.wasmBinary = files.get('brixfall.wasm').buffer;
    files.delete('brixfall.wasm');
    const script = document.createElement('script');
    script.src = 'brixfall.js';
    document.body.appendChild(script);
  }, (error) => {
    status.textContent = 'Brixfall could not be loaded: ' + error.message;
  });
})();
