// The worker of the batch and of the estimator's spins still needed, shared
// by the tabs that use it: each listens to the kinds of message it handles.
// A page opened from a file may start no worker: the same work then runs on
// the page, a slice at a time (batch-runner.js, a classic script).
import { zq } from './wasm.js';

let worker = null;
const listeners = new Map();

// Calls fn(data) for every message of this type from the worker; 'failed'
// carries {message} when the worker itself could not run.
export function listen(type, fn) {
  listeners.set(type, [...(listeners.get(type) ?? []), fn]);
}

function dispatch(data) {
  for (const fn of listeners.get(data.type) ?? []) fn(data);
}

export function postToWorker(data) {
  if (!worker) {
    if (location.protocol === 'file:') {
      const handle = createBatchRunner(zq(), dispatch);
      worker = { postMessage: (message) => setTimeout(() => handle(message), 0) };
    } else {
      worker = new Worker('batch-worker.js');
      worker.onmessage = ({ data }) => dispatch(data);
      worker.onerror = (e) => dispatch({ type: 'failed', message: e.message });
    }
  }
  worker.postMessage(data);
}
