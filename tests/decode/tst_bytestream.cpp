/*
 * Checks the ByteStream adapters. Each must give every byte of a temporary file or buffer, report
 * its size, and end with a read of 0 rather than -1. drain gathers a stream through reads of a
 * fixed step, and readFully is checked on a device that stops being readable.
 */
#include "DecodeFixtures.h"

#include "decode/ByteStream.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Reads the stream to its end in reads of at most `step` bytes; *ended tells whether it ended
// with 0 rather than -1.
QByteArray drain(ByteStream& stream, qint64 step, bool* ended)
{
    QByteArray all;
    QByteArray buffer(step, Qt::Uninitialized);
    for (;;) {
        const qint64 count = stream.read(buffer.data(), step);
        if (count <= 0) {
            *ended = count == 0;
            return all;
        }
        all.append(buffer.constData(), count);
    }
}

} // namespace

class TestByteStream : public QObject {
    Q_OBJECT

private slots:
    void adaptersGiveEveryByte_data();
    void adaptersGiveEveryByte();
    void pipeHasNoSize();
    void readFullyStopsAtAFailure();
};

void TestByteStream::adaptersGiveEveryByte_data()
{
    QTest::addColumn<QString>("adapter");
    // Steps of 1 and 4096 bytes: the 10000 bytes come as 10000 single reads, or as reads of 4096,
    // 4096 and 1808.
    QTest::addColumn<qint64>("step");
    for (const QString adapter : {"memory", "descriptor", "device", "prefixed"}) {
        QTest::addRow("%s, reads of 1 byte", qPrintable(adapter)) << adapter << qint64(1);
        QTest::addRow("%s, reads of 4096 bytes", qPrintable(adapter)) << adapter << qint64(4096);
    }
}

void TestByteStream::adaptersGiveEveryByte()
{
    QFETCH(QString, adapter);
    QFETCH(qint64, step);
    const QByteArray bytes = randomBytes(10000, 3);
    QTemporaryFile file;
    QVERIFY(file.open());
    QCOMPARE(file.write(bytes), bytes.size());
    // The file is shared with DeviceStream, so it is rewound after the write.
    QVERIFY(file.seek(0));
    // A separate descriptor opened by name starts at offset 0 on its own.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    MemoryStream memory(bytes);
    FdStream descriptor(fd);
    DeviceStream device(file);
    MemoryStream rest(QByteArrayView(bytes).sliced(100));
    PrefixedStream prefixed(bytes.left(100), rest);
    ByteStream* stream = adapter == "memory"       ? static_cast<ByteStream*>(&memory)
                         : adapter == "descriptor" ? static_cast<ByteStream*>(&descriptor)
                         : adapter == "device"     ? static_cast<ByteStream*>(&device)
                                                   : static_cast<ByteStream*>(&prefixed);
    // For the prefixed stream, the size expected is that of the stream after the 100-byte prefix,
    // 9900, while the bytes read include the prefix.
    const qint64 expectedSize = adapter == "prefixed" ? bytes.size() - 100 : bytes.size();
    QCOMPARE(stream->size(), expectedSize);
    bool ended = false;
    QCOMPARE(drain(*stream, step, &ended), bytes);
    QVERIFY(ended);
    ::close(fd);
}

void TestByteStream::pipeHasNoSize()
{
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    QCOMPARE(::write(ends[1], "jane@example.org", 16), 16);
    ::close(ends[1]);
    FdStream pipe(ends[0]);
    QCOMPARE(pipe.size(), qint64(-1));
    bool ended = false;
    QCOMPARE(drain(pipe, 5, &ended), QByteArray("jane@example.org"));
    QVERIFY(ended);
    ::close(ends[0]);
}

void TestByteStream::readFullyStopsAtAFailure()
{
    const QByteArray bytes = "jane@example.org";
    QBuffer buffer;
    buffer.setData(bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    DeviceStream device(buffer);
    char data[64];
    bool failed = true;
    QCOMPARE(readFully(device, data, sizeof data, &failed), qint64(bytes.size()));
    QVERIFY(!failed);
    buffer.close(); // reading a closed device fails
    // The warning QIODevice prints for the closed buffer is expected here, and QTest fails the
    // test if it does not appear.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::read (QBuffer): device not open");
    QCOMPARE(readFully(device, data, sizeof data, &failed), qint64(0));
    QVERIFY(failed);
}

QTEST_GUILESS_MAIN(TestByteStream)
#include "tst_bytestream.moc"
