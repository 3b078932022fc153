/*
 * Reads SORVANE_DECODE_FAULT once when built and keeps the kind and file name; afterDecoding()
 * then checks each decoded path against the name and, on a match, flushes the gathered addresses
 * before misbehaving, so they reach the reader first.
 */
#include "decoder/FaultSeam.h"

#include "decoder/RecordOutput.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace sorvane {

namespace {

constexpr qsizetype kChunk = 16 << 20;

// Keeps every chunk and writes to it so the pages are really taken; ends only when allocation
// fails.
[[noreturn]] void allocateForever()
{
    std::vector<std::unique_ptr<char[]>> chunks;
    for (;;) {
        chunks.emplace_back(new char[kChunk]);
        std::memset(chunks.back().get(), 1, kChunk);
    }
}

} // namespace

FaultSeam::FaultSeam()
{
    const QByteArray setting = qgetenv("SORVANE_DECODE_FAULT");
    const qsizetype colon = setting.indexOf(':');
    // Without a colon, or with an unknown kind, m_kind stays None and the seam does nothing.
    if (colon < 0)
        return;
    const QByteArray kind = setting.left(colon);
    m_name = setting.mid(colon + 1);
    if (kind == "crash")
        m_kind = Kind::Crash;
    else if (kind == "hang")
        m_kind = Kind::Hang;
    else if (kind == "memory")
        m_kind = Kind::Memory;
    else if (kind == "garbage")
        m_kind = Kind::Garbage;
}

void FaultSeam::afterDecoding(QByteArrayView path, RecordOutput& output) const
{
    // The name must follow a '/': for NAME a.txt, "/d/a.txt" matches, but "/d/xa.txt" and a bare
    // "a.txt" do not.
    if (m_kind == Kind::None || !path.endsWith(m_name) || path.size() == m_name.size() ||
        path[path.size() - m_name.size() - 1] != '/')
        return;
    output.flush();
    switch (m_kind) {
    case Kind::None:
        return;
    case Kind::Crash:
        std::abort();
    case Kind::Hang:
        for (;;)
            ::pause();
    case Kind::Memory:
        allocateForever();
    case Kind::Garbage:
        output.raw("not a record");
        return;
    }
}

} // namespace sorvane
