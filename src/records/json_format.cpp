/*
 * Reads and writes the sessions file as JSON. ReadSessions runs one Reader over the same text
 * three times. The first pass checks that the whole text is JSON and throws the values away. The
 * second notes the top-level keys and remembers where the sessions array starts. The third jumps
 * back to that array and reads each session and event into typed values, checking each one whole.
 * Reading stops at the first fault, which is kept as an ImportError with its session, event and
 * byte position; Describe and DescribeJa turn that into English or Japanese text. WriteSessions
 * emits the same keys in a fixed order and layout.
 */
#include "records/json_format.h"

#include <array>
#include <cstdio>
#include <utility>

namespace zq::records {
namespace {

// Nesting the reader follows before it calls a text broken: the format needs
// four levels (document, sessions, session, events, event); unknown keys may
// hold a little more.
constexpr int kMaxDepth = 32;
// The number of code points of an offending value kept in an error's detail; a longer value is cut
// and ends in "…".
constexpr std::size_t kDetailChars = 40;

// A JSON number as the format reads it: whole numbers are written without a
// fraction or an exponent.
struct Number {
    bool negative = false;
    bool whole = true;        // no fraction, no exponent
    bool overflow = false;    // more than 2^64 - 1 in magnitude
    std::uint64_t value = 0;  // the magnitude when whole and not overflowing
    // The raw characters of the number, used only as the detail of error messages.
    std::string_view text;
};

// First `max` code points of valid UTF-8 text, with "…" when cut.
std::string Shortened(std::string_view s, std::size_t max) {
    // i counts bytes and n counts code points; the lead byte decides each sequence's length. For
    // example, 設定１ with max 2 stops at i = 6 and becomes 設定….
    std::size_t i = 0, n = 0;
    while (i < s.size() && n < max) {
        const auto c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++n;
    }
    // The whole text fits, so no ellipsis is added.
    if (i >= s.size()) return std::string(s);
    return std::string(s.substr(0, i)) + "…";
}

// Standard UTF-8 encoding into one to four bytes; for example, U+3042 becomes E3 81 82.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Control characters other than those `allowed` ("\n\t" for the notes).
bool HasControl(std::string_view s, std::string_view allowed) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // DEL (0x7F) counts as a control character as well; only the bytes listed in allowed pass.
        if ((u < 0x20 || u == 0x7F) && allowed.find(c) == std::string_view::npos) return true;
    }
    return false;
}

// A recursive-descent reader over the text. Every method returns false on
// the first fault and leaves the fault in `error`; nothing throws.
class Reader {
  public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Holds only the first fault; pos is a byte offset into the text, and session and event are
    // indices that the callers set while inside those arrays.
    std::optional<ImportError> error;
    std::size_t pos = 0;
    std::optional<std::size_t> session, event;  // where the reader is, for errors

    // Whitespace is skipped before the test, so trailing whitespace after the document is
    // accepted.
    bool AtEnd() {
        Ws();
        return pos == s_.size();
    }
    char Next() {
        Ws();
        // Returns '\0' at the end of the text; no JSON value or delimiter starts with it, so every
        // caller fails there.
        return pos < s_.size() ? s_[pos] : '\0';
    }

    bool Fail(ImportErrorCode code, std::string field = {}, std::string detail = {}) {
        // Only the first fault is recorded; later calls while the callers unwind only return
        // false, so the first cause is never overwritten.
        if (!error) {
            ImportError e;
            e.code = code;
            e.field = std::move(field);
            e.session = session;
            e.event = event;
            // The offset is the byte position at the moment of failure; both Describe functions
            // show it counted from 1.
            e.offset = pos;
            e.detail = std::move(detail);
            error = std::move(e);
        }
        return false;
    }
    bool Syntax() { return Fail(ImportErrorCode::NotJson); }

    // Any value, checked and thrown away.
    bool Skip(int depth) {
        // The depth limit bounds the recursion, so text nested too deeply is called NotJson
        // instead of recursing without end.
        if (depth > kMaxDepth) return Syntax();
        switch (Next()) {
            case '{':
                return Object([&](const std::string&) { return Skip(depth + 1); });
            case '[':
                return Array([&](std::size_t) { return Skip(depth + 1); });
            case '"':
                return String(nullptr);
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            // Anything that starts no other value goes to the number reader, which reports Syntax
            // for a stray character.
            default: {
                Number n;
                return ReadNumber(n);
            }
        }
    }

    // Calls member(key) at each member's value; member consumes the value.
    template <class Member>
    bool Object(Member&& member) {
        if (Next() != '{') return Syntax();
        ++pos;
        if (Next() == '}') {
            ++pos;
            return true;
        }
        std::string key;
        for (;;) {
            // A trailing comma fails here, because after ',' the next token must be a key's
            // opening quote.
            if (Next() != '"' || !String(&key)) return Syntax();
            if (Next() != ':') return Syntax();
            ++pos;
            Ws();
            // The member callback must consume exactly one value; after it, only ',' or '}' may
            // follow.
            if (!member(std::as_const(key))) return false;
            const char c = Next();
            ++pos;
            if (c == '}') return true;
            if (c != ',') return Syntax();
        }
    }

    template <class Element>
    bool Array(Element&& element) {
        if (Next() != '[') return Syntax();
        ++pos;
        if (Next() == ']') {
            ++pos;
            return true;
        }
        // Each element gets its index so callers can record where they are and cap the count. A
        // trailing comma fails because ']' reaches the number reader through Skip.
        for (std::size_t i = 0;; ++i) {
            Ws();
            if (!element(i)) return false;
            const char c = Next();
            ++pos;
            if (c == ']') return true;
            if (c != ',') return Syntax();
        }
    }

    // A string at pos, decoded into *out (nullptr: only checked).
    bool String(std::string* out) {
        // The caller has already seen the opening quote through Next(); pos still points at it.
        if (out) out->clear();
        ++pos;  // the opening quote
        while (pos < s_.size()) {
            const char c = s_[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            // Raw bytes below 0x20 inside a string are refused, as JSON requires them to be
            // escaped.
            if (static_cast<unsigned char>(c) < 0x20) return Syntax();
            if (c != '\\') {
                // Copy a run of plain bytes at once.
                std::size_t end = pos + 1;
                while (end < s_.size() && s_[end] != '"' && s_[end] != '\\' &&
                       static_cast<unsigned char>(s_[end]) >= 0x20)
                    ++end;
                if (out) out->append(s_.substr(pos, end - pos));
                pos = end;
                continue;
            }
            // A backslash as the last byte of the text is a syntax error.
            if (++pos >= s_.size()) return Syntax();
            const char e = s_[pos++];
            char plain = 0;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    plain = e;
                    break;
                case 'b':
                    plain = '\b';
                    break;
                case 'f':
                    plain = '\f';
                    break;
                case 'n':
                    plain = '\n';
                    break;
                case 'r':
                    plain = '\r';
                    break;
                case 't':
                    plain = '\t';
                    break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!Hex4(cp)) return Syntax();
                    // A low surrogate with no high surrogate before it is refused.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return Syntax();  // a lone low surrogate
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (s_.substr(pos, 2) != "\\u") return Syntax();
                        pos += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return Syntax();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (out) AppendUtf8(*out, cp);
                    // The decoded code point is already appended, so the one-byte append after the
                    // switch is skipped.
                    continue;
                }
                default:
                    return Syntax();
            }
            if (out) *out += plain;
        }
        // The text ended before the closing quote.
        return Syntax();
    }

    // Follows the JSON grammar: an optional minus, then either a single 0 or digits without a
    // leading zero, then an optional fraction and exponent. In "012" only the 0 is read, and the
    // caller then fails on the 1.
    bool ReadNumber(Number& n) {
        const std::size_t start = pos;
        n = Number{};
        if (pos < s_.size() && s_[pos] == '-') {
            n.negative = true;
            ++pos;
        }
        if (pos >= s_.size() || !IsDigit(s_[pos])) return Syntax();
        if (s_[pos] == '0') {
            ++pos;
        } else {
            while (pos < s_.size() && IsDigit(s_[pos])) {
                const auto d = static_cast<std::uint64_t>(s_[pos] - '0');
                // Tested before multiplying: if value exceeds (2^64 - 1 - d) / 10, then value * 10
                // + d would not fit. With value = 1844674407370955161 and d = 6 the bound is
                // ...160, so overflow is set. Later digits keep wrapping, but the flag rules the
                // value out.
                if (n.value > (UINT64_MAX - d) / 10) n.overflow = true;
                n.value = n.value * 10 + d;
                ++pos;
            }
        }
        // Digits of a fraction or exponent are only scanned, not kept, because a number that is
        // not whole is refused wherever the format wants a number.
        if (pos < s_.size() && s_[pos] == '.') {
            n.whole = false;
            ++pos;
            if (pos >= s_.size() || !IsDigit(s_[pos])) return Syntax();
            while (pos < s_.size() && IsDigit(s_[pos])) ++pos;
        }
        if (pos < s_.size() && (s_[pos] == 'e' || s_[pos] == 'E')) {
            n.whole = false;
            ++pos;
            if (pos < s_.size() && (s_[pos] == '+' || s_[pos] == '-')) ++pos;
            if (pos >= s_.size() || !IsDigit(s_[pos])) return Syntax();
            while (pos < s_.size() && IsDigit(s_[pos])) ++pos;
        }
        // The text starts at the minus sign, if any, so error details show the number as written.
        n.text = s_.substr(start, pos - start);
        return true;
    }

    // Typed reads of a known key's value: the wrong JSON type is WrongType.
    bool ReadString(const char* field, std::string& out) {
        // A value of any other JSON type is reported as WrongType under this field's name.
        if (Next() != '"') return Fail(ImportErrorCode::WrongType, field);
        return String(&out);
    }
    // A whole number from 0 to max.
    bool ReadWhole(const char* field, std::uint64_t max, std::uint64_t& out) {
        // A '-' or a digit goes to the number reader, so "-1" is reported as BadValue rather than
        // WrongType. "1.5", "1e3" (not whole, though it equals 1000), an overflow and anything
        // above max are also BadValue, with the text as detail.
        const char c = Next();
        if (c != '-' && !IsDigit(c)) return Fail(ImportErrorCode::WrongType, field);
        Number n;
        if (!ReadNumber(n)) return false;
        if (n.negative || !n.whole || n.overflow || n.value > max)
            return Fail(ImportErrorCode::BadValue, field, Shortened(n.text, kDetailChars));
        out = n.value;
        return true;
    }

  private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    void Ws() {
        while (pos < s_.size() &&
               (s_[pos] == ' ' || s_[pos] == '\t' || s_[pos] == '\n' || s_[pos] == '\r'))
            ++pos;
    }

    // Compares the literal in full; a cut-off "tru" at the end of the text fails.
    bool Word(std::string_view w) {
        if (s_.substr(pos, w.size()) != w) return Syntax();
        pos += w.size();
        return true;
    }

    bool Hex4(std::uint32_t& cp) {
        // Fewer than four bytes left, or a non-hex digit, returns false; String then reports
        // Syntax.
        if (s_.size() - pos < 4) return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(s_[pos++]);
            if (d < 0) return false;
            cp = cp * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    }

    std::string_view s_;
};

// Marks a key as seen; a second sighting is DuplicateKey.
bool FirstSighting(Reader& r, unsigned& seen, unsigned bit, const char* key) {
    if (seen & bit) return r.Fail(ImportErrorCode::DuplicateKey, key);
    seen |= bit;
    return true;
}

bool ReadEvent(Reader& r, Event& ev) {
    if (r.Next() != '{') return r.Fail(ImportErrorCode::WrongType, "events");
    // Units and value are kept raw until the kind is known. Only a Win uses units and only a Spins
    // event uses value; other kinds read and check them but drop them.
    enum : unsigned { kAt = 1, kKind = 2, kUnits = 4, kValue = 8 };
    unsigned seen = 0;
    std::uint64_t at = 0;
    std::string kind;
    bool unitsNull = false;
    bool unitsBad = false;  // a whole number no column grants
    std::uint64_t units = 0, value = 0;
    Number unitsNumber;
    const bool ok = r.Object([&](const std::string& key) {
        if (key == "at") return FirstSighting(r, seen, kAt, "at") && r.ReadWhole("at", kMaxAt, at);
        if (key == "kind")
            return FirstSighting(r, seen, kKind, "kind") && r.ReadString("kind", kind);
        if (key == "units") {
            if (!FirstSighting(r, seen, kUnits, "units")) return false;
            const char c = r.Next();
            // A null units value is accepted; the event then keeps Event's default units, and the
            // writer writes null for units of 0.
            if (c == 'n') {
                unitsNull = true;
                // The first pass has already shown the text is JSON, so a value starting with 'n'
                // here is null.
                return r.Skip(0);
            }
            if (c != '-' && (c < '0' || c > '9'))
                return r.Fail(ImportErrorCode::WrongType, "units");
            if (!r.ReadNumber(unitsNumber)) return false;
            if (unitsNumber.negative || !unitsNumber.whole)
                return r.Fail(ImportErrorCode::BadValue, "units",
                              Shortened(unitsNumber.text, kDetailChars));
            units = unitsNumber.value;
            // Units above 1000 or an overflow are marked bad before the cast to int, so the cast
            // stays in range. The mark only fails the event later, and only if the kind turns out
            // to be Win.
            unitsBad = unitsNumber.overflow || units > 1000 ||
                       estimate::AddOnRowOf(static_cast<int>(units)) < 0;
            return true;
        }
        if (key == "value")
            return FirstSighting(r, seen, kValue, "value") &&
                   r.ReadWhole("value", kMaxTypedSpins, value);
        // Unknown keys are skipped at depth 1, so extra keys are tolerated.
        return r.Skip(1);
    });
    if (!ok) return false;
    // Faults are reported in this order: a missing at, a missing kind, an unknown kind name, then
    // the keys that kind requires.
    if (!(seen & kAt)) return r.Fail(ImportErrorCode::MissingKey, "at");
    if (!(seen & kKind)) return r.Fail(ImportErrorCode::MissingKey, "kind");
    const std::optional<EventKind> k = KindFromName(kind);
    if (!k) return r.Fail(ImportErrorCode::UnknownKind, "kind", Shortened(kind, kDetailChars));
    ev = Event{};
    ev.at = static_cast<std::int64_t>(at);
    ev.kind = *k;
    if (*k == EventKind::Win) {
        if (!(seen & kUnits)) return r.Fail(ImportErrorCode::MissingKey, "units");
        if (!unitsNull) {
            if (unitsBad)
                return r.Fail(ImportErrorCode::UnitsNotGranted, "units",
                              Shortened(unitsNumber.text, kDetailChars));
            ev.units = static_cast<int>(units);
        }
    } else if (*k == EventKind::Spins) {
        if (!(seen & kValue)) return r.Fail(ImportErrorCode::MissingKey, "value");
        ev.value = value;
    }
    return true;
}

bool ReadSession(Reader& r, Session& out) {
    // Builds the session in a local copy and assigns out only after every check passes, so a
    // failed read leaves the caller's session untouched.
    if (r.Next() != '{') return r.Fail(ImportErrorCode::WrongType, "sessions");
    enum : unsigned { kId = 1, kName = 2, kDate = 4, kMode = 8, kNotes = 16, kEvents = 32 };
    unsigned seen = 0;
    std::string mode;
    Session s;
    const bool ok = r.Object([&](const std::string& key) {
        if (key == "id") return FirstSighting(r, seen, kId, "id") && r.ReadString("id", s.id);
        if (key == "name")
            return FirstSighting(r, seen, kName, "name") && r.ReadString("name", s.name);
        if (key == "date")
            return FirstSighting(r, seen, kDate, "date") && r.ReadString("date", s.date);
        if (key == "spinMode")
            return FirstSighting(r, seen, kMode, "spinMode") && r.ReadString("spinMode", mode);
        if (key == "notes")
            return FirstSighting(r, seen, kNotes, "notes") && r.ReadString("notes", s.notes);
        if (key == "events") {
            if (!FirstSighting(r, seen, kEvents, "events")) return false;
            if (r.Next() != '[') return r.Fail(ImportErrorCode::WrongType, "events");
            const bool read = r.Array([&](std::size_t i) {
                r.event = i;
                // Checked before the element is read, so at most kMaxEvents events are parsed, and
                // the index of the first one beyond the limit is reported.
                if (i >= kMaxEvents) return r.Fail(ImportErrorCode::TooMany, "events");
                Event ev;
                if (!ReadEvent(r, ev)) return false;
                s.events.push_back(ev);
                return true;
            });
            // The event index is cleared so that faults found later in this session carry no event
            // position.
            r.event.reset();
            return read;
        }
        return r.Skip(1);
    });
    if (!ok) return false;
    // The required keys are checked in the order listed, and the first missing one is reported.
    constexpr std::pair<unsigned, const char*> kRequired[] = {
        {kId, "id"},         {kName, "name"},   {kDate, "date"},
        {kMode, "spinMode"}, {kNotes, "notes"}, {kEvents, "events"}};
    for (const auto& [bit, key] : kRequired)
        if (!(seen & bit)) return r.Fail(ImportErrorCode::MissingKey, key);
    if (!IsValidId(s.id))
        return r.Fail(ImportErrorCode::BadValue, "id", Shortened(s.id, kDetailChars));
    const std::optional<std::size_t> nameChars = CodePoints(s.name);
    // The name's length is measured in code points, not bytes, and no control character is
    // allowed; notes may contain newline, carriage return and tab.
    if (!nameChars || *nameChars > kMaxNameChars || HasControl(s.name, ""))
        return r.Fail(ImportErrorCode::BadValue, "name");
    if (!IsValidDate(s.date))
        return r.Fail(ImportErrorCode::BadValue, "date", Shortened(s.date, kDetailChars));
    if (mode == "taps")
        s.spinMode = SpinMode::Taps;
    else if (mode == "typed")
        s.spinMode = SpinMode::Typed;
    else
        return r.Fail(ImportErrorCode::BadValue, "spinMode", Shortened(mode, kDetailChars));
    const std::optional<std::size_t> noteChars = CodePoints(s.notes);
    if (!noteChars || *noteChars > kMaxNotesChars || HasControl(s.notes, "\n\r\t"))
        return r.Fail(ImportErrorCode::BadValue, "notes");
    // A fault across the events as a whole is reported at the event index it names, with the
    // refusal kept for the message.
    if (const std::optional<EventFault> bad = FirstBadEvent(s)) {
        r.event = bad->index;
        // Fail's result is not returned at once, because the refusal has to be added to the error
        // it just created.
        r.Fail(ImportErrorCode::ImpossibleCounts, "events");
        r.error->refusal = bad->reason;
        return false;
    }
    out = std::move(s);
    return true;
}

std::string Digits(std::uint64_t v) {
    return std::to_string(v);
}

void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

// Checks are made in this order: the size cap, the byte order mark, UTF-8, JSON, the format name,
// version, exported, sessions, and then each session.
ImportResult ReadSessions(std::string_view text) {
    ImportResult result;
    const auto fail = [&](ImportErrorCode code) {
        ImportError e;
        e.code = code;
        result.error = e;
        return result;
    };
    if (text.size() > kMaxDocumentBytes) return fail(ImportErrorCode::TooLarge);
    // A leading UTF-8 byte order mark is dropped; the size check before it still counts those
    // three bytes.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!CodePoints(text)) return fail(ImportErrorCode::NotUtf8);

    // First the whole text as JSON, so that a broken file is called broken
    // whatever its keys say.
    Reader r(text);
    // Non-whitespace after the first value also makes the text NotJson. The next line makes sure
    // an error is always set.
    if (!r.Skip(0) || !r.AtEnd()) {
        if (!r.error) r.Syntax();
        result.error = r.error;
        return result;
    }

    // Then the document's keys, the sessions only marked.
    r.pos = 0;
    // The text is known to be valid JSON here, so a top level that is not an object is simply
    // another kind of file.
    if (r.Next() != '{') return fail(ImportErrorCode::NotThisFormat);
    enum : unsigned { kFormat = 1, kVersion = 2, kExported = 4, kSessions = 8 };
    unsigned seen = 0;
    std::string format;
    bool formatIsString = false, versionIsNumber = false, exportedIsString = false;
    bool sessionsIsArray = false;
    Number version;
    // The byte position of the sessions value, so the third pass can jump straight to it.
    std::size_t sessionsAt = 0;
    // Types are only noted here: the format's name decides first, so that a
    // file of another kind is called that, not blamed for a key it never had.
    const bool ok = r.Object([&](const std::string& key) {
        // Peeks at the value's first character to note its type before the value is consumed.
        const char c = r.Next();
        if (key == "format") {
            if (!FirstSighting(r, seen, kFormat, "format")) return false;
            formatIsString = c == '"';
            return formatIsString ? r.String(&format) : r.Skip(1);
        }
        if (key == "version") {
            if (!FirstSighting(r, seen, kVersion, "version")) return false;
            versionIsNumber = c == '-' || (c >= '0' && c <= '9');
            return versionIsNumber ? r.ReadNumber(version) : r.Skip(1);
        }
        if (key == "exported") {
            if (!FirstSighting(r, seen, kExported, "exported")) return false;
            // Only exported's type is checked; its text is never used.
            exportedIsString = c == '"';
        } else if (key == "sessions") {
            if (!FirstSighting(r, seen, kSessions, "sessions")) return false;
            sessionsIsArray = c == '[';
            sessionsAt = r.pos;
        }
        return r.Skip(1);
    });
    // Checked before ok, so a file with a different or missing format is called NotThisFormat even
    // if this pass failed on one of its keys, for example a repeated key.
    if (!formatIsString || format != kFormatName) return fail(ImportErrorCode::NotThisFormat);
    if (!ok) {
        result.error = r.error;
        return result;
    }
    // Only the first of these faults is reported, in the order version, exported, sessions.
    if (!(seen & kVersion)) {
        r.Fail(ImportErrorCode::MissingKey, "version");
    } else if (!versionIsNumber) {
        r.Fail(ImportErrorCode::WrongType, "version");
    } else if (version.negative || !version.whole || version.overflow ||
               version.value != static_cast<std::uint64_t>(kFormatVersion)) {
        r.Fail(ImportErrorCode::UnknownVersion, "version", Shortened(version.text, kDetailChars));
    } else if (!(seen & kExported)) {
        r.Fail(ImportErrorCode::MissingKey, "exported");
    } else if (!exportedIsString) {
        r.Fail(ImportErrorCode::WrongType, "exported");
    } else if (!(seen & kSessions)) {
        r.Fail(ImportErrorCode::MissingKey, "sessions");
    } else if (!sessionsIsArray) {
        r.Fail(ImportErrorCode::WrongType, "sessions");
    }
    if (r.error) {
        result.error = r.error;
        return result;
    }

    // The sessions, each checked whole before the next.
    std::vector<Session> sessions;
    // Goes back to the sessions array; each element sets the session index for its errors.
    r.pos = sessionsAt;
    const bool read = r.Array([&](std::size_t i) {
        r.session = i;
        // Checked before the element is read, so at most kMaxSessions sessions are parsed.
        if (i >= kMaxSessions) return r.Fail(ImportErrorCode::TooMany, "sessions");
        Session s;
        if (!ReadSession(r, s)) return false;
        // Ids are compared with every earlier session, which is quadratic but bounded by
        // kMaxSessions.
        for (const Session& earlier : sessions)
            if (earlier.id == s.id) return r.Fail(ImportErrorCode::DuplicateId, "id", s.id);
        sessions.push_back(std::move(s));
        return true;
    });
    r.session.reset();
    // An empty sessions array is BadValue on the field "sessions"; both Describe functions turn
    // that into a "no sessions" message.
    if (read && sessions.empty()) r.Fail(ImportErrorCode::BadValue, "sessions");
    if (r.error) {
        result.error = r.error;
        return result;
    }
    result.sessions = std::move(sessions);
    return result;
}

// Turns milliseconds since 1970 into an ISO 8601 UTC time. Days are shifted by 719468 so they
// count from 0000-03-01; that puts each leap day at the end of a year, and the date is then solved
// within a 400-year era of 146097 days. For ms = 0: era 4, doe 135080, yoe 369, doy 306, mp 10,
// giving month 1, day 1, year 1970.
std::string IsoUtc(std::int64_t ms) {
    // Days to a civil date (the proleptic Gregorian calendar).
    std::int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    std::int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
    const std::int64_t rest = secs - days * 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // Months are counted from March, so January and February belong to the next civil year.
    if (m <= 2) ++y;
    char text[128];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(y), static_cast<long long>(m), static_cast<long long>(d),
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

// Writes keys in the order ReadSessions expects, indented by two spaces per level, with one event
// per line; an empty array is written as [].
std::string WriteSessions(const std::vector<Session>& sessions, std::int64_t exportedMs) {
    std::string out = "{\n  \"format\": ";
    AppendJsonString(out, kFormatName);
    out += ",\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"exported\": ";
    AppendJsonString(out, IsoUtc(exportedMs));
    out += ",\n  \"sessions\": [";
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const Session& s = sessions[i];
        out += i == 0 ? "\n    {\n" : ",\n    {\n";
        out += "      \"id\": ";
        AppendJsonString(out, s.id);
        out += ",\n      \"name\": ";
        AppendJsonString(out, s.name);
        out += ",\n      \"date\": ";
        AppendJsonString(out, s.date);
        out += ",\n      \"spinMode\": ";
        AppendJsonString(out, s.spinMode == SpinMode::Taps ? "taps" : "typed");
        out += ",\n      \"notes\": ";
        AppendJsonString(out, s.notes);
        out += ",\n      \"events\": [";
        for (std::size_t k = 0; k < s.events.size(); ++k) {
            const Event& e = s.events[k];
            out += k == 0 ? "\n        " : ",\n        ";
            out += "{\"at\": " + std::to_string(e.at) + ", \"kind\": ";
            AppendJsonString(out, KindName(e.kind));
            if (e.kind == EventKind::Win)
                out +=
                    ", \"units\": " + (e.units == 0 ? std::string("null")
                                                    : Digits(static_cast<std::uint64_t>(e.units)));
            // Units are written only for a Win and value only for a Spins event, matching what
            // ReadEvent requires of each kind.
            if (e.kind == EventKind::Spins) out += ", \"value\": " + Digits(e.value);
            out += '}';
        }
        out += s.events.empty() ? "]\n    }" : "\n      ]\n    }";
    }
    out += sessions.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

namespace {

// English phrase for each refusal; None, and any value not listed, fall through to a general
// phrase.
const char* RefusalEn(TapRefusal refusal) {
    switch (refusal) {
        case TapRefusal::None:
            break;
        case TapRefusal::WinWithoutMiss:
            return "a win beyond the misses counted";
        case TapRefusal::UnitsNotGranted:
            return "units that no add-on column grants";
        case TapRefusal::RolesAboveSpins:
            return "more role taps than the typed spins";
        case TapRefusal::SpinsBelowRoles:
            return "typed spins below the role taps";
        case TapRefusal::SpinsOutOfRange:
            return "typed spins above 1000000000";
        case TapRefusal::SpinsInTapsMode:
            return "typed spins in a session counted by taps";
        case TapRefusal::TooManyEvents:
            return "more than 1000000 events";
        case TapRefusal::TimeOutOfRange:
            return "a time out of range";
    }
    return "impossible counts";
}

}  // namespace

// Builds a place prefix counted from 1: session index 0 and event index 4 give "session 1, event
// 5: ". The key is quoted in double quotes and the detail in single quotes.
std::string Describe(const ImportError& e) {
    std::string where;
    if (e.session) where += "session " + Digits(*e.session + 1);
    if (e.event)
        where += (where.empty() ? "" : ", ") + std::string("event ") + Digits(*e.event + 1);
    if (!where.empty()) where += ": ";
    const std::string key = "\"" + e.field + "\"";
    const std::string quoted = e.detail.empty() ? std::string() : " '" + e.detail + "'";
    switch (e.code) {
        case ImportErrorCode::TooLarge:
            // Faults about the file as a whole carry no place prefix.
            return "larger than 8 MiB, not read";
        case ImportErrorCode::NotUtf8:
            return "not UTF-8 text";
        case ImportErrorCode::NotJson:
            return "not JSON (at byte " + Digits(e.offset + 1) + ")";
        case ImportErrorCode::NotThisFormat:
            return "not a sessions file (its \"format\" is not \"zqsim-sessions\")";
        case ImportErrorCode::UnknownVersion:
            return "version" + quoted + " is not known to this program";
        case ImportErrorCode::MissingKey:
            return where + key + " is missing";
        case ImportErrorCode::DuplicateKey:
            return where + key + " is given twice";
        case ImportErrorCode::WrongType:
            return where + key + " has the wrong type";
        case ImportErrorCode::BadValue:
            // BadValue on the field "sessions" arises only from an empty sessions array.
            if (e.field == "sessions") return "no sessions";
            return where + key + " has a bad value" + quoted;
        case ImportErrorCode::TooMany:
            return where + "too many " + e.field;
        case ImportErrorCode::UnknownKind:
            return where + "unknown kind" + quoted;
        case ImportErrorCode::UnitsNotGranted:
            return where + "units" + quoted + " are granted by no add-on column";
        case ImportErrorCode::DuplicateId:
            return where + "the id is given to two sessions";
        case ImportErrorCode::ImpossibleCounts:
            return where + RefusalEn(e.refusal);
    }
    return "not readable";
}

// Japanese sentence for a refusal, for the counting screens as well as for imports; None gives an
// empty string.
std::string RefusalJa(TapRefusal refusal) {
    switch (refusal) {
        case TapRefusal::None:
            return {};
        case TapRefusal::WinWithoutMiss:
            return "ゼル当選がハズレの回数を超えます。";
        case TapRefusal::UnitsNotGranted:
            return "その連数はどの上乗せ表にもありません。";
        case TapRefusal::RolesAboveSpins:
            return "役の回数が入力した回転数を超えます。先に回転数を入力してください。";
        case TapRefusal::SpinsBelowRoles:
            return "回転数が記録した役の回数より少なくなります。";
        case TapRefusal::SpinsOutOfRange:
            return "回転数が大きすぎます (1000000000 まで)。";
        case TapRefusal::SpinsInTapsMode:
            return "タップで数える記録では回転数を入力できません。";
        case TapRefusal::TooManyEvents:
            return "1 つの記録のタップは 1000000 回までです。";
        case TapRefusal::TimeOutOfRange:
            return "タップの時刻が正しくありません。";
    }
    return {};
}

// Japanese counterpart of Describe; the place prefix reads, for example, セッション 1 のタップ 5: .
std::string DescribeJa(const ImportError& e) {
    std::string where;
    if (e.session) where += "セッション " + Digits(*e.session + 1);
    if (e.event)
        where += (where.empty() ? "" : " の") + std::string("タップ ") + Digits(*e.event + 1);
    if (!where.empty()) where += ": ";
    const std::string key = "「" + e.field + "」";
    const std::string quoted = e.detail.empty() ? std::string() : " (「" + e.detail + "」)";
    switch (e.code) {
        case ImportErrorCode::TooLarge:
            return "ファイルが大きすぎます (8 MiB まで)。読み込みませんでした。";
        case ImportErrorCode::NotUtf8:
            return "ファイルの文字コードが UTF-8 ではありません。";
        case ImportErrorCode::NotJson:
            return "ファイルが JSON として読めません (" + Digits(e.offset + 1) + " バイト目)。";
        case ImportErrorCode::NotThisFormat:
            return "このプログラムの記録のファイルではありません。";
        case ImportErrorCode::UnknownVersion:
            return "このファイルの版" + quoted + " には対応していません。";
        case ImportErrorCode::MissingKey:
            return where + key + "がありません。";
        case ImportErrorCode::DuplicateKey:
            return where + key + "が 2 回あります。";
        case ImportErrorCode::WrongType:
            return where + key + "の種類 (文字・数・配列) が違います。";
        case ImportErrorCode::BadValue:
            if (e.field == "sessions") return "セッションが 1 つもありません。";
            return where + key + "の値が正しくありません" + quoted + "。";
        case ImportErrorCode::TooMany:
            // The limit shown depends on the field: kMaxSessions for sessions, kMaxEvents
            // otherwise.
            return where + key + "が多すぎます (" +
                   (e.field == "sessions" ? Digits(kMaxSessions) : Digits(kMaxEvents)) + " まで)。";
        case ImportErrorCode::UnknownKind:
            return where + "知らない記録の種類です" + quoted + "。";
        case ImportErrorCode::UnitsNotGranted:
            return where + "ゼル当選の連数" + quoted + " はどの上乗せ表にもありません。";
        case ImportErrorCode::DuplicateId:
            return where + "同じ ID のセッションがファイルに 2 つあります。";
        case ImportErrorCode::ImpossibleCounts:
            return where + RefusalJa(e.refusal);
    }
    // Reached only by a code not listed in the switch.
    return "ファイルを読み込めませんでした。";
}

}  // namespace zq::records
