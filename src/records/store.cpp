/*
 * Keeps counting sessions in one SQLite file. Open checks the file for write access, schema
 * version, a quick integrity check and foreign tables, prepares and upgrades it, and returns
 * either a Store or a problem; a corrupted file is moved aside and a new one started. Each writing
 * method runs its SQL in Transaction, which wraps the body in BEGIN IMMEDIATE and COMMIT and rolls
 * back when the body returns false. Bodies report failure through Fail, which fills problem_ and
 * detail_ for Problem() and Detail(). Events are keyed by a per-session seq, and InsertSession,
 * Append, RemoveLast and Load all order by it.
 */
#include "records/store.h"

#include "records/json_format.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace zq::records {
namespace {

// The first schema: sessions and their events.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  date TEXT NOT NULL,
  spin_mode TEXT NOT NULL CHECK (spin_mode IN ('taps', 'typed')),
  notes TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE events (
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  at INTEGER NOT NULL,
  kind TEXT NOT NULL,
  units INTEGER,
  value INTEGER,
  PRIMARY KEY (session_id, seq)
) WITHOUT ROWID;
)sql";

// The second: when a session last changed (the list's order), and the
// windows' drafts of unsaved input.
constexpr const char* kUpgradeToV2 = R"sql(
ALTER TABLE sessions ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
UPDATE sessions SET updated_at = MAX(created_at,
  COALESCE((SELECT MAX(at) FROM events WHERE events.session_id = sessions.id), 0));
CREATE TABLE drafts (
  name TEXT PRIMARY KEY,
  content TEXT NOT NULL,
  saved_at INTEGER NOT NULL
);
)sql";

// Masking with 0xFF turns an extended code (Open switches extended codes on) into its primary
// code, so SQLITE_BUSY_SNAPSHOT still reads as SQLITE_BUSY and maps to Locked; ROW and DONE count
// as success.
StoreProblem ProblemOf(int code) {
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW:
            return StoreProblem::None;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return StoreProblem::ReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreProblem::Locked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreProblem::Corrupt;
        default:
            return StoreProblem::Failed;
    }
}

// A prepared statement that finalises itself.
class Statement {
  public:
    // The prepare's result is kept in code_; after a failed prepare, Step returns that code
    // without stepping.
    Statement(sqlite3* db, const char* sql) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Code() const { return code_; }
    // Ready to run again with new values.
    void Reset() {
        // Clears the old values and turns a finished ROW or DONE back into OK so the next Step
        // runs, while an error code stays and keeps Step from running.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        if (code_ == SQLITE_ROW || code_ == SQLITE_DONE) code_ = SQLITE_OK;
    }
    Statement& Bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string such as the kind name
        // built in BindEvent may be destroyed before Step.
        Check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(s_, i, v));
        return *this;
    }
    Statement& BindNull(int i) {
        Check(sqlite3_bind_null(s_, i));
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error (also an earlier bind's or prepare's).
    int Step() {
        // A failed prepare or bind was stored in code_ by Check, so it surfaces here as the step's
        // result and callers need to test only one code.
        if (code_ != SQLITE_OK && code_ != SQLITE_ROW && code_ != SQLITE_DONE) return code_;
        code_ = sqlite3_step(s_);
        return code_;
    }
    std::string Text(int col) const {
        const auto* p = sqlite3_column_text(s_, col);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
                 : std::string();
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

  private:
    // Only the first failure is kept, so Step reports the earliest cause rather than a later
    // bind's.
    void Check(int code) {
        if (code_ == SQLITE_OK && code != SQLITE_OK) code_ = code;
    }
    sqlite3_stmt* s_ = nullptr;
    int code_ = SQLITE_OK;
};

// Runs every statement of `sql`; SQLITE_OK or the first error.
int ExecAll(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Gives the first column of the first row and sets code to OK. When there is no row, it gives
// nullopt and leaves the step's code, either an error or SQLITE_DONE, for the caller to map.
std::optional<std::int64_t> PragmaInt(sqlite3* db, const char* sql, int& code) {
    Statement s(db, sql);
    code = s.Step();
    if (code != SQLITE_ROW) return std::nullopt;
    code = SQLITE_OK;
    return s.Int(0);
}

// A path from UTF-8 text (SQLite's file names are UTF-8 on every system;
// Windows' narrow calls would read them in the local code page).
std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Binds an event's at, kind, units and value from parameter `first` on.
void BindEvent(Statement& s, int first, const Event& e) {
    // units is stored only for a Win with nonzero units and value only for Spins; every other case
    // is NULL, which Load reads back as 0. For example, a Win with units 0 is stored as NULL and
    // comes back as 0.
    s.Bind(first, e.at).Bind(first + 1, std::string(KindName(e.kind)));
    if (e.kind == EventKind::Win && e.units != 0)
        s.Bind(first + 2, std::int64_t{e.units});
    else
        s.BindNull(first + 2);
    if (e.kind == EventKind::Spins)
        s.Bind(first + 3, static_cast<std::int64_t>(e.value));
    else
        s.BindNull(first + 3);
}

// These two texts are the only ones the spin_mode CHECK in kSchemaV1 accepts.
std::string ModeName(SpinMode mode) {
    return mode == SpinMode::Taps ? "taps" : "typed";
}

}  // namespace

std::string StoreProblemJa(StoreProblem problem) {
    switch (problem) {
        case StoreProblem::None:
            return {};
        case StoreProblem::ReadOnly:
            return "記録のファイルに書き込めません (読み取り専用)。";
        case StoreProblem::Locked:
            return "記録のファイルがほかのプログラムに使われています。";
        case StoreProblem::Corrupt:
            return "記録のファイルが壊れています。";
        case StoreProblem::TooNew:
            return "記録のファイルがこのプログラムより新しい版で書かれています。";
        case StoreProblem::Failed:
            return "記録のファイルに書き込めませんでした。";
    }
    return {};
}

Store::Opened Store::Open(const std::string& path, std::int64_t nowMs) {
    Opened result;
    // Closes the handle, clears the store and records the problem. The detail is the handle's
    // message when a handle exists, otherwise the generic text for the code.
    const auto fail = [&](sqlite3* db, StoreProblem problem, int code) {
        result.problem = problem;
        result.detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        if (code == SQLITE_OK && problem == StoreProblem::Corrupt)
            result.detail = "integrity check";
        sqlite3_close(db);
        result.store.reset();
        return std::move(result);
    };
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so fail is given db in order to
    // close it.
    if (code != SQLITE_OK) return fail(db, ProblemOf(code), code);
    // Extended codes are the reason ProblemOf masks. The busy timeout makes a locked file wait up
    // to 1000 ms before SQLITE_BUSY turns into Locked.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    // SQLite quietly opens a write-protected file for reading only.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail(db, StoreProblem::ReadOnly, SQLITE_READONLY);

    // Reading user_version is the first read of the file, so a file that is not a database fails
    // here with NOTADB and is treated as Corrupt.
    std::optional<std::int64_t> version = PragmaInt(db, "PRAGMA user_version", code);
    StoreProblem problem = ProblemOf(code);
    if (problem == StoreProblem::None) {
        // foreign_keys=ON is what makes the ON DELETE CASCADE on events take effect, which Delete
        // and Replace rely on to remove a session's events.
        code = ExecAll(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                       "PRAGMA foreign_keys=ON;");
        problem = ProblemOf(code);
    }
    if (problem == StoreProblem::None) {
        // A sound file's first quick_check row is "ok"; any other text marks the file Corrupt.
        Statement check(db, "PRAGMA quick_check");
        code = check.Step();
        problem = ProblemOf(code);
        if (problem == StoreProblem::None && check.Text(0) != "ok") problem = StoreProblem::Corrupt;
    }
    std::int64_t tables = 0;
    if (problem == StoreProblem::None) {
        tables = PragmaInt(db, "SELECT count(*) FROM sqlite_master", code).value_or(0);
        problem = ProblemOf(code);
        // A database that is not ours (no version, yet tables): not to be mixed into.
        if (problem == StoreProblem::None && *version == 0 && tables > 0)
            problem = StoreProblem::Corrupt;
    }
    // The handle is closed before renaming. The main file, its -wal and its -shm are each renamed
    // with the same suffix, so the log stays beside its database. Colons in the stamp become
    // dashes because Windows forbids them in file names, so hh:mm:ss becomes hh-mm-ss. The path is
    // then opened afresh; if that succeeds, the usable store still reports Corrupt together with
    // movedAside.
    if (problem == StoreProblem::Corrupt) {
        sqlite3_close(db);
        // Kept beside the new file under a name of its own, with its log.
        std::string stamp = IsoUtc(nowMs);
        for (char& c : stamp)
            if (c == ':') c = '-';
        result.movedAside = path + ".corrupt-" + stamp;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::filesystem::path from = PathOf(path + suffix);
            std::error_code error;
            if (!std::filesystem::exists(from, error)) continue;
            std::filesystem::rename(from, PathOf(result.movedAside + suffix), error);
            if (error) return fail(nullptr, StoreProblem::Failed, SQLITE_IOERR);
        }
        Opened fresh = Open(path, nowMs);
        if (fresh.store) {
            fresh.problem = StoreProblem::Corrupt;  // said once, with where the old file went
            fresh.movedAside = result.movedAside;
        }
        return fresh;
    }
    if (problem != StoreProblem::None) return fail(db, problem, code);
    // Checked before any write, so a newer file is left exactly as found.
    if (*version > kStoreSchemaVersion) return fail(db, StoreProblem::TooNew, SQLITE_OK);

    // Create or upgrade in one transaction; BEGIN IMMEDIATE also proves the
    // file writable and not held by another program.
    code = ExecAll(db, "BEGIN IMMEDIATE");
    // Version 0 (a new file) gets the first schema and then falls into the upgrade, so a new file
    // and an old one end at the same schema. A file already at version 2 skips both and only has
    // user_version rewritten. Any failure rolls back and leaves the old version in place.
    if (code == SQLITE_OK) {
        if (*version == 0) {
            code = ExecAll(db, kSchemaV1);
            version = 1;
        }
        if (code == SQLITE_OK && *version == 1) code = ExecAll(db, kUpgradeToV2);
        if (code == SQLITE_OK) {
            const std::string set = "PRAGMA user_version=" + std::to_string(kStoreSchemaVersion);
            code = ExecAll(db, set.c_str());
        }
        // COMMIT runs only if every step succeeded; when COMMIT itself fails, the ROLLBACK below
        // undoes the open transaction.
        code = code == SQLITE_OK ? ExecAll(db, "COMMIT") : code;
        if (code != SQLITE_OK) ExecAll(db, "ROLLBACK");
    }
    if (code != SQLITE_OK) return fail(db, ProblemOf(code), code);
    // The Store owns db from here on and closes it in its destructor.
    result.store.reset(new Store(db, path));
    return result;
}

Store::~Store() {
    sqlite3_close(db_);
}

// Fail is only called on a code the caller did not expect, so a code that ProblemOf counts as
// success is still reported as Failed. Returning false lets callers write `code == SQLITE_DONE ||
// Fail(code)`.
bool Store::Fail(int code) {
    problem_ = ProblemOf(code);
    if (problem_ == StoreProblem::None) problem_ = StoreProblem::Failed;
    detail_ = sqlite3_errmsg(db_);
    return false;
}

bool Store::Exec(const char* sql) {
    const int code = ExecAll(db_, sql);
    return code == SQLITE_OK || Fail(code);
}

// BEGIN IMMEDIATE takes the write lock at the start, so a locked file fails before the body runs.
// A false body keeps the problem that Fail set. Only a committed transaction clears problem_ and
// detail_; read methods never clear them.
template <class Body>
bool Store::Transaction(Body&& body) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    if (!body()) {
        ExecAll(db_, "ROLLBACK");
        return false;
    }
    const int code = ExecAll(db_, "COMMIT");
    if (code != SQLITE_OK) {
        Fail(code);
        ExecAll(db_, "ROLLBACK");
        return false;
    }
    problem_ = StoreProblem::None;
    detail_.clear();
    return true;
}

// updated_at sets List's order. An id with no row updates nothing and still succeeds.
bool Store::Touch(const std::string& id, std::int64_t nowMs) {
    Statement s(db_, "UPDATE sessions SET updated_at = ?2 WHERE id = ?1");
    s.Bind(1, id).Bind(2, nowMs);
    const int code = s.Step();
    return code == SQLITE_DONE || Fail(code);
}

// created_at and updated_at both take ?6. Events get seq 1..n in vector order, and Append
// continues from MAX(seq)+1, so later taps follow the imported ones. An id already present fails
// the primary key and goes through Fail.
bool Store::InsertSession(const Session& session, std::int64_t nowMs) {
    Statement s(db_,
                "INSERT INTO sessions (id, name, date, spin_mode, notes, created_at, "
                "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6)");
    s.Bind(1, session.id)
        .Bind(2, session.name)
        .Bind(3, session.date)
        .Bind(4, ModeName(session.spinMode))
        .Bind(5, session.notes)
        .Bind(6, nowMs);
    const int code = s.Step();
    if (code != SQLITE_DONE) return Fail(code);
    Statement row(db_,
                  "INSERT INTO events (session_id, seq, at, kind, units, value) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    std::int64_t seq = 0;
    for (const Event& e : session.events) {
        row.Reset();
        BindEvent(row.Bind(1, session.id).Bind(2, ++seq), 3, e);
        const int rowCode = row.Step();
        if (rowCode != SQLITE_DONE) return Fail(rowCode);
    }
    return true;
}

// If any event row fails, the session row inserted before it is rolled back with it.
bool Store::Create(const Session& session, std::int64_t nowMs) {
    return Transaction([&] { return InsertSession(session, nowMs); });
}

// Deleting cascades to the old events, and deleting an id that is not there still returns DONE, so
// Replace also serves as an insert. The reinsert sets created_at to nowMs.
bool Store::Replace(const Session& session, std::int64_t nowMs) {
    return Transaction([&] {
        Statement del(db_, "DELETE FROM sessions WHERE id = ?1");
        del.Bind(1, session.id);
        const int code = del.Step();
        return (code == SQLITE_DONE || Fail(code)) && InsertSession(session, nowMs);
    });
}

// The next seq is computed inside the same locked transaction, and the first event of a session
// gets 1 because COALESCE turns the empty MAX into 0. With foreign keys on, an unknown session id
// fails the REFERENCES constraint.
bool Store::Append(const std::string& id, const Event& e, std::int64_t nowMs) {
    return Transaction([&] {
        Statement s(db_,
                    "INSERT INTO events (session_id, seq, at, kind, units, value) VALUES (?1, "
                    "(SELECT COALESCE(MAX(seq), 0) + 1 FROM events WHERE session_id = ?1), ?2, "
                    "?3, ?4, ?5)");
        BindEvent(s.Bind(1, id), 2, e);
        const int code = s.Step();
        return (code == SQLITE_DONE || Fail(code)) && Touch(id, nowMs);
    });
}

// Removes the highest seq. On a session with no events the subquery is NULL, nothing is deleted,
// DONE is returned and Touch still runs.
bool Store::RemoveLast(const std::string& id, std::int64_t nowMs) {
    return Transaction([&] {
        Statement s(db_,
                    "DELETE FROM events WHERE session_id = ?1 AND seq = "
                    "(SELECT MAX(seq) FROM events WHERE session_id = ?1)");
        s.Bind(1, id);
        const int code = s.Step();
        return (code == SQLITE_DONE || Fail(code)) && Touch(id, nowMs);
    });
}

// sql must take the id as ?1 and the new value as ?2, as every caller's statement does.
bool Store::SetField(const char* sql, const std::string& id, const std::string& value,
                     std::int64_t nowMs) {
    return Transaction([&] {
        Statement s(db_, sql);
        s.Bind(1, id).Bind(2, value);
        const int code = s.Step();
        return (code == SQLITE_DONE || Fail(code)) && Touch(id, nowMs);
    });
}

bool Store::Rename(const std::string& id, const std::string& name, std::int64_t nowMs) {
    return SetField("UPDATE sessions SET name = ?2 WHERE id = ?1", id, name, nowMs);
}

bool Store::SetNotes(const std::string& id, const std::string& notes, std::int64_t nowMs) {
    return SetField("UPDATE sessions SET notes = ?2 WHERE id = ?1", id, notes, nowMs);
}

bool Store::SetSpinMode(const std::string& id, SpinMode mode, std::int64_t nowMs) {
    return SetField("UPDATE sessions SET spin_mode = ?2 WHERE id = ?1", id, ModeName(mode), nowMs);
}

// No Touch here, because the row is gone; the cascade removes its events.
bool Store::Delete(const std::string& id) {
    return Transaction([&] {
        Statement s(db_, "DELETE FROM sessions WHERE id = ?1");
        s.Bind(1, id);
        const int code = s.Step();
        return code == SQLITE_DONE || Fail(code);
    });
}

// The event count comes from a correlated subquery, so events need not be loaded. The final sort
// on id gives a stable order when both times are equal. Any spin_mode other than "typed" is read
// as Taps.
std::optional<std::vector<SessionSummary>> Store::List() {
    Statement s(db_,
                "SELECT id, name, date, spin_mode, notes, created_at, updated_at, "
                "(SELECT count(*) FROM events WHERE session_id = id) FROM sessions "
                "ORDER BY updated_at DESC, created_at DESC, id");
    std::vector<SessionSummary> out;
    int code;
    while ((code = s.Step()) == SQLITE_ROW) {
        SessionSummary row;
        row.id = s.Text(0);
        row.name = s.Text(1);
        row.date = s.Text(2);
        row.spinMode = s.Text(3) == "typed" ? SpinMode::Typed : SpinMode::Taps;
        row.notes = s.Text(4);
        row.createdAt = s.Int(5);
        row.updatedAt = s.Int(6);
        row.events = static_cast<std::size_t>(s.Int(7));
        out.push_back(std::move(row));
    }
    if (code != SQLITE_DONE) {
        Fail(code);
        return std::nullopt;
    }
    return out;
}

// Three outcomes: true, false, or nullopt with the cause in Problem().
std::optional<bool> Store::Exists(const std::string& id) {
    Statement s(db_, "SELECT 1 FROM sessions WHERE id = ?1");
    s.Bind(1, id);
    const int code = s.Step();
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    Fail(code);
    return std::nullopt;
}

// A missing id returns nullopt without calling Fail. An unknown kind text returns nullopt with
// Corrupt and the text in the detail. NULL units and value become 0, the same mapping that
// BindEvent stores.
std::optional<Session> Store::Load(const std::string& id) {
    Statement head(db_, "SELECT name, date, spin_mode, notes FROM sessions WHERE id = ?1");
    head.Bind(1, id);
    int code = head.Step();
    if (code != SQLITE_ROW) {
        if (code != SQLITE_DONE) Fail(code);
        return std::nullopt;
    }
    Session session;
    session.id = id;
    session.name = head.Text(0);
    session.date = head.Text(1);
    session.spinMode = head.Text(2) == "typed" ? SpinMode::Typed : SpinMode::Taps;
    session.notes = head.Text(3);
    Statement rows(db_,
                   "SELECT at, kind, units, value FROM events WHERE session_id = ?1 "
                   "ORDER BY seq");
    rows.Bind(1, id);
    while ((code = rows.Step()) == SQLITE_ROW) {
        Event e;
        e.at = rows.Int(0);
        const std::optional<EventKind> kind = KindFromName(rows.Text(1));
        if (!kind) {
            problem_ = StoreProblem::Corrupt;
            detail_ = "unknown event kind " + rows.Text(1);
            return std::nullopt;
        }
        e.kind = *kind;
        e.units = rows.IsNull(2) ? 0 : static_cast<int>(rows.Int(2));
        e.value = rows.IsNull(3) ? 0 : static_cast<std::uint64_t>(rows.Int(3));
        session.events.push_back(e);
    }
    if (code != SQLITE_DONE) {
        Fail(code);
        return std::nullopt;
    }
    return session;
}

// name is the drafts primary key, so INSERT OR REPLACE overwrites the window's previous draft.
bool Store::SaveDraft(const std::string& name, const std::string& content, std::int64_t nowMs) {
    return Transaction([&] {
        Statement s(db_,
                    "INSERT OR REPLACE INTO drafts (name, content, saved_at) "
                    "VALUES (?1, ?2, ?3)");
        s.Bind(1, name).Bind(2, content).Bind(3, nowMs);
        const int code = s.Step();
        return code == SQLITE_DONE || Fail(code);
    });
}

// A missing draft gives "" just like an empty saved one, and only a database error gives nullopt.
std::optional<std::string> Store::LoadDraft(const std::string& name) {
    Statement s(db_, "SELECT content FROM drafts WHERE name = ?1");
    s.Bind(1, name);
    const int code = s.Step();
    if (code == SQLITE_ROW) return s.Text(0);
    if (code == SQLITE_DONE) return std::string();
    Fail(code);
    return std::nullopt;
}

bool Store::DeleteDraft(const std::string& name) {
    return Transaction([&] {
        Statement s(db_, "DELETE FROM drafts WHERE name = ?1");
        s.Bind(1, name);
        const int code = s.Step();
        return code == SQLITE_DONE || Fail(code);
    });
}

// Joins every row with newlines; a sound file yields the single row "ok". A step error returns
// SQLite's message prefixed with "error: " in place of the verdict.
std::string Store::IntegrityCheck() {
    Statement s(db_, "PRAGMA integrity_check");
    std::string out;
    int code;
    while ((code = s.Step()) == SQLITE_ROW) {
        if (!out.empty()) out += '\n';
        out += s.Text(0);
    }
    if (code != SQLITE_DONE) return std::string("error: ") + sqlite3_errmsg(db_);
    return out;
}

}  // namespace zq::records
