// The page: reads the files and the settings, runs parabeff-report's core
// (parabeff.js) on every change, and shows the summary, the table and the
// page of graphs. No framework, nothing fetched: it works from file:// too.
'use strict';

const state = { e: null, h: null, nec: null };  // {name, text} of each file
let core = null;
let downloadUrls = [];

const $ = (id) => document.getElementById(id);

function readFile(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

async function setFile(which, file) {
  state[which] = { name: file.name, text: await readFile(file) };
  if (which === 'nec') { state.e = state.h = null; } else { state.nec = null; }
  showNames();
  update();
}

function showNames() {
  for (const which of ['e', 'h', 'nec']) {
    $('name-' + which).textContent = state[which] ? state[which].name : '';
  }
}

/// The command-line arguments of parabeff-report for the settings and the
/// files, one a line.
function argumentsFor() {
  const args = [];
  const dish = $('dish').value.trim();
  args.push(($('dish-unit').value === 'm' ? '--dish-m=' : '--dish=') + dish);
  const frequency = $('frequency').value.trim();
  if (frequency !== '') args.push('--frequency=' + frequency);
  const feed = $('feed').value.trim() || '0';
  args.push(($('feed-unit').value === 'm' ? '--feed-m=' : '--feed=') + feed);
  const given = $('given').value;
  if (given !== 'none') args.push('--' + given + '=' + $('given-value').value.trim());
  const shift = $('shift').value;
  args.push('--shift=' + (shift === 'number' ? $('shift-value').value.trim() : shift));
  args.push('--csv=parabeff.csv', '--json=parabeff.json', '--eps=parabeff.eps',
            '--svg=parabeff.svg');
  if (state.nec) {
    args.push('--nec=' + state.nec.name);
  } else {
    if ($('nec-sign').checked) args.push('--nec-sign');
    args.push(state.e.name, state.h.name);
  }
  return args.join('\n');
}

function clearMessages() {
  for (const which of ['e', 'h', 'nec', 'options']) $('message-' + which).textContent = '';
}

/// Puts a message beside the file it names, or under the settings.
function showError(result) {
  const error = result.error;
  for (const which of ['e', 'h', 'nec']) {
    const file = state[which];
    if (file && error.startsWith(file.name)) {
      $('message-' + which).textContent = error;
      return;
    }
  }
  $('message-options').textContent = error;
}

function cell(row, text, header) {
  const c = document.createElement(header ? 'th' : 'td');
  c.textContent = text;
  row.appendChild(c);
}

function fixed(value, digits) {
  return value === null || value === undefined ? '' : value.toFixed(digits);
}

function showTable(report) {
  const table = $('table');
  table.textContent = '';
  const head = table.insertRow();
  const columns = ['MHz', 'Half-angle', 'f/D', 'Edge dB', 'TOTAL %', 'Illum %', 'Spillover %',
    'Blockage %', 'Phase %', 'BOR1 spillover %', 'Polarization %', 'Illumination %',
    'Phase %', 'Aperture %', 'Gain dBi', 'BOR1 gain dBi'];
  for (const c of columns) cell(head, c, true);
  for (const feed of report.feeds) {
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
}

function showDownloads(files) {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  const links = $('downloads');
  links.textContent = 'Download: ';
  const types = { csv: 'text/csv', json: 'application/json', eps: 'application/postscript',
    svg: 'image/svg+xml' };
  for (const name of Object.keys(files)) {
    const extension = name.slice(name.lastIndexOf('.') + 1);
    const url = URL.createObjectURL(new Blob([files[name]], { type: types[extension] }));
    downloadUrls.push(url);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.textContent = name;
    links.appendChild(a);
  }
}

function showPages(files) {
  const pages = $('pages');
  pages.textContent = '';
  for (const name of Object.keys(files)) {
    if (!name.endsWith('.svg')) continue;
    const svg = new DOMParser().parseFromString(files[name], 'image/svg+xml').documentElement;
    pages.appendChild(document.importNode(svg, true));
  }
}

/// Runs the report and shows it; a file that cannot be used shows its
/// message beside it and nothing else changes.
function update() {
  if (!core || !(state.nec || (state.e && state.h))) return;
  clearMessages();
  const start = performance.now();
  const result = JSON.parse(core.report(argumentsFor(), state.nec ? state.nec.text : state.e.text,
                                        state.nec ? '' : state.h.text));
  const millis = performance.now() - start;
  if (!result.ok) {
    showError(result);
    return;
  }
  const timing = $('timing');
  timing.textContent = '(computed in ' + millis.toFixed(1) + ' ms)';
  timing.dataset.millis = millis.toFixed(3);
  $('summary').textContent = result.summary +
    (result.warnings.length ? '\nWarnings:\n' + result.warnings.join('\n') : '');
  const json = result.files['parabeff.json'];
  $('result-json').textContent = json;
  showTable(JSON.parse(json));
  showPages(result.files);
  showDownloads(result.files);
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
  // The browser compiles the module's code as it first runs: one report on
  // the bundled example at the start does that, so that the answer to the
  // user's own files comes at once. Its time is kept beside the others.
  const warm = performance.now();
  core.report(['--dish=20', '--fd=0.4', '--csv=w.csv', '--json=w.json', '--eps=w.eps', '--svg=w.svg',
               'e_plane.txt', 'h_plane.txt'].join('\n'), core.exampleEPlane(), core.exampleHPlane());
  $('timing').dataset.warmupMillis = (performance.now() - warm).toFixed(3);
  for (const which of ['e', 'h', 'nec']) watchDrops(which);
  for (const id of ['dish', 'dish-unit', 'frequency', 'feed', 'feed-unit', 'given', 'given-value',
    'shift', 'shift-value', 'nec-sign']) {
    $(id).addEventListener('input', update);
    $(id).addEventListener('change', update);
  }
  // ?example loads the bundled example patterns; e=TEXT, h=TEXT or nec=TEXT
  // give a file's text in the link itself (named e.txt, h.txt, nec.out).
  const query = new URLSearchParams(location.search);
  if (query.has('example')) {
    state.e = { name: 'e_plane.txt', text: core.exampleEPlane() };
    state.h = { name: 'h_plane.txt', text: core.exampleHPlane() };
  }
  for (const [which, name] of [['e', 'e.txt'], ['h', 'h.txt'], ['nec', 'nec.out']]) {
    if (query.has(which)) state[which] = { name: name, text: query.get(which) };
  }
  if (state.nec) state.e = state.h = null;
  showNames();
  update();
}

start().catch((error) => {
  $('summary').textContent = 'The page could not start: ' + error;
});
