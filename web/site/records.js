// The sessions' rules, from the module: reading and writing the export
// document, checking each tap, events to the estimator's counts, combining
// sessions, and the posterior. The same C++ as the desktop's; this file only
// moves text in and out of the module.

const encoder = new TextEncoder();

export function createRecords(zq) {
  const json = (ptr) => JSON.parse(zq.UTF8ToString(ptr));

  // Hands bytes (a string is encoded as UTF-8) to fn(pointer, length).
  function withBytes(data, fn) {
    const bytes = typeof data === 'string' ? encoder.encode(data) : data;
    const p = zq._malloc(Math.max(bytes.length, 1));
    try {
      zq.HEAPU8.set(bytes, p);
      return fn(p, bytes.length);
    } finally {
      zq._free(p);
    }
  }

  const unitsTable = json(zq._zq_records_units());

  return {
    // The units a ゼル当選 can grant: the rows of the add-on table.
    units: () => unitsTable,

    // An export document (bytes or text) read and checked whole: the
    // document as the module writes it ({format, version, sessions}) or
    // {error: a Japanese sentence naming what is wrong}.
    read: (data) => withBytes(data, (p, n) => json(zq._zq_records_read(p, n))),

    // The export text of sessions ({id, name, date, spinMode, notes,
    // events}), checked as an import would check it: {text} or {error}.
    write: (sessions, now = Date.now()) => withBytes(JSON.stringify(document_(sessions, now)),
      (p, n) => json(zq._zq_records_write(p, n, now))),

    // The combined estimate of several sessions: {counts, main, sub, pairs,
    // top_main, top_sub, same_machine_and_day} or {error}.
    estimate: (sessions) => withBytes(JSON.stringify(document_(sessions, Date.now())),
      (p, n) => json(zq._zq_records_estimate(p, n))),

    // The open session, held by the module as taps arrive. open() takes a
    // session and answers like estimate(); check() answers '' or why the tap
    // is refused; push() adds a checked tap, pop() removes the last one, and
    // both answer the new estimate.
    open: (session) => withBytes(JSON.stringify(document_([session], Date.now())),
      (p, n) => json(zq._zq_count_open(p, n))),
    check: (e) => zq.ccall('zq_count_check', 'string', ['string', 'number', 'string', 'number'],
      [e.kind, e.units ?? 0, e.value === undefined ? '' : String(e.value), e.at]),
    push: (e) => json(zq.ccall('zq_count_push', 'number', ['string', 'number', 'string', 'number'],
      [e.kind, e.units ?? 0, e.value === undefined ? '' : String(e.value), e.at])),
    pop: () => json(zq._zq_count_pop()),
    // A typed spin count as the module reads it (full-width digits, grouping):
    // {value} or {error}.
    spins: (text) => json(zq.ccall('zq_count_spins_text', 'number', ['string'], [text])),
  };
}

function document_(sessions, now) {
  return {
    format: 'zqsim-sessions',
    version: 1,
    exported: new Date(now).toISOString().replace(/\.\d{3}Z$/, 'Z'),
    sessions: sessions.map(({ id, name, date, spinMode, notes, events }) => ({ id, name, date, spinMode, notes, events })),
  };
}
