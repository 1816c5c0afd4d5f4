#pragma once
// The sessions' export document (docs/sessions.md, version 1): the writer and
// the reader. The reader takes hostile input: any byte string up to the size
// limit gives either every session, each checked field by field and event by
// event, or one error and nothing at all. It throws nothing for bad input,
// recurses no deeper than a small fixed depth and allocates no more than the
// text's size suggests.
//
// Plain C++ without threads or I/O: the web edition builds it too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/session.h"

namespace zq::records {

inline constexpr std::string_view kFormatName = "zqsim-sessions";
inline constexpr std::int64_t kFormatVersion = 1;
inline constexpr std::size_t kMaxDocumentBytes = 8u * 1024u * 1024u;

enum class ImportErrorCode {
    TooLarge,          // more than kMaxDocumentBytes: refused unread
    NotUtf8,           // the bytes are not UTF-8
    NotJson,           // a syntax error at `offset` (or nesting too deep)
    NotThisFormat,     // not an object whose "format" is kFormatName
    UnknownVersion,    // a "version" this reader does not know (`detail` holds it)
    MissingKey,        // a required key `field` is missing
    DuplicateKey,      // a key `field` given twice in one object
    WrongType,         // `field` has the wrong JSON type
    BadValue,          // `field` has a value outside its range or form
    TooMany,           // more sessions or events (`field`) than the format allows
    UnknownKind,       // an event's kind is not one of the format's (`detail` holds it)
    UnitsNotGranted,   // a win's units that no add-on column grants (`detail`)
    DuplicateId,       // two sessions of the file share an id
    ImpossibleCounts,  // the event at `event` would make the counts impossible (`refusal`)
};

struct ImportError {
    ImportErrorCode code = ImportErrorCode::NotJson;
    std::string field;                      // the key concerned ("version", "units", ...), if any
    std::optional<std::size_t> session;     // 0-based index in "sessions", if inside one
    std::optional<std::size_t> event;       // 0-based index in that session's "events"
    std::size_t offset = 0;                 // NotJson: byte offset of the fault
    TapRefusal refusal = TapRefusal::None;  // ImpossibleCounts: why
    std::string detail;  // the offending value as text (at most 40 code points), if useful
};

struct ImportResult {
    std::vector<Session> sessions;     // empty when `error` is set
    std::optional<ImportError> error;  // set: nothing of the file is to be imported
};

// Reads a whole document. A leading UTF-8 byte order mark is skipped.
ImportResult ReadSessions(std::string_view text);

// Writes `sessions` as a version 1 document; `exportedMs` is the time of the
// export (ms since 1970, UTC). The sessions are written as they are: a
// session that ReadSessions would refuse is the caller's fault.
std::string WriteSessions(const std::vector<Session>& sessions, std::int64_t exportedMs);

// ISO 8601 UTC text of a time in ms since 1970 ("2026-12-13T21:40:05Z").
std::string IsoUtc(std::int64_t ms);

// Japanese wording for the windows and the page, as plain text (it may quote
// the file's own text: show it as plain text, never as markup).
std::string DescribeJa(const ImportError& error);
// The same in English, for the command line ("session 1, event 3: ...").
std::string Describe(const ImportError& error);
// Why a tap is refused, one short Japanese sentence for the counting screens.
std::string RefusalJa(TapRefusal refusal);

}  // namespace zq::records
