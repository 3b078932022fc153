// Writes the benchmark inputs, deterministically (fixed seeds, own generator), into a folder:
//   mixed.txt       text of words, markup, numbers and bytes above 0x7F with an address every
//                   2 KB, drawn from a pool of 200,000 addresses (1 GiB; --quick 64 MiB)
//   dense.txt       8 million distinct addresses, one per line, nothing else (--quick 500,000)
//   many/fNNNN.txt  1000 files of 1000 addresses each, no address in two files (--quick 100 x 100)
//   many-all.txt    every address of many/ in one file: the add-file of the removal benchmark
//   remove-all.txt  the same addresses in another order: the remove-file
// A file that exists already is kept, so a second call costs nothing. Files are written under a
// temporary name and renamed when complete.
//
// Usage: bench_gen DIR [--quick]
#include "BenchAddresses.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sorvane::bench::appendWord;
using sorvane::bench::makeAddress;
using sorvane::bench::Random;

struct Sizes {
    std::uint64_t mixedBytes;
    std::uint32_t denseAddresses;
    std::uint32_t manyFiles;
    std::uint32_t perFile;
};

constexpr Sizes kFull{1ULL << 30, 8'000'000, 1000, 1000};
constexpr Sizes kQuick{64ULL << 20, 500'000, 100, 100};

class Output {
public:
    explicit Output(const fs::path& path) : m_path(path), m_temporary(path.string() + ".part")
    {
        m_file = std::fopen(m_temporary.c_str(), "wb");
        if (!m_file)
            std::fprintf(stderr, "bench_gen: cannot create %s\n", m_temporary.c_str());
        m_buffer.reserve(kChunk + 4096);
    }
    ~Output()
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool ok() const { return m_file != nullptr && !m_failed; }
    std::string& buffer() { return m_buffer; }
    std::uint64_t written() const { return m_written + m_buffer.size(); }
    void maybeFlush()
    {
        if (m_buffer.size() >= kChunk)
            flush();
    }
    bool commit()
    {
        flush();
        if (!m_file || std::fclose(m_file) != 0)
            m_failed = true;
        m_file = nullptr;
        if (m_failed) {
            std::fprintf(stderr, "bench_gen: cannot write %s\n", m_temporary.c_str());
            return false;
        }
        fs::rename(m_temporary, m_path);
        return true;
    }

private:
    static constexpr std::size_t kChunk = 8 << 20;
    void flush()
    {
        if (m_file && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
            m_failed = true;
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    fs::path m_path;
    std::string m_temporary;
    std::FILE* m_file = nullptr;
    std::string m_buffer;
    std::uint64_t m_written = 0;
    bool m_failed = false;
};

// The text between two addresses: words (a few capitalised), markup, entities, numbers, accented
// letters in UTF-8 and Latin-1, and near misses that have an "@" or a "." but are no address.
void appendFiller(std::string& out, Random& random, std::size_t bytes)
{
    static constexpr std::array<std::string_view, 16> kMarkup{
        "<p>",       "</p>",
        "<br/>",     "<div class=\"content\">",
        "</div>",    "<a href=\"http://www.example.org/page.html\">",
        "</a>",      "&nbsp;",
        "&amp;",     "<td align=\"left\">",
        "</td>",     "<li>",
        "Subject: ", "\r\n",
        "\n\n",      "> "};
    static constexpr std::array<std::string_view, 10> kOdd{"\xc3\xa9t\xc3\xa9",
                                                           "Stra\xc3\x9f"
                                                           "e",
                                                           "\xe2\x80\x94",
                                                           "caf\xe9",
                                                           "\xa0",
                                                           "@home",
                                                           "v1.2.3",
                                                           "x@y",
                                                           "e.g.",
                                                           "\xef\xbb\xbf"};
    const std::size_t end = out.size() + bytes;
    while (out.size() < end) {
        const std::uint32_t kind = random.below(100);
        if (kind < 70) {
            const std::size_t start = out.size();
            appendWord(out, random, 1, 10);
            if (kind < 7)
                out[start] = static_cast<char>(out[start] - 'a' + 'A');
        } else if (kind < 82) {
            out += kMarkup[random.below(kMarkup.size())];
        } else if (kind < 92) {
            out += std::to_string(random.below(100000));
        } else {
            out += kOdd[random.below(kOdd.size())];
        }
        out += random.below(8) == 0 ? (random.below(2) ? ", " : ". ") : " ";
    }
}

// One address as it may stand in a text: bare, in a mailto link, in angle brackets, at the end
// of a sentence, or in capitals.
void appendAddress(std::string& out, Random& random, const std::string& address)
{
    switch (random.below(5)) {
    case 0:
        out += "<a href=\"mailto:" + address + "\">" + address + "</a>";
        break;
    case 1:
        out += "<" + address + ">";
        break;
    case 2:
        out += address + ".";
        break;
    case 3: {
        std::string upper = address;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        out += upper;
        break;
    }
    default:
        out += address;
    }
    out += ' ';
}

bool writeMixed(const fs::path& path, std::uint64_t size)
{
    Random poolRandom(0x5EED0001);
    std::vector<std::string> pool;
    pool.reserve(200'000);
    for (std::uint32_t i = 0; i < 200'000; ++i)
        pool.push_back(makeAddress(i, poolRandom));
    Random random(0x5EED0002);
    Output out(path);
    while (out.ok()) {
        appendFiller(out.buffer(), random, 2000);
        appendAddress(out.buffer(), random, pool[random.below(pool.size())]);
        if (out.written() >= size) {
            out.buffer().resize(out.buffer().size() - (out.written() - size));
            break;
        }
        out.maybeFlush();
    }
    return out.commit();
}

bool writeAddresses(const fs::path& path, const std::vector<std::string>& addresses)
{
    Output out(path);
    for (const std::string& address : addresses) {
        out.buffer() += address;
        out.buffer() += '\n';
        out.maybeFlush();
    }
    return out.commit();
}

bool writeDense(const fs::path& path, std::uint32_t count)
{
    Random random(0x5EED0003);
    Output out(path);
    for (std::uint32_t i = 0; i < count && out.ok(); ++i) {
        out.buffer() += makeAddress(i, random);
        out.buffer() += '\n';
        out.maybeFlush();
    }
    return out.commit();
}

bool writeMany(const fs::path& dir, const Sizes& sizes)
{
    Random random(0x5EED0004);
    std::vector<std::string> all;
    all.reserve(std::size_t{sizes.manyFiles} * sizes.perFile);
    for (std::uint32_t i = 0; i < sizes.manyFiles * sizes.perFile; ++i)
        all.push_back(makeAddress(i, random));
    fs::create_directories(dir / "many");
    for (std::uint32_t file = 0; file < sizes.manyFiles; ++file) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04u.txt", file);
        const auto first = all.begin() + std::ptrdiff_t{file} * sizes.perFile;
        if (!writeAddresses(dir / "many" / name, std::vector<std::string>(first, first + sizes.perFile)))
            return false;
    }
    if (!writeAddresses(dir / "many-all.txt", all))
        return false;
    Random shuffle(0x5EED0005);
    for (std::size_t i = all.size(); i > 1; --i)
        std::swap(all[i - 1], all[shuffle.below(static_cast<std::uint32_t>(i))]);
    return writeAddresses(dir / "remove-all.txt", all);
}

template <typename Make> bool ensure(const fs::path& path, const char* what, Make make)
{
    if (fs::exists(path))
        return true;
    std::fprintf(stderr, "bench_gen: writing %s (%s)\n", path.string().c_str(), what);
    return make();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::string_view(argv[2]) != "--quick")) {
        std::fprintf(stderr, "usage: bench_gen DIR [--quick]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const Sizes sizes = argc == 3 ? kQuick : kFull;
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "bench_gen: cannot create %s\n", dir.string().c_str());
        return 1;
    }
    const bool ok =
        ensure(dir / "mixed.txt", "mixed text", [&] { return writeMixed(dir / "mixed.txt", sizes.mixedBytes); }) &&
        ensure(dir / "dense.txt", "distinct addresses",
               [&] { return writeDense(dir / "dense.txt", sizes.denseAddresses); }) &&
        ensure(dir / "remove-all.txt", "many small files", [&] { return writeMany(dir, sizes); });
    return ok ? 0 : 1;
}
