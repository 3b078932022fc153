#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvane {

class RecordOutput;

// A seam for the tests of the scan run: SORVANE_DECODE_FAULT=KIND:NAME makes the worker misbehave
// after decoding a file whose name (the last part of its path) is NAME, before its End record.
// KIND is one of
//   crash    abort()
//   hang     wait forever
//   memory   allocate memory until there is no more
//   garbage  write bytes that are no record
// Unset, it does nothing.
class FaultSeam {
public:
    FaultSeam();
    void afterDecoding(QByteArrayView path, RecordOutput& output) const;

private:
    enum class Kind { None, Crash, Hang, Memory, Garbage };
    Kind m_kind = Kind::None;
    QByteArray m_name;
};

} // namespace sorvane
