// The batch a slice at a time, and the estimator's spins still needed: the
// work of batch-worker.js, also run on the page where a worker cannot start
// (a page opened from a file). Messages in and out are the worker's.
'use strict';

function createBatchRunner(zq, post) {
  let cancelled = false;

  function report() {
    return JSON.parse(zq.UTF8ToString(zq._zq_batch_report()));
  }

  function slice(stays) {
    if (cancelled) zq._zq_batch_cancel();
    const done = zq._zq_batch_step(100);
    post({ type: 'progress', done, stays });
    if (done >= stays || cancelled) {
      post({ type: 'report', report: report() });
    } else {
      setTimeout(() => slice(stays), 0);
    }
  }

  return (data) => {
    if (data.type === 'cancel') {
      cancelled = true;
    } else if (data.type === 'needed') {
      data.texts.forEach((text, field) => zq.ccall('zq_estimate_set', null, ['number', 'string'], [field, text]));
      const result = JSON.parse(zq.UTF8ToString(zq._zq_estimate_compute(1)));
      post({ type: 'needed', id: data.id, result });
    } else if (data.type === 'start') {
      cancelled = false;
      const error = zq.ccall('zq_batch_begin', 'string', ['number', 'number', 'number', 'string', 'string'],
        [data.main, data.sub, data.rule, data.stays, data.seed]);
      if (error) post({ type: 'error', message: error });
      else slice(zq._zq_batch_stays());
    }
  };
}
