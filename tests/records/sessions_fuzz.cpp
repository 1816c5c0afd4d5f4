// libFuzzer target for the sessions' export reader: any bytes give either
// sessions or one error, never a crash, a leak or undefined behaviour; what
// is read is written again and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "records/json_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zq::records;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ImportResult first = ReadSessions(text);
    if (first.error) {
        if (!first.sessions.empty()) std::abort();  // nothing partial
        if (DescribeJa(*first.error).empty()) std::abort();
        return 0;
    }
    if (first.sessions.empty()) std::abort();
    for (const Session& s : first.sessions) {
        if (FirstBadEvent(s)) std::abort();
        (void)ObservationOf(s);
    }
    const ImportResult again = ReadSessions(WriteSessions(first.sessions, 0));
    if (again.error || again.sessions != first.sessions) std::abort();
    return 0;
}
