// The batch runs here, off the page's thread, a slice at a time: between
// slices the worker reports progress and hears a cancel. The estimator's
// spins still needed (a tenth of a second or more) are worked out here too.
'use strict';
importScripts('zq.js');

let zq = null;
let cancelled = false;
const ready = createZqModule().then((m) => { zq = m; });

function report() {
  return JSON.parse(zq.UTF8ToString(zq._zq_batch_report()));
}

function slice(stays) {
  if (cancelled) zq._zq_batch_cancel();
  const done = zq._zq_batch_step(100);
  postMessage({ type: 'progress', done, stays });
  if (done >= stays || cancelled) {
    postMessage({ type: 'report', report: report() });
  } else {
    setTimeout(() => slice(stays), 0);
  }
}

onmessage = async ({ data }) => {
  if (data.type === 'cancel') {
    cancelled = true;
    return;
  }
  await ready;
  if (data.type === 'needed') {
    data.texts.forEach((text, field) => zq.ccall('zq_estimate_set', null, ['number', 'string'], [field, text]));
    const result = JSON.parse(zq.UTF8ToString(zq._zq_estimate_compute(1)));
    postMessage({ type: 'needed', id: data.id, result });
    return;
  }
  if (data.type !== 'start') return;
  cancelled = false;
  const error = zq.ccall('zq_batch_begin', 'string', ['number', 'number', 'number', 'string', 'string'],
    [data.main, data.sub, data.rule, data.stays, data.seed]);
  if (error) {
    postMessage({ type: 'error', message: error });
    return;
  }
  slice(Number(data.stays));
};
