// The SQLite store on real files in a temporary folder: sessions and taps
// kept across reopening, the first schema's file upgraded, a corrupted file
// moved aside, a locked file reported and counting that goes on in memory,
// and a process killed in the middle of a burst of taps losing none it
// acknowledged.
#include "records/counter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(__unix__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zq::records {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named from gtest's random seed and the test's name, and deletes
// it with its contents on destruction so that tests never see each other's files.
class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("zq-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run left behind if it stopped before the destructor ran.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const char* name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

Event Tap(EventKind kind, int units = 0) {
    Event e;
    e.at = 1'797'182'535'120;
    e.kind = kind;
    e.units = units;
    return e;
}

Session NewSession(const char* name) {
    Session s;
    // Hashing the name gives each name the same id every time within a run, so sessions with
    // different names get separate ids here.
    s.id = MakeId(42, static_cast<std::uint64_t>(std::hash<std::string>()(name)));
    s.name = name;
    s.date = "2026-12-13";
    return s;
}

TEST(StoreTest, SessionsAndTapsSurviveReopening) {
    TempDir dir;
    const std::string file = dir.File("sessions.sqlite");
    Session a = NewSession("駅前 123番台");
    {
        // The trailing numbers passed to Open, Create, Tap and the other calls increase through
        // the test; the list order checked later depends on the order of the change times.
        Store::Opened o = Store::Open(file, 1);
        ASSERT_TRUE(o.store) << o.detail;
        EXPECT_EQ(o.problem, StoreProblem::None);
        ASSERT_TRUE(o.store->Create(a, 10));
        Counter c(a, o.store.get());
        for (EventKind k : {EventKind::Big, EventKind::Miss, EventKind::Miss, EventKind::Cherry})
            EXPECT_TRUE(c.Tap(Tap(k), 11).saved);
        EXPECT_TRUE(c.Tap(Tap(EventKind::Win, 3), 12).saved);
        // The win at 321 used the first miss and this one uses the second; the next win finds no
        // unused miss and is refused.
        EXPECT_EQ(c.Tap(Tap(EventKind::Win), 12).refusal, TapRefusal::None);
        EXPECT_EQ(c.Tap(Tap(EventKind::Win), 12).refusal, TapRefusal::WinWithoutMiss);
        // Undo drops the second win, leaving five events: Big, two Miss, Cherry and the win with 3
        // units.
        EXPECT_TRUE(c.Undo(13));  // the second win
        EXPECT_TRUE(o.store->Rename(a.id, "駅前 124番台", 14));
        EXPECT_TRUE(o.store->SetNotes(a.id, "角台", 14));
        // a takes the counter's copy so that the comparison after reopening uses the events as
        // tapped, not the empty session that was created.
        a = c.session();
        // Created at time 5, before a's later changes, so a is expected first in the list.
        ASSERT_TRUE(o.store->Create(NewSession("other"), 5));
    }
    // The first store was destroyed at the end of the block, so everything checked from here on is
    // read back from the file.
    Store::Opened o = Store::Open(file, 2);
    ASSERT_TRUE(o.store);
    const std::optional<Session> back = o.store->Load(a.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->events, a.events);
    EXPECT_EQ(back->name, "駅前 124番台");
    EXPECT_EQ(back->notes, "角台");
    const auto list = o.store->List();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].id, a.id);  // the most recently changed first
    EXPECT_EQ((*list)[0].events, 5u);
    // Delete, and the undo of a delete: the same session made again.
    ASSERT_TRUE(o.store->Delete(a.id));
    EXPECT_EQ(o.store->Exists(a.id), false);
    // Creating again from the loaded copy brings back the deleted session with all of its taps.
    ASSERT_TRUE(o.store->Create(*back, 20));
    EXPECT_EQ(o.store->Load(a.id)->events, a.events);
    // Replace keeps one copy.
    Session changed = *back;
    changed.events.pop_back();
    // Replace overwrites the existing session of that id: four events are left, and there are
    // still two sessions.
    ASSERT_TRUE(o.store->Replace(changed, 21));
    EXPECT_EQ(o.store->Load(a.id)->events.size(), 4u);
    EXPECT_EQ(o.store->List()->size(), 2u);
    // Drafts.
    EXPECT_EQ(o.store->LoadDraft("estimate"), "");
    ASSERT_TRUE(o.store->SaveDraft("estimate", "{\"spins\":\"10\"}", 22));
    EXPECT_EQ(o.store->LoadDraft("estimate"), "{\"spins\":\"10\"}");
    EXPECT_EQ(o.store->IntegrityCheck(), "ok");
}

TEST(StoreTest, TheFirstSchemasFileIsUpgraded) {
    TempDir dir;
    const std::string file = dir.File("sessions.sqlite");
    fs::copy_file(std::string(ZQ_RECORDS_FIXTURES) + "/../fixtures/sessions-v1.sqlite", file);
    Store::Opened o = Store::Open(file, 1);
    ASSERT_TRUE(o.store) << o.detail;
    EXPECT_EQ(o.problem, StoreProblem::None);
    const auto list = o.store->List();
    ASSERT_TRUE(list && list->size() == 1u);
    EXPECT_EQ((*list)[0].name, "駅前ホール 123番台");
    EXPECT_EQ((*list)[0].notes, "メモ");
    EXPECT_EQ((*list)[0].updatedAt, 1797182541000);  // the last tap's time
    const std::optional<Session> s = o.store->Load("3f2a9c0e5b7d41a8a1c2e4f6b8d0a2c4");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->events.size(), 6u);
    EXPECT_EQ(s->events[2].units, 3);
    EXPECT_EQ(s->events[4].units, 0);
    const estimate::Observation obs = ObservationOf(*s);
    // Six events give 4 spins and 2 wins, so the wins in the old file still count as wins and not
    // as spins.
    EXPECT_EQ(obs.spins, 4u);
    EXPECT_EQ(obs.wins, 2u);
    // Saving succeeds only if the upgrade created the draft table.
    EXPECT_TRUE(o.store->SaveDraft("x", "y", 2));  // the second schema's table
    // The store is closed first, so the raw connection reads the version as the upgrade left it.
    o.store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), kStoreSchemaVersion);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(StoreTest, ACorruptedFileIsMovedAsideAndANewOneStarted) {
    TempDir dir;
    const std::string file = dir.File("sessions.sqlite");
    for (const std::string& junk :
         {std::string("not a database at all, just text\n"), std::string(4096, '\0')}) {
        SCOPED_TRACE(junk.size());
        { std::ofstream(file, std::ios::binary) << junk; }
        Store::Opened o = Store::Open(file, 1797182535000);
        ASSERT_TRUE(o.store) << o.detail;
        EXPECT_EQ(o.problem, StoreProblem::Corrupt);
        ASSERT_FALSE(o.movedAside.empty());
        std::ifstream kept(o.movedAside, std::ios::binary);
        std::stringstream ss;
        ss << kept.rdbuf();
        EXPECT_EQ(ss.str(), junk);  // kept as it was
        EXPECT_TRUE(o.store->Create(NewSession("after"), 1));
        EXPECT_EQ(o.store->IntegrityCheck(), "ok");
        o.store.reset();
        // Removes the moved-aside copy, the file and any -wal and -shm files, so that the next
        // round starts with no file.
        fs::remove(o.movedAside);
        fs::remove(file);
        fs::remove(file + "-wal");
        fs::remove(file + "-shm");
    }
    // A database that is not ours is not mixed into either.
    {
        sqlite3* db = nullptr;
        // A valid SQLite database with an unknown table must be reported as Corrupt rather than
        // adopted as a store.
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_EQ(Store::Open(file, 1).problem, StoreProblem::Corrupt);
}

TEST(StoreTest, AFolderThatCannotBeWrittenLeavesTheStoreClosed) {
    TempDir dir;
    // A missing folder gives no store, the ReadOnly problem and a non-empty Japanese message.
    Store::Opened missing = Store::Open(dir.File("no-such-folder/sessions.sqlite"), 1);
    EXPECT_FALSE(missing.store);
    EXPECT_EQ(missing.problem, StoreProblem::ReadOnly);
    EXPECT_FALSE(StoreProblemJa(missing.problem).empty());
#if defined(__unix__)
    if (geteuid() != 0) {  // root writes through permissions
        // Leaves the folder readable and enterable but not writable; owner_all is restored
        // afterwards so that TempDir can delete it.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        Store::Opened ro = Store::Open(dir.File("sessions.sqlite"), 1);
        EXPECT_FALSE(ro.store);
        EXPECT_EQ(ro.problem, StoreProblem::ReadOnly);
        fs::permissions(dir.path(), fs::perms::owner_all);
    }
#endif
}

TEST(StoreTest, ALockedFileIsReportedAndCountingGoesOnInMemory) {
    TempDir dir;
    const std::string file = dir.File("sessions.sqlite");
    Store::Opened o = Store::Open(file, 1);
    ASSERT_TRUE(o.store);
    const Session s = NewSession("locked");
    ASSERT_TRUE(o.store->Create(s, 1));
    Counter counter(s, o.store.get());
    EXPECT_TRUE(counter.Tap(Tap(EventKind::Miss), 2).saved);

    // Another program takes the file for writing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The exclusive transaction holds the file's lock until the rollback below, so both the second
    // Open and the counter's write fail with Locked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Store::Open(file, 3).problem, StoreProblem::Locked);
    // The tap is accepted and counted in memory even though it is not saved, and the counter stops
    // saving.
    const Counter::Outcome out = counter.Tap(Tap(EventKind::Win, 5), 3);
    EXPECT_EQ(out.refusal, TapRefusal::None);
    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(counter.Saving());
    EXPECT_EQ(counter.Problem(), StoreProblem::Locked);
    EXPECT_EQ(counter.tally().wins, 1u);  // counted all the same
    // Once saving has stopped, later taps are only kept in memory, making three events in all.
    EXPECT_FALSE(counter.Tap(Tap(EventKind::Big), 4).saved);
    EXPECT_EQ(counter.session().events.size(), 3u);

    // Released: saved again whole, nothing lost.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After the lock is released, SaveWhole writes the whole in-memory session, and the loaded
    // events must match it exactly.
    ASSERT_TRUE(counter.SaveWhole(5));
    EXPECT_TRUE(counter.Saving());
    EXPECT_EQ(o.store->Load(s.id)->events, counter.session().events);
}

#if defined(__unix__)
// Starts the helper tapping `count` taps into `file`, reads its
// acknowledgements until `killAfter` of them, then kills it with SIGKILL.
// Returns the last acknowledged tap's number.
std::size_t TapAndKill(const std::string& file, int count, int killAfter) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, stdout goes to the pipe's write end so that the helper's acknowledgements
        // reach the parent.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        const std::string n = std::to_string(count);
        execl(ZQ_TAP_HELPER, ZQ_TAP_HELPER, file.c_str(), n.c_str(), static_cast<char*>(nullptr));
        // _exit is reached only if execl fails; it ends the forked child without running the test
        // process's exit handlers.
        _exit(127);
    }
    close(fds[1]);
    std::size_t last = 0;
    int seen = 0;
    std::string line;
    char c;
    // Reads one byte at a time, builds lines and counts only those that start with "ack ",
    // stopping once killAfter have been seen.
    while (seen < killAfter && read(fds[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind("ack ", 0) == 0) {
            last = std::stoul(line.substr(4));
            ++seen;
        }
        line.clear();
    }
    // SIGKILL gives the helper no chance to finish a write or clean up, so the store sees only
    // what was already committed.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Acknowledgements written before the kill and not yet read.
    while (read(fds[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind("ack ", 0) == 0) last = std::stoul(line.substr(4));
        line.clear();
    }
    close(fds[0]);
    // If the helper finished all its taps before the kill, the round did not test a kill at all.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper ended first";
    return last;
}

TEST(StoreKillTest, EveryAcknowledgedTapSurvivesSigkill) {
    TempDir dir;
    const std::string file = dir.File("sessions.sqlite");
    std::size_t acknowledged = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Kills after 40, 77, 114 and 151 acknowledgements; the helper loads the same session each
        // round, so the session keeps growing across rounds.
        const std::size_t last = TapAndKill(file, 100000, 40 + 37 * round);
        // Acknowledgements are session sizes, so each round must get further than everything kept
        // so far.
        ASSERT_GT(last, acknowledged);
        acknowledged = last;
        Store::Opened o = Store::Open(file, 1);
        ASSERT_TRUE(o.store) << o.detail;
        EXPECT_EQ(o.problem, StoreProblem::None);
        EXPECT_EQ(o.store->IntegrityCheck(), "ok");
        const std::optional<Session> s = o.store->Load(MakeId(0x7a9, 1));
        ASSERT_TRUE(s);
        // Every acknowledged tap is there, in order; at most the one being
        // committed at the kill beyond them.
        ASSERT_GE(s->events.size(), acknowledged);
        EXPECT_LE(s->events.size(), acknowledged + 1);
        for (std::size_t i = 0; i < s->events.size(); ++i)
            ASSERT_EQ(s->events[i].at, 1'797'182'535'000 + static_cast<std::int64_t>(i));
        EXPECT_FALSE(FirstBadEvent(*s));
        // The next round starts from the actual size, which may include the one tap that was
        // committed but not acknowledged.
        acknowledged = s->events.size();
    }
}
#endif

}  // namespace
}  // namespace zq::records
