#pragma once

namespace sorvane {

// Where the plain-text readings have something to look at, found many bytes at a time so that
// the deep scan over a plain file costs no more than the raw scan:
//   - escape starts: "&#", "&c", "&p", "&l" (a character reference: numeric, &commat;, &period;,
//     &lowbar;), "\u", "\x" and "%";
//   - "@" bytes with a zero byte right before or after them (UTF-16 text).
// The readings judge each place themselves; the search only skips what cannot matter.
struct ByteSearch {
    bool escapes = false;
    bool wideAt = false;

    // The first such place in [p, stop), looking at neighbours within [begin, end) only (end lies
    // at stop or beyond it); stop when there is none.
    const char* find(const char* begin, const char* p, const char* stop, const char* end) const;
};

} // namespace sorvane
