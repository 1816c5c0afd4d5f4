// The batch and the estimator's spins still needed, off the page's thread.
'use strict';
importScripts('zq.js', 'batch-runner.js');

let handle = null;
const pending = [];
createZqModule().then((zq) => {
  handle = createBatchRunner(zq, (message) => postMessage(message));
  pending.splice(0).forEach((data) => handle(data));
});
onmessage = ({ data }) => (handle ? handle(data) : pending.push(data));
