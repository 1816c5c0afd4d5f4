// The C++ module (zq.js, loaded as a classic script before the page's
// modules): loaded once and shared by every tab. It holds every rule of the
// machine and the tables the page lays out.

let instance = null;

// Loads the module.
export async function loadModule() {
  instance = await createZqModule();
  // Reachable from the browser's console (and the browser tests) as `zq`.
  globalThis.zq = instance;
  return instance;
}

export function zq() {
  return instance;
}

// Calls an exported function that answers with JSON text.
export function callJson(name, ...args) {
  return JSON.parse(instance.UTF8ToString(instance[`_${name}`](...args)));
}

let fields = null;

// The estimator's fields, the add-on rows' units and the settings' names,
// as the module numbers and names them (asked once).
export function estimateFields() {
  fields ??= callJson('zq_estimate_fields');
  return fields;
}
