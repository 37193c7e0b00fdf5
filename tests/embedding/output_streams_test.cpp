// A filter's scanner writes the same bytes to every kind of output stream embedding code may
// give it: a file fully buffered, line-buffered or unbuffered (each with a small buffer as well),
// memory streams of both kinds and a custom stream. Built once for each filter's scanner, named
// by OUTPUT_STREAMS_PROGRAM; the scanner's tags and echoes both go to the stream under test.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "child_process.hpp"
#include "tablescan/scanner.h"

namespace {

using embedding::outcome;
using embedding::run_in_child;

enum class stream_kind {
    file_fully_buffered,
    file_line_buffered,
    file_line_buffered_small,
    file_unbuffered,
    file_fully_buffered_small,
    memory_stream,
    memory_region,
    custom,
    custom_line_buffered,
};

// What the custom stream has been given.
std::string custom_bytes;

ssize_t custom_write(void *, const char *bytes, std::size_t count)
{
    custom_bytes.append(bytes, count);
    return static_cast<ssize_t>(count);
}

void write_all(const std::string &bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(1, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string file_contents(std::FILE *file)
{
    std::string bytes;
    std::rewind(file);
    char chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
    }
    return bytes;
}

// In the child: scans standard input into a stream of the kind and writes what reached the
// stream to the real standard output. room: the size of a memory region.
void scan_into(stream_kind kind, std::size_t room)
{
    static char small_buffer[64];
    std::FILE *stream = nullptr;
    char *memory = nullptr;
    std::size_t memory_size = 0;
    std::vector<char> region;
    switch (kind) {
    case stream_kind::file_fully_buffered:
    case stream_kind::file_line_buffered:
    case stream_kind::file_line_buffered_small:
    case stream_kind::file_unbuffered:
    case stream_kind::file_fully_buffered_small:
        stream = std::tmpfile();
        break;
    case stream_kind::memory_stream:
        stream = open_memstream(&memory, &memory_size);
        break;
    case stream_kind::memory_region:
        region.resize(room + 1);
        stream = fmemopen(region.data(), region.size(), "w");
        break;
    case stream_kind::custom:
    case stream_kind::custom_line_buffered:
        stream = fopencookie(nullptr, "w", {nullptr, custom_write, nullptr, nullptr});
        break;
    }
    if (stream == nullptr) {
        std::abort();
    }
    if (kind == stream_kind::file_line_buffered || kind == stream_kind::custom_line_buffered) {
        std::setvbuf(stream, nullptr, _IOLBF, 0);
    } else if (kind == stream_kind::file_line_buffered_small) {
        std::setvbuf(stream, small_buffer, _IOLBF, sizeof small_buffer);
    } else if (kind == stream_kind::file_unbuffered) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
    } else if (kind == stream_kind::file_fully_buffered_small) {
        std::setvbuf(stream, small_buffer, _IOFBF, sizeof small_buffer);
    }
    yyout = stream;
    stdout = stream;  // tokentag writes its tags to standard output
    while (yylex() != 0) {
    }
    std::fflush(stream);
    switch (kind) {
    case stream_kind::memory_stream:
        std::fclose(stream);
        write_all(std::string(memory, memory_size));
        std::free(memory);
        break;
    case stream_kind::memory_region: {
        const long length = std::ftell(stream);
        std::fclose(stream);
        write_all(std::string(region.data(), static_cast<std::size_t>(length)));
        break;
    }
    case stream_kind::custom:
    case stream_kind::custom_line_buffered:
        std::fclose(stream);
        write_all(custom_bytes);
        break;
    default:
        write_all(file_contents(stream));
        std::fclose(stream);
        break;
    }
    std::exit(0);
}

// Lines that give the scanner a token every few bytes, around and far past the buffer sizes.
std::string lines_of(const std::string &unit, std::size_t length)
{
    std::string line;
    while (line.size() + 1 < length) {
        line += unit;
    }
    line.resize(length - 1);
    return line + "\n" + unit + "\n";
}

#if OUTPUT_STREAMS_PROGRAM == 1
const std::string unit = "a, ";  // wordtally
#elif OUTPUT_STREAMS_PROGRAM == 2
const std::string unit = "mega-x ";  // moreecho
#else
const std::string unit = "a 12 bc ";  // tokentag
#endif

TEST(output_streams, every_kind_of_stream_gets_the_same_bytes)
{
    for (const std::size_t length :
         std::vector<std::size_t>{1, 64, 401, 1023, 1025, 4097, 70001, 1 << 20}) {
        const std::string input = lines_of(unit, length);
        const outcome reference =
            run_in_child([] { scan_into(stream_kind::file_fully_buffered, 0); }, input);
        ASSERT_EQ(reference.status, 0);
        ASSERT_FALSE(reference.out.empty());
        for (const stream_kind kind :
             {stream_kind::file_line_buffered, stream_kind::file_line_buffered_small,
              stream_kind::file_unbuffered, stream_kind::file_fully_buffered_small,
              stream_kind::memory_stream, stream_kind::memory_region, stream_kind::custom,
              stream_kind::custom_line_buffered}) {
            const std::size_t room = reference.out.size();
            const outcome got = run_in_child([kind, room] { scan_into(kind, room); }, input);
            EXPECT_TRUE(got == reference)
                << "stream kind " << static_cast<int>(kind) << ", " << length
                << "-byte line: status " << got.status << ", " << got.out.size() << " bytes, "
                << reference.out.size() << " expected";
        }
    }
}

}  // namespace
