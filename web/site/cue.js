// The win cue: our cue.wav through Web Audio.

const cue = { context: null, buffer: null, loading: null };

// Browsers start audio only after a user's gesture: Start prepares it.
export function prepareAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    if (!cue.context) cue.context = new Context();
    if (cue.context.state === 'suspended') cue.context.resume().catch(() => {});
    // A page opened from a file may fetch nothing: no cue there.
    if (!cue.loading && location.protocol !== 'file:') {
      cue.loading = fetch('cue.wav')
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.statusText))))
        .then((bytes) => cue.context.decodeAudioData(bytes))
        .then((buffer) => { cue.buffer = buffer; })
        .catch(() => { cue.loading = null; });
    }
  } catch (e) {
    cue.context = null;
  }
}

// Plays the cue and resolves when it has finished; the wait is bounded by
// the sound's length plus a margin, so a silent or stuck output never holds
// the run. Any failure is silence. While it plays, body[data-cue] is
// "playing"; changed() is called when it starts and when it ends.
export async function playCue(changed) {
  try {
    if (!cue.context) return;
    if (cue.loading) await cue.loading;
    if (!cue.buffer) return;
    const source = cue.context.createBufferSource();
    source.buffer = cue.buffer;
    source.connect(cue.context.destination);
    const ended = new Promise((resolve) => { source.onended = resolve; });
    const bound = new Promise((resolve) => setTimeout(resolve, (cue.buffer.duration + 1) * 1000));
    document.body.dataset.cue = 'playing';
    changed();
    source.start();
    await Promise.race([ended, bound]);
  } catch (e) {
    // silence
  } finally {
    if (document.body.dataset.cue) {
      delete document.body.dataset.cue;
      changed();
    }
  }
}
