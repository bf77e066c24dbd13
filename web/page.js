// The page: reads the files and the settings, runs parabeff-report's core
// (parabeff.js) on every change, and shows the summary, the table and the
// page of graphs. No framework, nothing fetched: it works from file:// too.
'use strict';

const state = { e: null, h: null, nec: null };  // {name, text} of each file
let core = null;
let downloadUrls = [];
// The finished report on the screen: its files, name to text, and its
// parsed JSON; its pages and rows are shown one frequency at a time.
let shown = null;
// What the pattern files say of their phases ('nec', 'physical' or ''),
// and whether the user has ticked or cleared the box against it.
let signFromFiles = '';
let signChangedByUser = false;
// The report in progress: a number that a newer report or Stop changes, so
// that the older one's next step sees it has been given up.
let running = 0;
// The answers put on the page: a later one's time is not overwritten by an
// earlier one's.
let answers = 0;

/// The band's options, for NEC-2 output of several frequencies.
const BAND_ARGUMENTS = ['--band', '--band-csv=parabeff-band.csv', '--band-svg=parabeff-band.svg'];

/// The largest file the page reads; a larger one is for parabeff-report.
const LARGEST_FILE = 64 * 1024 * 1024;

const $ = (id) => document.getElementById(id);

/// Where a message about each input is shown.
const MESSAGE_PLACES = ['e', 'h', 'nec', 'dish', 'frequency', 'feed', 'given', 'shift', 'sign',
  'surface', 'elevation', 'sky', 'goal', 'offset', 'dual', 'options'];

/// The input that an option of parabeff-report's messages belongs to.
const OPTION_PLACES = [['--dish', 'dish'], ['--frequency', 'frequency'], ['--feed', 'feed'],
  ['--fd', 'given'], ['--half-angle', 'given'], ['--shift', 'shift'], ['--phase-sign', 'sign'],
  ['--surface-rms', 'surface'], ['--elevation', 'elevation'], ['--offset', 'offset'],
  ['--focal', 'offset'], ['--clearance', 'offset'], ['--rim-m', 'offset'],
  ['--feed-tilt', 'offset'], ['offset dish', 'offset'], ['--sky-k', 'sky'], ['--galaxy', 'sky'],
  ['--receiver-k', 'sky'], ['--solar-flux', 'sky'], ['--goal', 'goal'], ['--dual', 'dual'],
  ['--sub-diameter', 'dual'], ['--feed-angle', 'dual'], ['--magnification', 'dual'],
  ['sizes in metres need the frequency', 'frequency']];

function readFile(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

async function setFile(which, file) {
  if (file.size > LARGEST_FILE) {
    running += 1;
    state[which] = null;
    filesChanged();
    $('message-' + which).textContent = file.name + ' is ' + (file.size / 1048576).toFixed(0) +
      ' MB: the page reads files of up to ' + LARGEST_FILE / 1048576 +
      ' MB; parabeff-report reads it whole.';
    return;
  }
  // NEC-2 output goes to the worker as the file itself, which it reads:
  // here only its start, to tell what it is (all of it where the reports
  // run here).
  if (which === 'nec' && worker) {
    state.nec = { name: file.name, file: file, head: await file.slice(0, 65536).text() };
  } else {
    state[which] = { name: file.name, text: await readFile(file) };
  }
  if (which === 'nec') {
    state.e = state.h = null;
  } else {
    state.nec = null;
  }
  filesChanged();
}

/// After a file was chosen: the names, what the files say of their phase
/// sign, and a new answer (the old one belongs to other files).
function filesChanged() {
  inputsVersion += 1;
  for (const which of ['e', 'h', 'nec']) {
    // The native input shows what was last chosen through it: cleared when
    // the file in use is another one, so that it never names a file not used.
    if (!state[which]) $('file-' + which).value = '';
  }
  showWhatIsUsed();
  signChangedByUser = false;
  signFromFiles = '';
  if (!state.nec && core) {
    const said = [state.e, state.h].filter((f) => f).map((f) => core.phaseSignOf(f.text));
    const stated = said.filter((s) => s !== '');
    if (stated.length && stated.every((s) => s === stated[0])) signFromFiles = stated[0];
  }
  showSettingsFromFiles(null);
  clearAnswer();
  update();
}

/// The settings that the files give, shown as taken from them: the sign
/// from pattern files that state it or from NEC-2 output, and the
/// frequencies of NEC-2 output (`frequencies`, when known).
function showSettingsFromFiles(frequencies) {
  const box = $('nec-sign'), note = $('sign-note');
  box.disabled = !!state.nec;
  if (state.nec) {
    box.checked = true;
    note.textContent = '(from the NEC-2 output)';
  } else if (!signChangedByUser) {
    box.checked = signFromFiles === 'nec';
    note.textContent = signFromFiles ? '(as the pattern files say)' : '';
  } else {
    note.textContent = signFromFiles ? '(against what the pattern files say)' : '';
  }
  const frequency = $('frequency'), frequencyNote = $('frequency-note');
  const nec = !!state.nec && necIsOutput();
  frequency.disabled = nec;
  if (state.nec && !nec) {
    frequencyNote.textContent = 'MHz: the whole pattern\'s own, else this one (for metres)';
  } else if (state.nec) {
    frequencyNote.textContent = 'MHz: taken from the NEC-2 file' + frequencyRange(frequencies);
  } else {
    frequencyNote.textContent = 'MHz (for metres; a NEC-2 file gives its own)';
  }
}

/// The frequencies of a NEC-2 file as its range and count (not each one:
/// a file may hold a thousand).
function frequencyRange(frequencies) {
  if (!frequencies || !frequencies.length) return '';
  const low = Math.min(...frequencies), high = Math.max(...frequencies);
  if (frequencies.length === 1) return ', ' + low + ' MHz';
  return ', ' + low + ' to ' + high + ' MHz (' + frequencies.length + ' frequencies)';
}

/// Shows which inputs the answer uses: a file the page holds by its name
/// (the native input's own text hidden), the files of the other kind and
/// the settings the dish's kind does not take greyed out with the reason,
/// the offset dish's fields only for an offset dish.
function showWhatIsUsed() {
  const unused = (id, why) => {
    const element = $(id);
    element.classList.toggle('unused', !!why);
    element.dataset.unused = why || '';
    element.title = why || '';
  };
  for (const which of ['e', 'h', 'nec']) {
    const held = state[which];
    const other = which === 'nec' ? state.e || state.h : state.nec;
    unused('drop-' + which, !held && other
      ? (which === 'nec' ? 'not in use: the pattern files are' : 'not in use: the NEC-2 output is')
      : '');
    $('name-' + which).textContent = held ? held.name
      : other ? (which === 'nec' ? '(not in use: the pattern files are)'
                                 : '(not in use: the NEC-2 output is)')
      : '(no file)';
  }
  const offset = $('dish-kind').value === 'offset';
  const dual = ['cassegrain', 'gregorian'].includes($('dish-kind').value);
  $('offset-row').hidden = !offset;
  $('dual-row').hidden = !dual;
  const prime = offset ? 'for a prime-focus dish' : '';
  unused('given-row', offset ? 'not for an offset dish: its focal length and clearance give it' : '');
  unused('beam-row', prime);
  unused('elevation-row', prime);
  unused('goal-row', prime);
  const noNoise = $('elevation').value.trim() === '' && $('goal').value !== 'gt';
  unused('sky-row', prime || (noNoise ? 'for the noise: give an elevation or choose the dish for G/T' : ''));
  for (const id of ['given', 'given-value', 'beam', 'elevation', 'e-plane', 'goal', 'goal-elevation']) {
    $(id).disabled = offset;
  }
  for (const id of ['sky', 'sky-k', 'receiver-k', 'solar-flux']) $(id).disabled = offset || noNoise;
  $('sky-k').hidden = $('sky').value !== 'uniform';
  $('goal-elevation').disabled = offset || $('goal').value !== 'gt';
}

/// The command-line arguments of parabeff-report for the settings and the
/// files, as a list: each file name is one argument, whatever it holds.
function argumentsFor() {
  const args = [];
  const offset = $('dish-kind').value === 'offset';
  const rim = $('rim').value.trim();
  const metres = $('dish-unit').value === 'm';
  if (!(offset && rim !== '')) {
    args.push((metres ? '--dish-m=' : '--dish=') + $('dish').value.trim());
  }
  const dual = ['cassegrain', 'gregorian'].includes($('dish-kind').value);
  if (dual) {
    args.push('--dual=' + $('dish-kind').value,
              (metres ? '--sub-diameter-m=' : '--sub-diameter=') + $('sub').value.trim(),
              '--' + $('dual-given').value + '=' + $('dual-value').value.trim(),
              '--dual-svg=parabeff-dual.svg');
  }
  if (offset) {
    args.push('--offset');
    if (rim !== '') {
      args.push('--rim-m=' + rim);
    } else {
      args.push((metres ? '--focal-m=' : '--focal=') + $('focal').value.trim());
      args.push((metres ? '--clearance-m=' : '--clearance=') + ($('clearance').value.trim() || '0'));
    }
    const tilt = $('feed-tilt').value.trim();
    if (tilt !== '') args.push('--feed-tilt=' + tilt);
    if ($('circular').checked) args.push('--circular');
  }
  const frequency = $('frequency').value.trim();
  if (frequency !== '' && !(state.nec && necIsOutput())) {
    args.push('--frequency=' + frequency);
  }
  const feed = $('feed').value.trim() || '0';
  args.push(($('feed-unit').value === 'm' ? '--feed-m=' : '--feed=') + feed);
  const given = $('given').value;
  if (given !== 'none' && !offset) args.push('--' + given + '=' + $('given-value').value.trim());
  const shift = $('shift').value;
  args.push('--shift=' + (shift === 'number' ? $('shift-value').value.trim() : shift));
  args.push('--csv=parabeff.csv', '--json=parabeff.json', '--eps=parabeff.eps',
            '--svg=parabeff.svg');
  // The beam and the noise are the prime-focus dish's.
  if ($('beam').checked && !offset) {
    args.push('--beam-csv=parabeff-beam.csv', '--beam-svg=parabeff-beam.svg');
  }
  const surface = $('surface').value.trim();
  if (surface !== '') {
    args.push(($('surface-unit').value === 'mm' ? '--surface-rms-mm=' : '--surface-rms=') + surface);
  }
  const elevation = offset ? '' : $('elevation').value.trim();
  const forGt = !offset && $('goal').value === 'gt';
  if (elevation !== '') {
    for (const one of elevation.split(/[\s,]+/)) args.push('--elevation=' + one);
    args.push('--noise-csv=parabeff-noise.csv', '--noise-svg=parabeff-noise.svg');
    const flux = $('solar-flux').value.trim();
    if (flux !== '') args.push('--solar-flux=' + flux);
  }
  if (forGt) args.push('--goal=gt', '--goal-elevation=' + $('goal-elevation').value.trim());
  if (elevation !== '' || forGt) {
    args.push('--e-plane=' + $('e-plane').value);
    const sky = $('sky').value;
    args.push(sky === 'uniform' ? '--sky-k=' + $('sky-k').value.trim() : '--galaxy=' + sky);
    args.push('--receiver-k=' + $('receiver-k').value.trim());
  }
  if (state.nec && !necIsOutput()) {
    // A whole pattern: its figures and its aperture's page.
    args.push('--pattern=' + state.nec.name, '--aperture-svg=parabeff-aperture.svg');
  } else if (state.nec) {
    // Several frequencies: the one feed position and dish for the band too
    // (where the reports run here; the worker, which counts them, adds it).
    if (!worker && necCount() > 1 && !offset) args.push(...BAND_ARGUMENTS);
    args.push('--nec=' + state.nec.name);
  } else {
    // The sign goes as an option only where the box says other than the
    // files: otherwise the report takes it from them, as the program does.
    const nec = $('nec-sign').checked;
    if (nec !== (signFromFiles === 'nec')) args.push('--phase-sign=' + (nec ? 'nec' : 'physical'));
    // After '--', a file's name is only ever a name, even one like '-d1E'.
    args.push('--', state.e.name, state.h.name);
  }
  return args;
}

function clearMessages() {
  for (const which of MESSAGE_PLACES) $('message-' + which).textContent = '';
}

/// Takes away an answer that does not belong to the inputs as they are.
function clearAnswer(why) {
  $('summary').textContent = why || 'Choose or drop the two pattern files, or a NEC-2 output file.';
  $('result-json').textContent = '';
  $('table').textContent = '';
  $('pages').textContent = '';
  $('shown-row').hidden = true;
  $('shown').textContent = '';
  shown = null;
  showDownloads({}, []);
  $('downloads').textContent = '';
  const timing = $('timing');
  timing.textContent = '';
  delete timing.dataset.millis;
}

/// Puts a message beside the input it names: a file by its name, a setting
/// by its option; anything else under the settings.
function showError(result) {
  const error = result.error;
  let place = 'options';
  for (const which of ['e', 'h', 'nec']) {
    const file = state[which];
    if (file && error.startsWith(file.name)) place = which;
  }
  if (place === 'options' && result.usage) {
    // The option the message names first, the longest name where two
    // start there (--feed-angle, not --feed).
    let first = Infinity, longest = 0;
    for (const [option, where] of OPTION_PLACES) {
      const at = error.indexOf(option);
      if (at < 0) continue;
      if (at < first || (at === first && option.length > longest)) {
        place = where;
        first = at;
        longest = option.length;
      }
    }
  }
  $('message-' + place).textContent = error;
  clearAnswer('No answer: see the message beside the input that is wrong.');
}

function cell(row, text, header) {
  const c = document.createElement(header ? 'th' : 'td');
  c.textContent = text;
  row.appendChild(c);
}

function fixed(value, digits) {
  return value === null || value === undefined ? '' : value.toFixed(digits);
}

/// The table's rows of the feed `index` of `report` only: a band of many
/// frequencies is shown one at a time, so that the page stays quick.
function showTable(report, index) {
  const table = $('table');
  table.textContent = '';
  const head = table.insertRow();
  const columns = ['MHz', 'Half-angle', 'f/D', 'Edge dB', 'TOTAL %', 'Illum %', 'Spillover %',
    'Blockage %', 'Phase %', 'BOR1 spillover %', 'Polarization %', 'Illumination %',
    'Phase %', 'Aperture %', 'Gain dBi', 'BOR1 gain dBi'];
  for (const c of columns) cell(head, c, true);
  const feed = report.feeds[index];
  if (!feed) return;
  for (const r of feed.rows) {
    const row = table.insertRow();
    cell(row, feed.frequency_mhz === null ? '' : String(feed.frequency_mhz));
    cell(row, fixed(r.half_angle_deg, 0));
    cell(row, fixed(r.f_over_d, 3));
    cell(row, fixed(r.edge_db, 2));
    const c = r.classic, b = r.bor1;
    for (const v of [c.total_percent, c.illumination_percent, c.spillover_percent,
      c.blockage_percent, c.with_phase_percent, b.spillover_percent, b.polarization_percent,
      b.illumination_percent, b.phase_percent, b.aperture_percent]) {
      cell(row, fixed(v, 2));
    }
    cell(row, fixed(c.gain_dbi, 2));
    cell(row, fixed(b.gain_dbi, 2));
  }
}

/// A link for each file; its bytes are handed to the browser only when it
/// is clicked, so that a report of many files keeps no copies of them.
function showDownloads(files, names, later) {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  const links = $('downloads');
  links.textContent = 'Download: ';
  const types = { csv: 'text/csv', json: 'application/json', eps: 'application/postscript',
    svg: 'image/svg+xml' };
  const fragment = document.createDocumentFragment();
  for (const name of names || Object.keys(files)) {
    const a = document.createElement('a');
    a.href = '#';
    a.download = name;
    a.textContent = name;
    const made = (text) => {
      const extension = name.slice(name.lastIndexOf('.') + 1);
      const url = URL.createObjectURL(new Blob([text], { type: types[extension] }));
      downloadUrls.push(url);
      a.href = url;
    };
    // Made as the link is about to be used: clicked, pressed, focused, or
    // opened in the browser's menu ("Save link as"); a file the worker
    // keeps (a large one) is asked of it, and the link followed when it comes.
    const prepare = (event) => {
      if (a.href.startsWith('blob:')) return;
      if (typeof files[name] === 'string') {
        made(files[name]);
        return;
      }
      if (event.type === 'click') event.preventDefault();
      if (!later || fileWaits[name]) return;
      fileWaits[name] = (text) => {
        made(text);
        if (event.type === 'click') a.click();
      };
      later(name);
      showBusy();
    };
    for (const event of ['click', 'pointerdown', 'focus', 'contextmenu']) {
      a.addEventListener(event, prepare);
    }
    fragment.appendChild(a);
  }
  links.appendChild(fragment);
}

/// The pages of the feed `index` (named after their frequency, NAME_<f>MHz.svg,
/// when there are several, in the feeds' order) and the band's page: one
/// frequency's pages at a time.
function showPages(files, report, index) {
  const pages = $('pages');
  pages.textContent = '';
  const several = report.feeds.length > 1;
  const frequencies = [];
  for (const name of Object.keys(files)) {
    if (!name.endsWith('.svg')) continue;
    const tag = several ? /_([^_]*MHz)\.svg$/.exec(name) : null;
    if (tag) {
      if (!frequencies.includes(tag[1])) frequencies.push(tag[1]);
      if (frequencies.indexOf(tag[1]) !== index) continue;
    }
    const svg = new DOMParser().parseFromString(files[name], 'image/svg+xml').documentElement;
    pages.appendChild(pageBox(svg));
  }
}

/// Shows the chosen frequency's pages and rows of the report on the screen:
/// of a run of several frequencies in the worker, its own pages, asked of
/// the worker the first time (with the band's page beside them).
function showChosen() {
  if (!shown) return;
  const index = Math.max(0, $('shown').selectedIndex);
  if (!shown.several) {
    showTable(shown.report, index);
    showPages(shown.files, shown.report, index);
    return;
  }
  const pages = $('pages');
  const one = shown.pages[index];
  if (!one) {
    pages.textContent = '';
    pages.dataset.index = '';
    $('table').textContent = '';
    if (!shown.asked[index] && pending) {
      shown.asked[index] = true;
      worker.postMessage({ type: 'pages', run: pending.run, index: index, pagesArgs: pending.pagesArgs });
      showBusy();
    }
    return;
  }
  if (pages.dataset.index === String(index) && pages.dataset.band === String(Object.keys(shown.files).length)) {
    if (!shown.first) showAllDownloads(index);
    return;  // on the screen already
  }
  showTable(JSON.parse(one.files['parabeff.json']), 0);
  pages.textContent = '';
  for (const name of Object.keys(one.files)) {
    if (name.endsWith('.svg')) pages.appendChild(laterPageBox(one.files[name]));
  }
  // The band's pages, made once and kept.
  if (!shown.bandBoxes) {
    shown.bandBoxes = Object.keys(shown.files).filter((name) => name.endsWith('.svg'))
      .map((name) => laterPageBox(shown.files[name]));
  }
  for (const box of shown.bandBoxes) pages.appendChild(box);
  pages.dataset.index = String(index);
  pages.dataset.band = String(Object.keys(shown.files).length);
  if (!shown.first) showAllDownloads(index);
}

/// The downloads of a run of several frequencies in the worker: its files,
/// and the pages of the frequency shown (named after it, as the program
/// names them).
function showAllDownloads(index) {
  const files = Object.assign({}, shown.files);
  const names = shown.names.slice();
  const one = shown.pages[index];
  if (one) {
    const tag = '_' + String(shown.frequencies[index]) + 'MHz';
    for (const name of Object.keys(one.files)) {
      if (!/\.(svg|eps)$/.test(name)) continue;
      const tagged = name.replace(/(\.[a-z]+)$/, tag + '$1');
      files[tagged] = one.files[name];
      names.push(tagged);
    }
  }
  showDownloads(files, names, (name) => worker.postMessage({ type: 'file', run: pending.run, name: name }));
}

/// The chooser of the frequency shown, for a report of several.
/// The chooser of the frequency shown (MHz each), for a report of several.
function showChooser(frequencies) {
  const chooser = $('shown');
  chooser.textContent = '';
  const several = frequencies.length > 1;
  $('shown-row').hidden = !several;
  if (!several) return;
  const fragment = document.createDocumentFragment();
  for (const mhz of frequencies) {
    const option = document.createElement('option');
    option.textContent = String(mhz) + ' MHz';
    fragment.appendChild(option);
  }
  chooser.appendChild(fragment);
  chooser.selectedIndex = 0;
  $('shown-count').textContent = 'of ' + frequencies.length;
}

/// Says which file is still missing, beside it.
function showMissing() {
  clearMessages();
  if (state.nec || (state.e && state.h)) return false;
  if (state.e) {
    $('message-h').textContent = 'Choose the H-plane pattern file as well.';
  } else if (state.h) {
    $('message-e').textContent = 'Choose the E-plane pattern file as well.';
  } else {
    return true;
  }
  clearAnswer('No answer yet: one pattern file is missing.');
  return true;
}

/// The frequencies of a NEC-2 output text, as its FREQUENCY blocks count
/// them (for the progress shown).
/// True when the one-file input holds NEC-2 output (else it is a whole
/// pattern's cuts or table).
function isNecText(text) {
  return /RADIATION PATTERNS|NUMERICAL ELECTROMAGNETICS CODE/.test(text);
}

/// True when the one-file input holds NEC-2 output (not a whole pattern).
function necIsOutput() {
  return isNecText(state.nec.head !== undefined ? state.nec.head : state.nec.text);
}

/// The frequencies of the NEC-2 file in use, counted once (by the worker,
/// which reads the file, when it does: undefined until it says).
function necCount() {
  if (state.nec.count === undefined && state.nec.text !== undefined) {
    state.nec.count = frequencyCount(state.nec.text);
  }
  return state.nec.count;
}

function frequencyCount(text) {
  const pattern = /FREQUENCY\s*[:=]/g;
  let count = 0;
  while (pattern.exec(text) !== null) ++count;
  return count;
}

/// A page of graphs in a box of its own, which the browser lays out and
/// draws only as it comes into view.
function pageBox(svg) {
  const box = document.createElement('div');
  box.className = 'page';
  box.appendChild(document.importNode(svg, true));
  return box;
}

/// A page of graphs (its SVG text) drawn only when it comes near the view:
/// until then its box holds its title, so that a band of hundreds of
/// frequencies does not parse and draw its large pages before they are
/// looked at.
const pageWatch = typeof IntersectionObserver === 'function'
  ? new IntersectionObserver((seen) => {
    for (const entry of seen) {
      if (!entry.isIntersecting) continue;
      pageWatch.unobserve(entry.target);
      drawPage(entry.target);
    }
  }, { rootMargin: '400px' })
  : null;

function drawPage(box) {
  if (box.drawn) return;
  box.drawn = true;
  const svg = new DOMParser().parseFromString(box.svgText, 'image/svg+xml').documentElement;
  box.replaceChildren(document.importNode(svg, true));
}

function laterPageBox(text) {
  const box = document.createElement('div');
  box.className = 'page later';
  const title = /<title>([^<]*)<\/title>/.exec(text);
  const caption = document.createElement('p');
  caption.className = 'caption';
  caption.textContent = title
    ? new DOMParser().parseFromString('<t>' + title[1] + '</t>', 'text/xml').documentElement.textContent : '';
  box.appendChild(caption);
  box.svgText = text;
  if (pageWatch) pageWatch.observe(box); else drawPage(box);
  return box;
}

/// Puts `text` into the summary: a long one (a band of hundreds of
/// frequencies) in parts of 200 lines that the browser lays out only as
/// they come into view, so that the page does not stop to lay out
/// thousands of lines at once.
function showSummary(text) {
  const summary = $('summary');
  const lines = text.split('\n');
  if (lines.length <= 400) {
    summary.textContent = text;
    return;
  }
  summary.textContent = '';
  const fragment = document.createDocumentFragment();
  for (let i = 0; i < lines.length; i += 200) {
    const part = document.createElement('div');
    part.className = 'part';
    part.textContent = lines.slice(i, i + 200).join('\n') + (i + 200 < lines.length ? '\n' : '');
    fragment.appendChild(part);
  }
  summary.appendChild(fragment);
}

/// Shows a report that the module has finished, the run started at
/// `start` (performance.now()): its time is the time until the answer is
/// on the screen, taken once the browser has drawn the frame that shows it
/// (before that, the time until the answer was put into the page).
function showResult(result, start) {
  if (!result.ok) {
    showError(result);
    return;
  }
  showSettingsFromFiles(result.frequencies_mhz);
  const timing = $('timing');
  const shownBy = (words) => {
    const millis = performance.now() - start;
    timing.textContent = '(' + words + ' ' + millis.toFixed(1) + ' ms)';
    timing.dataset.millis = millis.toFixed(3);
  };
  const answer = ++answers;
  requestAnimationFrame(() => setTimeout(() => {
    if (answer === answers) shownBy('on the screen in');
  }, 0));
  showSummary(result.summary +
    (result.warnings.length ? '\nWarnings:\n' + result.warnings.join('\n') : ''));
  // The JSON on the page (for whoever reads it) when it is small; a large
  // one stays in the worker, to be downloaded.
  const json = result.files['parabeff.json'];
  $('result-json').textContent = json || '';
  if (result.several) {
    shown = { several: true, names: result.file_names, files: result.files,
      frequencies: result.frequencies_mhz, pages: result.firstPages || {}, asked: {} };
    showChooser(result.frequencies_mhz);
    showChosen();
    showAllDownloads(0);
  } else {
    shown = { files: result.files, report: JSON.parse(json) };
    showChooser(shown.report.feeds.map((feed) => feed.frequency_mhz));
    showChosen();
    showDownloads(result.files);
  }
  shownBy('put on the page in');
}

/// A module that stopped (its memory used up) is made anew for the next run.
function moduleStopped(error) {
  $('message-options').textContent = 'The report stopped (' + error +
    '): the file may be too big for the page.';
  clearAnswer('No answer: see the message under the settings.');
  $('progress').hidden = true;
  core = null;
  createParabeff().then((fresh) => { core = fresh; });
}

/// Runs the report and shows it, a few frequencies at a time so that the
/// page stays awake, with its progress and a way to stop it; an input that
/// cannot be used shows its message beside it, and the answer of other
/// inputs is taken away.
function updateHere() {
  if (state.nec && state.nec.text === undefined && state.nec.file) {
    // Given to a worker that could not start: read here after all.
    readFile(state.nec.file).then((text) => {
      state.nec.text = text;
      update();
    });
    return;
  }
  const run = ++running;
  const start = performance.now();
  const total = state.nec ? Math.max(1, necCount()) : 1;
  let started;
  try {
    started = JSON.parse(core.startReport(JSON.stringify(argumentsFor()),
                                          state.nec ? state.nec.text : state.e.text,
                                          state.nec ? '' : state.h.text, -1));
  } catch (error) {
    moduleStopped(error);
    return;
  }
  if (!started.ok) {
    showError(started);
    return;
  }
  const progress = $('progress');
  progress.dataset.steps = '0';
  const step = () => {
    if (run !== running || !core) return;  // given up for a newer one, or stopped
    progress.dataset.steps = String(Number(progress.dataset.steps || 0) + 1);
    let result;
    try {
      const done = JSON.parse(core.stepReport(40, 10));
      if (!done.done) {
        if (progress.hidden) clearAnswer('Computing...');
        progress.hidden = false;
        $('progress-text').textContent =
          'Computing: frequency ' + done.feeds + ' of ' + Math.max(total, done.feeds) + ' ';
        setTimeout(step, 0);
        return;
      }
      result = withFiles(JSON.parse(core.finishReport()));
    } catch (error) {
      moduleStopped(error);
      return;
    }
    progress.hidden = true;
    showResult(result, start);
  };
  step();
}


/// The report's worker: the module made again in a thread of its own from
/// the page's own script (a Blob of its code, so that nothing is fetched
/// and it works from file:// too), so that the page stays free whatever the
/// file. It runs one report at a time: for a file of several frequencies
/// first the first frequency alone with its pages (the first answer), then
/// all of them without pages, ten a step (a stop or a newer run ends it
/// between steps); then the pages of a frequency when asked for. It keeps
/// the last run's files and hands over at once only the small ones.
function workerMain() {
  const SMALL = 2 * 1024 * 1024;  // characters of a file handed over with the answer
  let core = null;
  const waiting = [];       // messages before the module is ready
  let inputs = ['', ''];    // the texts of the inputs, kept between runs
  let current = 0;          // the run in progress
  let finished = {};        // the last run's files, name to text
  const later = [];         // pages asked for while a run is in progress
  const utf8 = new TextDecoder();
  const filesOf = (result) => {
    const files = {};
    for (const name of result.file_names || []) files[name] = utf8.decode(core.fileBytes(name));
    return files;
  };
  // The report of the feed `index` alone with its pages.
  const one = (args, index) => {
    const started = JSON.parse(core.startReport(JSON.stringify(args), inputs[0], inputs[1], index));
    if (!started.ok) return started;
    const result = JSON.parse(core.finishReport());
    if (result.ok) result.files = filesOf(result);
    return result;
  };
  const pages = (m) => {
    postMessage({ type: 'pages', run: m.run, index: m.index, result: one(m.pagesArgs, m.index) });
  };
  const withoutPages = (args) => args.filter((a) =>
    !/^--(eps|svg|beam-svg|beam-eps|aperture-svg|aperture-eps|noise-svg|noise-eps|dual-svg|dual-eps)=/.test(a));
  const count = (text) => {
    const pattern = /FREQUENCY\s*[:=]/g;
    let n = 0;
    while (pattern.exec(text) !== null) ++n;
    return n;
  };
  let frequencies = 0;  // of the NEC-2 output held
  const run = (m) => {
    current = m.run;
    finished = {};
    // NEC-2 output of several frequencies: the first one's answer with
    // its pages at once, then all of them without pages, with the band.
    const several = m.nec && frequencies > 1;
    postMessage({ type: 'count', run: m.run, count: m.nec ? frequencies : 1, several: several });
    m.several = several;
    m.pagesArgs = m.args;
    m.args = several ? withoutPages(m.args).concat(m.band) : m.args;
    if (m.several) {
      const first = one(m.pagesArgs, 0);
      postMessage({ type: first.ok ? 'first' : 'done', run: m.run, result: first });
      if (!first.ok) {
        current = 0;
        return;
      }
    }
    const started = JSON.parse(core.startReport(JSON.stringify(m.args), inputs[0], inputs[1], -1));
    if (!started.ok) {
      current = 0;
      postMessage({ type: 'done', run: m.run, result: started });
      return;
    }
    const step = () => {
      if (current !== m.run) return;  // stopped, or a newer run began
      try {
        const done = JSON.parse(core.stepReport(40, 10));
        postMessage({ type: 'progress', run: m.run, feeds: done.feeds });
        if (!done.done) {
          setTimeout(step, 0);
          return;
        }
        const result = JSON.parse(core.finishReport());
        if (result.ok) {
          finished = filesOf(result);
          result.files = {};
          result.sizes = {};
          for (const name of result.file_names) {
            result.sizes[name] = finished[name].length;
            if (finished[name].length <= SMALL) result.files[name] = finished[name];
          }
        }
        current = 0;
        result.several = m.several;
        postMessage({ type: 'done', run: m.run, result: result });
        while (later.length && current === 0) pages(later.shift());
      } catch (error) {
        current = 0;
        postMessage({ type: 'failed', run: m.run, error: String(error) });
      }
    };
    setTimeout(step, 0);
  };
  const handle = (m) => {
    try {
      if (m.file !== undefined) {
        inputs = [new FileReaderSync().readAsText(m.file), ''];
        frequencies = count(inputs[0]);
      } else if (m.text1 !== undefined) {
        inputs = [m.text1, m.text2];
        frequencies = count(m.text1);
      }
      if (m.type === 'run') {
        later.length = 0;
        run(m);
      } else if (m.type === 'stop') {
        if (m.run === current) {
          current = 0;
          core.stopReport();
        }
      } else if (m.type === 'pages') {
        if (current === 0) pages(m); else later.push(m);
      } else if (m.type === 'file') {
        postMessage({ type: 'file', run: m.run, name: m.name, text: finished[m.name] });
      }
    } catch (error) {
      current = 0;
      postMessage({ type: 'failed', run: m.run, error: String(error) });
    }
  };
  onmessage = (e) => {
    if (core) handle(e.data); else waiting.push(e.data);
  };
  Promise.resolve(createParabeff()).then((made) => {
    core = made;
    postMessage({ type: 'ready' });
    for (const m of waiting.splice(0)) handle(m);
  }, (error) => postMessage({ type: 'failed', run: 0, error: String(error) }));
}

let worker = null;
let workerReady = false;  // the worker's module made: one that fails before is not made again
let workerInputs = -1;   // the inputs' version the worker holds
let inputsVersion = 0;   // changed with every file chosen
// The run in progress in the worker: its number, start, frequencies.
let pending = null;
// Files asked of the worker for a download, name to the link waiting.
const fileWaits = {};

/// Marks the page busy (body data-busy="yes") while the worker has work
/// of it in hand: a run, a frequency's pages, a file to download.
function showBusy() {
  const pages = shown && shown.several && shown.asked ? Object.keys(shown.asked).some((k) => !shown.pages[k]) : false;
  const busy = (pending && pending.active) || pages || Object.keys(fileWaits).length > 0;
  document.body.dataset.busy = busy ? 'yes' : '';
}

/// Makes the worker; without one (a browser that will not make it) the
/// reports run here, in steps.
function startWorker() {
  try {
    const source = 'var _scriptDir;\nvar createParabeff = ' + createParabeff.toString() + ';\n(' +
      workerMain.toString() + ')();\n';
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
  } catch (error) {
    worker = null;
    return;
  }
  workerInputs = -1;
  workerReady = false;
  worker.onmessage = (e) => fromWorker(e.data);
  worker.onerror = (e) => {
    e.preventDefault();
    workerStopped(e.message || 'the worker failed');
  };
}

/// A worker that stopped (its memory used up) is made anew for the next run.
function workerStopped(error) {
  if (!workerReady) {
    // A worker that cannot start: the reports run here instead.
    if (worker) worker.terminate();
    worker = null;
    if (pending) {
      pending = null;
      update();
    }
    return;
  }
  $('message-options').textContent = 'The report stopped (' + error +
    '): the file may be too big for the page.';
  clearAnswer('No answer: see the message under the settings.');
  $('progress').hidden = true;
  pending = null;
  if (worker) worker.terminate();
  startWorker();
}

/// Runs the report in the worker; its messages come to fromWorker.
function updateInWorker() {
  const run = ++running;
  const args = argumentsFor();
  const nec = !!state.nec && necIsOutput();
  pending = { run: run, start: performance.now(), total: nec ? necCount() : 1, several: false,
    pagesArgs: args, active: true };
  const message = { type: 'run', run: run, args: args, nec: nec,
    band: nec && $('dish-kind').value !== 'offset' ? BAND_ARGUMENTS : [] };
  if (workerInputs !== inputsVersion) {
    if (state.nec && state.nec.file) {
      message.file = state.nec.file;
    } else {
      message.text1 = state.nec ? state.nec.text : state.e.text;
      message.text2 = state.nec ? '' : state.h.text;
    }
    workerInputs = inputsVersion;
  }
  // Under way at once: how far it is, and Stop.
  clearAnswer('Computing...');
  const progress = $('progress');
  progress.dataset.steps = '0';
  progress.hidden = false;
  $('progress-text').textContent = 'Computing: frequency 0' + (pending.total ? ' of ' + pending.total : '') + ' ';
  worker.postMessage(message);
  showBusy();
}

/// Shows the first frequency's answer of a run of several, the others still
/// to come.
function showFirst(result) {
  const summary = result.summary + '\n(The other frequencies are being computed.)';
  $('summary').textContent = summary;
  shown = { several: true, first: true, names: [], files: {}, frequencies: [], pages: { 0: result },
    asked: {} };
  showChosen();
}

/// What the worker says.
function fromWorker(m) {
  fromWorkerNow(m);
  showBusy();
}

function fromWorkerNow(m) {
  if (m.type === 'ready') {
    workerReady = true;
    return;
  }
  if (m.type === 'file') {
    const wait = fileWaits[m.name];
    delete fileWaits[m.name];
    if (wait && typeof m.text === 'string') wait(m.text);
    return;
  }
  if (!pending || m.run !== pending.run) return;  // given up for a newer one, or stopped
  const progress = $('progress');
  if (m.type === 'failed') {
    pending.active = false;
    workerStopped(m.error);
    return;
  }
  if (m.type === 'count') {
    // What the worker found the file to hold: how many frequencies.
    if (state.nec && state.nec.file) state.nec.count = m.count;
    pending.total = m.count;
    pending.several = m.several;
    return;
  }
  if (m.type === 'progress') {
    progress.dataset.steps = String(Number(progress.dataset.steps || 0) + 1);
    progress.hidden = false;
    $('progress-text').textContent =
      'Computing: frequency ' + m.feeds + ' of ' + Math.max(pending.total || 0, m.feeds) + ' ';
    return;
  }
  if (m.type === 'first') {
    showFirst(m.result);
    const millis = performance.now() - pending.start;
    $('timing').dataset.firstMillis = millis.toFixed(3);
    return;
  }
  if (m.type === 'pages') {
    if (shown && shown.several) {
      shown.pages[m.index] = m.result;
      showChosen();
    }
    return;
  }
  if (m.type === 'done') {
    pending.active = false;
    progress.hidden = true;
    const first = shown && shown.several ? shown.pages : null;
    const start = pending.start;
    if (!m.result.ok) {
      pending = null;
      showError(m.result);
      return;
    }
    m.result.firstPages = first;
    showResult(m.result, start);
  }
}

/// Runs the report and shows it: in the worker, else here.
function update() {
  if (showMissing()) return;
  if (worker) {
    updateInWorker();
  } else if (core) {
    updateHere();
  }
}

const utf8 = new TextDecoder();

/// `result` of a finished report with its files' texts, name to text.
function withFiles(result) {
  result.files = {};
  for (const name of result.file_names || []) result.files[name] = utf8.decode(core.fileBytes(name));
  return result;
}

/// Stops the report in progress.
function stop() {
  if ($('progress').hidden) return;  // none is
  if (worker && pending) {
    worker.postMessage({ type: 'stop', run: pending.run });
    pending = null;
    showBusy();
  }
  running += 1;
  if (!worker && core) core.stopReport();
  $('progress').hidden = true;
  clearAnswer('Stopped: change a setting or choose a file to compute again.');
}

function watchDrops(which) {
  const zone = $('drop-' + which);
  zone.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    if (event.dataTransfer.files.length) setFile(which, event.dataTransfer.files[0]);
  });
  $('file-' + which).addEventListener('change', (event) => {
    if (event.target.files.length) setFile(which, event.target.files[0]);
  });
}

async function start() {
  core = await createParabeff();
  // The reports run in a worker of their own, made as the page starts
  // (?here: on the page itself, in steps).
  if (!new URLSearchParams(location.search).has('here')) startWorker();
  // The browser compiles the module's code as it first runs: one report on
  // the bundled example at the start does that, so that the answer to the
  // user's own files comes at once. Its time is kept beside the others.
  const warm = performance.now();
  $('stop').addEventListener('click', stop);
  for (const event of ['input', 'change']) $('shown').addEventListener(event, showChosen);
  const example = () => withFiles(JSON.parse(core.report(JSON.stringify(['--dish=20',
    '--fd=0.4', '--csv=w.csv', '--json=w.json', '--eps=w.eps', '--svg=w.svg', 'e_plane.txt',
    'h_plane.txt']), core.exampleEPlane(), core.exampleHPlane())));
  example();
  $('timing').dataset.warmupMillis = (performance.now() - warm).toFixed(3);
  // ?timing=N: the same report N times more to let the browser finish
  // optimising the code it runs (which it does over many reports), then N
  // times again (N at most 200), their median kept beside the others: the
  // time of a report in the steady state.
  const query = new URLSearchParams(location.search);
  const repeats = Math.min(Number(query.get('timing')) || 0, 200);
  if (repeats > 0) {
    for (let i = 0; i < repeats; ++i) example();
    const times = [];
    for (let i = 0; i < repeats; ++i) {
      const t = performance.now();
      example();
      times.push(performance.now() - t);
    }
    times.sort((a, b) => a - b);
    $('timing').dataset.steadyMillis = times[times.length >> 1].toFixed(3);
  }
  for (const which of ['e', 'h', 'nec']) watchDrops(which);
  for (const id of ['dish-kind', 'elevation', 'goal', 'sky']) {
    for (const event of ['input', 'change']) $(id).addEventListener(event, showWhatIsUsed);
  }
  for (const id of ['dish', 'dish-unit', 'frequency', 'feed', 'feed-unit', 'given', 'given-value',
    'shift', 'shift-value', 'beam', 'surface', 'surface-unit', 'elevation', 'e-plane',
    'dish-kind', 'focal', 'clearance', 'rim', 'feed-tilt', 'circular', 'sky', 'sky-k', 'receiver-k',
    'solar-flux', 'goal', 'goal-elevation', 'sub', 'dual-given', 'dual-value']) {
    $(id).addEventListener('input', update);
    $(id).addEventListener('change', update);
  }
  $('nec-sign').addEventListener('change', () => {
    signChangedByUser = true;
    showSettingsFromFiles(null);
    update();
  });
  // ?example loads the bundled example patterns; e=TEXT, h=TEXT or nec=TEXT
  // give a file's text in the link itself (named e.txt, h.txt, nec.out).
  if (query.has('example')) {
    state.e = { name: 'e_plane.txt', text: core.exampleEPlane() };
    state.h = { name: 'h_plane.txt', text: core.exampleHPlane() };
  }
  for (const [which, name] of [['e', 'e.txt'], ['h', 'h.txt'], ['nec', 'nec.out']]) {
    if (query.has(which)) state[which] = { name: name, text: query.get(which) };
  }
  if (state.nec) state.e = state.h = null;
  filesChanged();
  document.body.dataset.ready = 'yes';
}

/// The time from the start of the navigation to the load event, kept
/// beside the report's times.
function keepLoadTime() {
  const navigation = performance.getEntriesByType('navigation')[0];
  const millis = navigation && navigation.loadEventStart > 0 ? navigation.loadEventStart
                                                             : performance.now();
  $('timing').dataset.loadMillis = millis.toFixed(3);
}
/// The module is made (its code compiled) once the page has loaded, so
/// that the page shows at once; then it starts.
function startWhenLoaded() {
  keepLoadTime();
  start().catch((error) => {
    $('summary').textContent = 'The page could not start: ' + error;
  });
}
if (document.readyState === 'complete') {
  setTimeout(startWhenLoaded, 0);
} else {
  window.addEventListener('load', () => setTimeout(startWhenLoaded, 0));
}
