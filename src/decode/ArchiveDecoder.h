#pragma once

namespace sorvane {

class DecoderRegistry;

// Adds the decoders libarchive reads for us, one per format, each recognised by its magic number:
// - archives: zip (with Office Open XML, OpenDocument, EPUB and jar, which are zip archives), tar,
//   7-Zip, cpio, ar, RAR, cabinet, xar, LHA and WARC. Every regular member is decoded one level
//   down under its path in the archive; directories, links and devices are passed over.
// - compressed streams other than gzip: bzip2, xz, lzma, zstd, lz4, lzip and compress. The
//   decompressed data is decoded one level down, named after the compression ("xz").
void addArchiveDecoders(DecoderRegistry& registry);

} // namespace sorvane
