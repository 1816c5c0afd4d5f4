#pragma once
// The desktop's store of counting sessions: one SQLite file (write-ahead
// logging, full sync), every tap its own committed transaction, so that a tap
// the screen shows as counted survives the program being killed at any
// moment, and a power cut too.
//
// The file carries its schema's version (PRAGMA user_version); Open upgrades
// an older one in place. A file that cannot be used is reported, never
// papered over: a corrupted one is moved aside (kept, renamed) and a new one
// started; a read-only or locked one leaves the store closed, and the caller
// keeps counting in memory and says that counts are not being saved.
//
// The SQLite C API directly (no Qt): the store, its tests and the crash
// helper need no event loop, and the errors keep SQLite's own codes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/session.h"

struct sqlite3;

namespace zq::records {

inline constexpr int kStoreSchemaVersion = 2;

enum class StoreProblem {
    None,
    ReadOnly,  // the file or its folder refuses writing
    Locked,    // another program holds the file
    Corrupt,   // the file was not a database or failed its check: moved aside, a new one made
    TooNew,    // written by a newer version of the program: left untouched
    Failed,    // any other failure (disk full, I/O error): `detail` has SQLite's words
};

// What a session list shows without loading the events.
struct SessionSummary {
    std::string id, name, date, notes;
    SpinMode spinMode = SpinMode::Taps;
    std::int64_t createdAt = 0, updatedAt = 0;  // ms since 1970
    std::size_t events = 0;
};

class Store {
  public:
    struct Opened;
    // Opens (creating or upgrading) the store at `path`; its folder must exist.
    // `nowMs` names a corrupted file moved aside.
    static Opened Open(const std::string& path, std::int64_t nowMs);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Each call is one transaction, committed when it returns true. On false,
    // Problem() and Detail() say why and nothing of the call is stored.
    bool Create(const Session& session, std::int64_t nowMs);  // the session and its events
    bool Append(const std::string& id, const Event& event, std::int64_t nowMs);
    bool RemoveLast(const std::string& id, std::int64_t nowMs);  // undo of the last event
    bool Rename(const std::string& id, const std::string& name, std::int64_t nowMs);
    bool SetNotes(const std::string& id, const std::string& notes, std::int64_t nowMs);
    bool SetSpinMode(const std::string& id, SpinMode mode, std::int64_t nowMs);
    bool Delete(const std::string& id);
    // Replaces the session of the same id (an import the player agreed to).
    bool Replace(const Session& session, std::int64_t nowMs);

    std::optional<std::vector<SessionSummary>> List();  // newest first
    std::optional<Session> Load(const std::string& id);
    std::optional<bool> Exists(const std::string& id);

    // A named draft (a window's unsaved input), replaced on each save.
    bool SaveDraft(const std::string& name, const std::string& content, std::int64_t nowMs);
    std::optional<std::string> LoadDraft(const std::string& name);  // "" when none
    bool DeleteDraft(const std::string& name);

    // PRAGMA integrity_check's verdict: "ok" for a sound file.
    std::string IntegrityCheck();

    StoreProblem Problem() const { return problem_; }
    const std::string& Detail() const { return detail_; }
    const std::string& Path() const { return path_; }

  private:
    Store(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    bool Fail(int code);
    bool Exec(const char* sql);
    bool Touch(const std::string& id, std::int64_t nowMs);
    bool SetField(const char* sql, const std::string& id, const std::string& value,
                  std::int64_t nowMs);
    bool InsertSession(const Session& session, std::int64_t nowMs);
    template <class Body>
    bool Transaction(Body&& body);

    sqlite3* db_;
    std::string path_;
    StoreProblem problem_ = StoreProblem::None;
    std::string detail_;
};

struct Store::Opened {
    std::unique_ptr<Store> store;  // null when the file cannot be used
    StoreProblem problem = StoreProblem::None;
    std::string detail;      // SQLite's words, for the curious
    std::string movedAside;  // Corrupt: where the old file now is
};

// The Japanese sentence a window shows for a problem (empty for None).
std::string StoreProblemJa(StoreProblem problem);

}  // namespace zq::records
