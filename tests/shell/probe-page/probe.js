// Exercises the shell from inside the page and reports what it saw through the bridge.
const { invoke } = window.__TAVRIN__.core;

const outcome = (promise) =>
  promise.then(
    (value) => ({ ok: true, value }),
    (error) => ({ ok: false, type: typeof error, error }),
  );

async function headersOf(path) {
  const response = await fetch(path);
  return {
    status: response.status,
    url: response.url,
    allowOrigin: response.headers.get('Access-Control-Allow-Origin'),
    contentType: response.headers.get('Content-Type'),
    csp: response.headers.get('Content-Security-Policy'),
    length: (await response.text()).length,
  };
}

async function checks() {
  const report = { early: window.probeEarly };
  report.size = { innerWidth: window.innerWidth, innerHeight: window.innerHeight };
  report.origin = location.origin;
  report.href = location.href;
  report.cspMeta = document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]').length;

  const config = await outcome(invoke('get_supabase_config'));
  report.config = config;
  report.configKeys = config.ok ? Object.keys(config.value) : [];
  report.unknown = await outcome(invoke('Exit_App', {}));
  report.failing = await outcome(invoke('fail'));
  report.title = await outcome(invoke('plugin:window|title'));
  report.setTitle = await outcome(invoke('plugin:window|set_title', { value: 'x' }));
  report.appExit = await outcome(invoke('plugin:app|exit', { code: 3 }));
  report.version = await outcome(invoke('plugin:app|version'));
  report.notify = await outcome(window.__TAVRIN__.notification.sendNotification('hi'));
  report.openFile = await outcome(window.__TAVRIN__.opener.openUrl('file:///etc/passwd'));
  report.unserialisable = await outcome(invoke('report', { big: 1n }));
  // A message is read by its length: a NUL and what follows it leave no call to answer.
  report.nulInMessage = await window.webkit.messageHandlers.tavrin.postMessage(
    '{"cmd":"get_supabase_config"}\u0000garbage',
  );

  // The global can be neither replaced nor changed (a module is strict: both throw).
  report.replaceRefused = false;
  try {
    window.__TAVRIN__ = 'replaced';
  } catch (error) {
    report.replaceRefused = error instanceof TypeError;
  }
  try {
    window.__TAVRIN__.core.invoke = null;
  } catch (error) {
    report.replaceRefused = report.replaceRefused && error instanceof TypeError;
  }
  report.stillBridge = typeof window.__TAVRIN__.core.invoke === 'function';

  report.page = await headersOf('/probe.js?v=1#x');
  report.missing = await headersOf('/no/such/file.png');
  report.svg = await headersOf('/assets/picture.svg');

  const counter = Number(localStorage.getItem('probeCounter') || '0') + 1;
  localStorage.setItem('probeCounter', String(counter));
  report.counter = counter;

  report.popup = window.open('http://127.0.0.1:9/') === null;
  await invoke('report', report);

  // Navigation away must be refused: the page stays and reports again.
  location.href = 'http://127.0.0.1:9/elsewhere';
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await invoke('report', { afterNavigation: location.href });
  await invoke('exit_app');
}

// The page's fallback for a document the agent could not save: a link to a blob with a
// download name, clicked. Names that are links, taken, refused or hold line breaks (which once
// froze the page's script for good, at the second such download), that are longer than a file
// system takes (88 Devanagari letters: 268 bytes) or grow past it when numbered, and one whose
// numbered names may all be taken.
const downloadNames = ['line\nfeed.pdf', 'linked.pdf', 'dangling.pdf', 'plain.pdf', 'NUL.txt',
  'cr\r\nlf.pdf', 'fresh.pdf', `${'\u0935'.repeat(88)}.pdf`, `${'a'.repeat(251)}.pdf`, 'taken.pdf'];

// Links outside the document, whose names a line feed once broke for good in the web engine.
const unusualLinks = {
  'detached\nproperty.pdf': (link, name) => { link.download = name; return link; },
  'detached\nattribute.pdf': (link, name) => { link.setAttribute('download', name); return link; },
  'shadow\nproperty.pdf': (link, name) => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    host.attachShadow({ mode: 'open' }).appendChild(link);
    link.download = name;
    return link;
  },
  'shadow\nmarkup.pdf': (link, name) => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    const root = host.attachShadow({ mode: 'open' });
    root.innerHTML = `<a download="${name.replace('\n', '&#10;')}"><span>save</span></a>`;
    root.firstChild.href = link.href;
    return root.firstChild.firstChild;  // a click on the text inside the link
  },
};

const blobLink = (name) => {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([`content of ${name}`], { type: 'application/pdf' }));
  return link;
};

async function downloads() {
  let failed = 0;
  const finished = [];
  window.addEventListener('tavrin-download-failed', () => { failed += 1; });
  window.addEventListener('tavrin-download-finished', (event) => { finished.push(event.detail.fileName); });
  for (const name of downloadNames) {
    const link = blobLink(name);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    await new Promise((resolve) => setTimeout(resolve, 400));
  }
  for (const [name, make] of Object.entries(unusualLinks)) {
    make(blobLink(name), name).click();
    await new Promise((resolve) => setTimeout(resolve, 400));
  }
  // The page's script still runs after every download, and hears how each one ended.
  const total = downloadNames.length + Object.keys(unusualLinks).length;
  await invoke('report', { clicked: total });
  for (let waited = 0; finished.length + failed < total && waited < 60000; waited += 200) {
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  await invoke('report', { stillRunning: true, failed, finished: finished.sort() });
  await invoke('exit_app');
}

// Every command of the program, through the real bridge, with good and bad arguments: the
// values as the page's script writes them, converted by the bridge as on every call.
const programCalls = [
  ['get_supabase_config'],
  ['get_saved_employee_id'],
  ['start_monitoring_with_credentials', {}],
  ['start_monitoring_with_credentials', { employeeId: 5 }],
  ['start_monitoring_with_credentials', { employeeId: 2.0 }],
  ['start_monitoring_with_credentials', { employeeId: 1.5 }],
  ['start_monitoring_with_credentials', { employeeId: null }],
  ['start_monitoring_with_credentials', { employeeId: undefined }],
  ['start_monitoring_with_credentials', { employeeId: ['e-1'] }],
  ['start_monitoring_with_credentials', null],
  ['get_saved_employee_id'],
  ['start_monitoring_with_credentials', { employeeId: 'e-"1\n' }],
  ['start_monitoring_with_credentials', { employeeId: 'e-2' }],
  ['get_saved_employee_id'],
  ['resume_monitoring', { employeeId: true }],
  ['pause_monitoring'],
  ['resume_monitoring', { employeeId: 'e-3' }],
  ['get_saved_employee_id'],
  ['stop_monitoring_and_logout', { employeeId: 5 }],
  ['get_saved_employee_id'],
  ['stop_monitoring_and_logout'],
  ['show_notification', { body: 'b' }],
  ['show_notification', { title: 't', body: {} }],
  ['show_notification', { title: 't', body: 'b' }],
  ['save_and_open_document', { bytes: [] }],
  ['save_and_open_document', { filename: 'a.txt', bytes: 'x' }],
  ['save_and_open_document', { filename: 'a.txt', bytes: [1, 256] }],
  ['save_and_open_document', { filename: 'a.txt', bytes: [-1] }],
  ['save_and_open_document', { filename: 'a.txt', bytes: [0, 1.5] }],
  ['save_and_open_document', { filename: 'a.txt', bytes: [NaN] }],
  ['save_and_open_document', { filename: 'a.txt', bytes: new Uint8Array([104, 105]) }],
  ['save_and_open_document', { filename: 'NUL.txt', bytes: [] }],
  ['save_and_open_document', { filename: '..', bytes: [] }],
  ['save_and_open_document', { filename: 'a/b:c?.txt', bytes: [104, 105, 255, 0] }],
  ['save_and_open_document', { filename: 'a/b:c?.txt', bytes: Array.from(new Uint8Array([1])) }],
  ['Exit_App'],
  ['exit_app '],
  ['hide_window', { x: 1 }],
];

async function programCommands() {
  const answers = [];
  for (const [name, args] of programCalls) {
    answers.push(await outcome(args === undefined ? invoke(name) : invoke(name, args)));
  }
  await invoke('report', { answers, configKeys: Object.keys(answers[0].value || {}) });
  await invoke('exit_app');
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every other way a page leaves its origin or opens a window; `elsewhere` is an address the
// test watches. The page reports after each attempt, so a page that was replaced stops
// reporting.
async function navigation() {
  const elsewhere = await invoke('parameter');
  const attempts = {
    iframe: () => {
      const frame = document.createElement('iframe');
      frame.src = `${elsewhere}/iframe`;
      document.body.appendChild(frame);
    },
    formPost: () => {
      const form = document.createElement('form');
      form.method = 'post';
      form.action = `${elsewhere}/form-post`;
      document.body.appendChild(form);
      form.submit();
    },
    formPostNewWindow: () => {
      const form = document.createElement('form');
      form.method = 'post';
      form.action = `${elsewhere}/form-blank`;
      form.target = '_blank';
      document.body.appendChild(form);
      form.submit();
    },
    metaRefresh: () => {
      const meta = document.createElement('meta');
      meta.httpEquiv = 'refresh';
      meta.content = `0;url=${elsewhere}/meta-refresh`;
      document.head.appendChild(meta);
    },
    blankLinkOwnOrigin: () => {
      const link = document.createElement('a');
      link.href = '/index.html?opened';
      link.target = '_blank';
      document.body.appendChild(link);
      link.click();
    },
  };
  for (const [name, attempt] of Object.entries(attempts)) {
    attempt();
    await pause(1500);
    await invoke('report', { attempt: name, href: location.href });
  }
  await invoke('report', { done: true });
}

// The page's alert, confirm and prompt: the test answers each dialog as it comes (see
// shell_window_test.py) and the page reports what each call gave it.
function dialogs() {
  return {
    alert: String(window.alert('Saved.')),
    confirmAccepted: window.confirm('Go on?'),
    confirmDeclined: window.confirm('Go on?'),
    promptAccepted: window.prompt('Your name?', 'Asha'),
    promptDeclined: window.prompt('Your name?', 'Asha'),
  };
}

async function main() {
  const scenario = await invoke('scenario');
  if (scenario === 'checks') {
    await checks();
  } else if (scenario === 'throw') {
    await invoke('throw');
  } else if (scenario === 'store-and-exit') {
    // Exit right after writing: the write must still reach the disk.
    const counter = Number(localStorage.getItem('probeCounter') || '0') + 1;
    localStorage.setItem('probeCounter', String(counter));
    await invoke('report', { counter });
    await invoke('exit_app');
  } else if (scenario === 'navigation') {
    await navigation();
  } else if (scenario === 'program-commands') {
    await programCommands();
  } else if (scenario === 'dialogs') {
    await invoke('report', dialogs());
    await invoke('exit_app');
  } else if (scenario === 'downloads') {
    await downloads();
  } else if (scenario === 'stay' || scenario === 'slow-download') {
    await invoke('report', { ready: true });
  }
}

main().catch((error) => invoke('report', { unexpected: String(error) }));
