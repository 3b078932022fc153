#pragma once

// Fixtures for the container decoders' tests: archives and compressed streams made with
// libarchive's writer, PDF documents built object by object, and the registry of every decoder.
#include "DecodeFixtures.h"

#include "decode/ContainerDecoders.h"

#include <archive.h>
#include <archive_entry.h>

#include <QList>
#include <QPair>

namespace sorvane::test {

using Members = QList<QPair<QByteArray, QByteArray>>; // path, content

// An archive of the members in a libarchive format ("zip", "ustar", "7zip", "cpio", "newc",
// "raw" for one bare stream), through an optional filter ("gzip", "xz", ...), with optional
// writer options ("zip:encryption=zipcrypt").
inline QByteArray makeArchive(const char* format, const Members& members, const char* filter = nullptr,
                              const char* options = nullptr)
{
    QByteArray out;
    archive* writer = archive_write_new();
    archive_write_set_format_by_name(writer, format);
    if (filter)
        archive_write_add_filter_by_name(writer, filter);
    if (options) {
        archive_write_set_options(writer, options);
        archive_write_set_passphrase(writer, "secret");
    }
    archive_write_set_bytes_in_last_block(writer, 1);
    const auto write = [](archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
        static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer), qsizetype(length));
        return la_ssize_t(length);
    };
    if (archive_write_open2(writer, &out, nullptr, write, nullptr, nullptr) != ARCHIVE_OK)
        qFatal("cannot write a %s archive: %s", format, archive_error_string(writer));
    for (const auto& [path, content] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, path.constData());
        archive_entry_set_filetype(entry, path.endsWith('/') ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, content.size());
        archive_entry_set_mtime(entry, 1700000000, 0);
        archive_write_header(writer, entry);
        if (!content.isEmpty())
            archive_write_data(writer, content.constData(), size_t(content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return out;
}

// One stream compressed by a libarchive filter.
inline QByteArray compress(const QByteArray& data, const char* filter)
{
    return makeArchive("raw", {{"data", data}}, filter);
}

// Bytes in base64, in lines of 76 characters as mail carries them.
inline QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray base64 = bytes.toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < base64.size(); at += 76)
        lines += base64.mid(at, 76) + '\n';
    return lines;
}

// A PDF document with these page content streams (each drawn in Helvetica as /F1) and, per page,
// extra entries of its page dictionary (e.g. "/Annots [...]"); extra objects are appended as
// given, numbered from 100. The cross-reference table is exact unless damaged.
inline QByteArray makePdf(const QByteArrayList& pages, const QByteArrayList& pageExtras = {},
                          const QByteArrayList& extraObjects = {})
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<QPair<int, qsizetype>> offsets;
    const auto object = [&](int number, const QByteArray& body) {
        offsets.append({number, pdf.size()});
        pdf += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(10 + 2 * i) + " 0 R ";
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>");
    object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < pages.size(); ++i) {
        const QByteArray extra = i < pageExtras.size() ? pageExtras[i] : QByteArray();
        object(10 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
                           ">> >> /Contents " +
                               QByteArray::number(11 + 2 * i) + " 0 R " + extra + " >>");
        object(11 + 2 * i,
               "<< /Length " + QByteArray::number(pages[i].size()) + " >>\nstream\n" + pages[i] + "\nendstream");
    }
    for (int i = 0; i < extraObjects.size(); ++i)
        object(100 + i, extraObjects[i]);
    std::sort(offsets.begin(), offsets.end());
    const int size = offsets.last().first + 1;
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    int next = 0;
    for (int number = 1; number < size; ++number) {
        if (next < offsets.size() && offsets[next].first == number)
            pdf += QByteArray::number(offsets[next++].second).rightJustified(10, '0') + " 00000 n \n";
        else
            pdf += "0000000000 65535 f \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) +
           "\n%%EOF\n";
    return pdf;
}

// Text drawn on a page at a place, in a content stream.
inline QByteArray pageText(const QByteArray& operators)
{
    return "BT /F1 12 Tf 72 700 Td " + operators + " ET";
}

// The registry of the container decoders.
inline const DecoderRegistry& containerRegistry()
{
    static const DecoderRegistry registry = [] {
        DecoderRegistry made;
        addContainerDecoders(made);
        return made;
    }();
    return registry;
}

// The name of the decoder that claims the bytes, or "plain" for none.
inline QByteArray claimedBy(const QByteArray& bytes)
{
    const Decoder* decoder = containerRegistry().find(
        QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), DecoderRegistry::kSniffSize)));
    return decoder ? QByteArray(decoder->name.data(), decoder->name.size()) : QByteArray("plain");
}

} // namespace sorvane::test
