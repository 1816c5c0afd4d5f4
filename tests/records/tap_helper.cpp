// Taps a burst into a session of the store as fast as it can, printing
// "ack N" once the N-th tap of the session is committed. The kill test stops
// it with SIGKILL somewhere in the burst.
//   records_tap_helper FILE COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/counter.h"

int main(int argc, char** argv) {
    using namespace zq::records;
    if (argc != 3) {
        std::fprintf(stderr, "usage: records_tap_helper FILE COUNT\n");
        return 2;
    }
    Store::Opened opened = Store::Open(argv[1], 0);
    if (!opened.store) {
        std::fprintf(stderr, "records_tap_helper: %s\n", opened.detail.c_str());
        return 1;
    }
    Store& store = *opened.store;
    const std::string id = MakeId(0x7a9, 1);
    std::optional<Session> session = store.Load(id);
    if (!session) {
        Session fresh;
        fresh.id = id;
        fresh.name = "kill test";
        fresh.date = "2026-12-13";
        if (!store.Create(fresh, 0)) return 1;
        session = fresh;
    }
    Counter counter(*session, &store);
    const long count = std::strtol(argv[2], nullptr, 10);
    for (long i = 0; i < count; ++i) {
        Event e;
        e.at = 1'797'182'535'000 + static_cast<std::int64_t>(counter.session().events.size());
        e.kind = i % 3 == 2 ? EventKind::Miss : EventKind::Coin15;
        const Counter::Outcome out = counter.Tap(e, e.at);
        if (!out.saved) {
            std::fprintf(stderr, "records_tap_helper: not saved: %s\n", store.Detail().c_str());
            return 1;
        }
        std::printf("ack %zu\n", counter.session().events.size());
        std::fflush(stdout);
    }
    return 0;
}
