#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvane {

// Bytes of a text held in memory for a scanner: [begin, end), the first of them at `offset` in
// the text. The positions [from, stop) are to be examined; the window holds at least `behind`
// bytes before from (unless it starts at the start of the text) and at least `ahead` bytes after
// stop (unless it ends at the end of the text: last).
struct Window {
    const char* begin;
    const char* end;
    const char* from;
    const char* stop;
    qint64 offset;
    bool last;

    qint64 offsetOf(const char* p) const { return offset + (p - begin); }
    const char* at(qint64 textOffset) const { return begin + (textOffset - offset); }
};

// A scanner that examines positions of a text and needs a bounded number of bytes around each.
class WindowScanner {
public:
    virtual ~WindowScanner() = default;
    // Examines the positions [window.from, window.stop) and returns the text offset where it
    // stopped: at or after stop, at or before the end of the window.
    virtual qint64 scan(const Window& window) = 0;
};

// Drives a WindowScanner over text pushed in pieces of any size. Large pieces are scanned where
// they lie; only the bytes around the seam between two pieces are copied.
class Lookaround {
public:
    Lookaround(WindowScanner& scanner, qsizetype behind, qsizetype ahead)
        : m_scanner(scanner), m_behind(behind), m_ahead(ahead)
    {
    }

    void feed(QByteArrayView piece);
    // Scans what is left as the end of the text; what is fed next starts a new text.
    void finish();

private:
    void feedSmall(QByteArrayView piece);
    qint64 scan(const char* begin, qint64 offset, qsizetype size, qint64 until, bool last);
    qsizetype seamWidth() const { return m_behind + m_ahead; }

    WindowScanner& m_scanner;
    const qsizetype m_behind;
    const qsizetype m_ahead;
    QByteArray m_keep; // the last bytes of the text: [m_keepOffset, m_offset)
    QByteArray m_seam; // m_keep and the head of a large piece
    qint64 m_keepOffset = 0;
    qint64 m_offset = 0;   // bytes of the text fed so far
    qint64 m_position = 0; // the scanner has examined every position before this one
};

} // namespace sorvane
