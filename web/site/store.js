// The counting sessions in IndexedDB: one record per session (name, date,
// spin mode, notes) and one record per tap, so that a tap is one small
// transaction and is on disk when the promise resolves.
//
// Schema versions (the database's own version number):
//   1  "sessions" only, each record holding its whole list of events, so a
//      tap rewrote the entire session;
//   2  the events moved to their own store "events", keyed [session, seq];
//      a session record is metadata only, and a deleted session is kept
//      (marked) until the next delete, so that the last delete can be undone.
// Opening an older database upgrades it in place (see upgrade()).
//
// When IndexedDB is missing or refuses (private mode, quota, a blocked
// upgrade), MemoryStore offers the same calls and keeps everything in the
// page only; the counting tab says so.

export const DB_NAME = 'zqsim';
export const SCHEMA_VERSION = 2;

const SESSIONS = 'sessions';
const EVENTS = 'events';

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

// Resolves when the transaction has committed (its data is on disk with the
// strict durability asked for below), rejects when it aborts.
function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error ?? new Error('transaction aborted'));
    tx.onerror = () => {};  // reported through onabort
  });
}

function eventRange(id) {
  return IDBKeyRange.bound([id, -Infinity], [id, Infinity]);
}

// A stored event without its keys: {at, kind, units?, value?}.
function plainEvent(record) {
  const e = { at: record.at, kind: record.kind };
  if (record.kind === 'win') e.units = record.units ?? null;
  if (record.kind === 'spins') e.value = record.value;
  return e;
}

function metaOf(record) {
  const { id, name, date, spinMode, notes, created } = record;
  return { id, name, date, spinMode, notes, created };
}

function upgrade(db, tx, oldVersion) {
  if (oldVersion < 1) db.createObjectStore(SESSIONS, { keyPath: 'id' });
  if (oldVersion < 2) {
    const events = db.createObjectStore(EVENTS, { keyPath: ['session', 'seq'] });
    // Version 1 kept each session's events inside its record: move them out.
    const cursorReq = tx.objectStore(SESSIONS).openCursor();
    cursorReq.onsuccess = () => {
      const cursor = cursorReq.result;
      if (!cursor) return;
      const record = cursor.value;
      (Array.isArray(record.events) ? record.events : []).forEach((e, seq) => {
        events.put({ ...plainEvent(e), session: record.id, seq });
      });
      delete record.events;
      record.spinMode ??= 'taps';
      record.notes ??= '';
      record.created ??= Date.now();
      cursor.update(record);
      cursor.continue();
    };
  }
}

export class IdbStore {
  constructor(db) {
    this.db = db;
    this.persistent = true;
    // Another tab upgrading the database: let it, this one stops saving.
    db.onversionchange = () => db.close();
  }

  static async open(factory = globalThis.indexedDB) {
    if (!factory) throw new Error('IndexedDB がありません');
    const req = factory.open(DB_NAME, SCHEMA_VERSION);
    req.onupgradeneeded = (e) => upgrade(req.result, req.transaction, e.oldVersion);
    // Blocked: another tab holds an older version open. It is asked to close
    // it; a tab that does not within a few seconds leaves this one unsaved.
    const db = await new Promise((resolve, reject) => {
      let late = false;
      let timer = 0;
      req.onsuccess = () => {
        clearTimeout(timer);
        if (late) req.result.close();
        else resolve(req.result);
      };
      req.onerror = () => reject(req.error);
      req.onblocked = () => {
        timer = setTimeout(() => {
          late = true;
          reject(new Error('別のタブが古い形式のデータベースを開いたままです'));
        }, 5000);
      };
    });
    return new IdbStore(db);
  }

  tx(stores, mode) {
    return this.db.transaction(stores, mode, mode === 'readwrite' ? { durability: 'strict' } : undefined);
  }

  // The sessions not deleted, each with its number of events.
  async list() {
    const tx = this.tx([SESSIONS, EVENTS], 'readonly');
    const records = await request(tx.objectStore(SESSIONS).getAll());
    const live = records.filter((r) => !r.deleted);
    const counts = await Promise.all(live.map((r) => request(tx.objectStore(EVENTS).count(eventRange(r.id)))));
    return live.map((r, i) => ({ ...metaOf(r), eventCount: counts[i] }));
  }

  async has(id) {
    const record = await request(this.tx([SESSIONS], 'readonly').objectStore(SESSIONS).get(id));
    return Boolean(record && !record.deleted);
  }

  async events(id) {
    const records = await request(this.tx([EVENTS], 'readonly').objectStore(EVENTS).getAll(eventRange(id)));
    return records.map(plainEvent);
  }

  async put(meta) {
    const tx = this.tx([SESSIONS], 'readwrite');
    tx.objectStore(SESSIONS).put(metaOf(meta));
    await done(tx);
  }

  // One tap: committed when this resolves.
  async append(id, seq, event) {
    const tx = this.tx([EVENTS], 'readwrite');
    tx.objectStore(EVENTS).add({ ...plainEvent(event), session: id, seq });
    await done(tx);
  }

  async removeEvent(id, seq) {
    const tx = this.tx([EVENTS], 'readwrite');
    tx.objectStore(EVENTS).delete([id, seq]);
    await done(tx);
  }

  // Marks the session deleted and drops for good the one deleted before it.
  async remove(id) {
    const tx = this.tx([SESSIONS, EVENTS], 'readwrite');
    const sessions = tx.objectStore(SESSIONS);
    const all = await request(sessions.getAll());
    for (const r of all) {
      if (r.deleted && r.id !== id) {
        sessions.delete(r.id);
        tx.objectStore(EVENTS).delete(eventRange(r.id));
      }
    }
    const record = all.find((r) => r.id === id);
    if (record) sessions.put({ ...record, deleted: Date.now() });
    await done(tx);
  }

  async restore(id) {
    const tx = this.tx([SESSIONS], 'readwrite');
    const sessions = tx.objectStore(SESSIONS);
    const record = await request(sessions.get(id));
    if (record) {
      delete record.deleted;
      sessions.put(record);
    }
    await done(tx);
  }

  // Stores whole sessions ({...meta, events}) in one transaction: all of
  // them or, on any failure, none. A session of the same id is replaced.
  async putSessions(sessions) {
    const tx = this.tx([SESSIONS, EVENTS], 'readwrite');
    for (const s of sessions) {
      tx.objectStore(SESSIONS).put(metaOf(s));
      tx.objectStore(EVENTS).delete(eventRange(s.id));
      s.events.forEach((e, seq) => tx.objectStore(EVENTS).put({ ...plainEvent(e), session: s.id, seq }));
    }
    await done(tx);
  }
}

// The same calls, kept in the page only.
export class MemoryStore {
  constructor() {
    this.persistent = false;
    this.sessions = new Map();  // id -> {meta, events, deleted}
  }

  async list() {
    return [...this.sessions.values()].filter((s) => !s.deleted)
      .map((s) => ({ ...metaOf(s.meta), eventCount: s.events.length }));
  }

  async has(id) {
    return Boolean(this.sessions.get(id) && !this.sessions.get(id).deleted);
  }

  async events(id) {
    return (this.sessions.get(id)?.events ?? []).map(plainEvent);
  }

  async put(meta) {
    const s = this.sessions.get(meta.id);
    if (s) s.meta = metaOf(meta);
    else this.sessions.set(meta.id, { meta: metaOf(meta), events: [] });
  }

  async append(id, seq, event) {
    const s = this.sessions.get(id);
    s.events.length = seq;
    s.events.push(plainEvent(event));
  }

  async removeEvent(id, seq) {
    this.sessions.get(id).events.length = seq;
  }

  async remove(id) {
    for (const [key, s] of this.sessions) if (s.deleted && key !== id) this.sessions.delete(key);
    if (this.sessions.get(id)) this.sessions.get(id).deleted = true;
  }

  async restore(id) {
    if (this.sessions.get(id)) this.sessions.get(id).deleted = false;
  }

  async putSessions(sessions) {
    for (const s of sessions) this.sessions.set(s.id, { meta: metaOf(s), events: s.events.map(plainEvent) });
  }
}
