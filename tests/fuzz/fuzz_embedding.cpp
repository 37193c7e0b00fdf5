// Random sequences of what embedding code may do with the runtime: make, flush, switch, push, pop
// and delete buffers, scan from memory, take and push back bytes, use the accessors, tear down,
// and scan. Nothing is compared; under AddressSanitizer every sequence must end without a crash,
// a leak or a touch of freed memory.
//
// The sequences keep to the callers' side of the contract: a record that has been freed (by
// yy_delete_buffer, a pop or a teardown) is never named again, streams and regions outlive the
// records over them, yyout is never null once the runtime is set up, and an operation whose
// documented result is a fatal exit is predicted from the runtime's state and skipped:
//  - buffer contents hold no run of more than 16 letters and digits, and at most 64 bytes are
//    pushed back in a sequence, so no token comes near YYLMAX, and no refill from the token
//    loop lacks room in a buffer of 82 bytes or more;
//  - nothing scans a refillable record smaller than that;
//  - input() is skipped when its refill would find no room, yyunput when it would overflow.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tablescan/internal.h"
#include "tablescan/token_loop.hpp"
#include "tokentag_tables.hpp"

namespace {

// Returns after every token, so that the sequence can act between any two tokens.
struct stepping_scanner {
    using tables = tokentag::tables;
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;

    static std::optional<int> action(int rule)
    {
        if (rule == tables::num_rules) {
            yy_echo();
        }
        return rule;
    }
};

constexpr std::size_t longest_run = 16;
constexpr std::size_t longest_content = 200;
constexpr int most_pushed = 64;
constexpr uint32_t smallest_scanned = 82;

class sequence {
  public:
    sequence(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    ~sequence()
    {
        forget_stacked();
        yylex_destroy();
        yy_more_offset = 0;
        yy_prev_more_offset = 0;
        for (yy_buffer_state *record : records_) {
            yy_delete_buffer(record);
        }
        for (std::FILE *stream : streams_) {
            std::fclose(stream);
        }
        for (std::vector<char> *region : regions_) {
            delete region;
        }
    }

    bool more() const { return at_ < size_; }

    void run_one()
    {
        switch (next() % 17) {
        case 0:
            records_.push_back(yy_create_buffer(pick_stream(), pick_capacity()));
            break;
        case 1:
            yy_flush_buffer(pick_record());
            break;
        case 2:
            yy_switch_to_buffer(pick_record());
            break;
        case 3:
            yypush_buffer_state(pick_record());
            break;
        case 4:
            if (yy_buffer_state *const current = yy_current_buffer()) {
                forget(current);
            }
            yypop_buffer_state();
            break;
        case 5:
            if (yy_buffer_state *const record = pick_record()) {
                forget(record);
                yy_delete_buffer(record);
            }
            break;
        case 6: {
            const std::vector<char> &bytes = content();
            yy_scan_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
            break;
        }
        case 7: {
            std::vector<char> text = content();
            text.push_back('\0');
            yy_scan_string(text.data());
            break;
        }
        case 8:
            scan_region();
            break;
        case 9:
            if (input_is_safe()) {
                (void)tablescan::input<stepping_scanner>();
            }
            break;
        case 10:
            push_back();
            break;
        case 11:
        case 12:
            if (scan_is_safe()) {
                (void)yylex();
            }
            break;
        case 13:
            (void)yyget_lineno();
            (void)yyget_in();
            (void)yyget_out();
            (void)yyget_leng();
            (void)yyget_text();
            (void)yyget_debug();
            yyset_lineno(static_cast<int32_t>(next()));
            yyset_debug(next() & 1);
            break;
        case 14:
            yyset_in(pick_stream());
            break;
        case 15:
            yyrestart(pick_stream());
            break;
        default:
            forget_stacked();
            yylex_destroy();
            yy_more_offset = 0;
            yy_prev_more_offset = 0;
            break;
        }
        adopt_stacked();
        if (yyget_out() == nullptr && yy_init != 0) {
            yyset_out(sink());
        }
    }

  private:
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

    // Bytes for a buffer, with every run of letters and digits cut after longest_run bytes.
    std::vector<char> content()
    {
        const std::size_t length =
            std::min<std::size_t>(next() % (longest_content + 1), size_ - at_);
        std::vector<char> bytes;
        std::size_t run = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto c = static_cast<char>(next());
            const bool alnum = fuzz_alnum(c);
            run = alnum ? run + 1 : 0;
            if (run > longest_run) {
                bytes.push_back(' ');
                run = 0;
            }
            bytes.push_back(c);
        }
        return bytes;
    }

    static bool fuzz_alnum(char c)
    {
        const auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    }

    std::FILE *sink()
    {
        if (sink_ == nullptr) {
            sink_ = std::fopen("/dev/null", "w");
            streams_.push_back(sink_);
        }
        return sink_;
    }

    // One of the streams made so far, a new one over fresh content, or null.
    std::FILE *pick_stream()
    {
        const std::uint8_t choice = next();
        if (choice % 4 == 0) {
            return nullptr;
        }
        if (choice % 4 == 1 || inputs_.empty()) {
            auto *bytes = new std::vector<char>(content());
            regions_.push_back(bytes);
            std::FILE *stream = bytes->empty() ? std::fopen("/dev/null", "r")
                                               : fmemopen(bytes->data(), bytes->size(), "r");
            streams_.push_back(stream);
            inputs_.push_back(stream);
            return stream;
        }
        return inputs_[next() % inputs_.size()];
    }

    int32_t pick_capacity()
    {
        static constexpr int32_t capacities[] = {82, 83, 100, 255, 1024, 8192, 16384, 20000};
        return capacities[next() % std::size(capacities)];
    }

    yy_buffer_state *pick_record()
    {
        const std::uint8_t choice = next();
        if (records_.empty() || choice % 8 == 0) {
            return nullptr;
        }
        return records_[choice % records_.size()];
    }

    void scan_region()
    {
        auto *region = new std::vector<char>(content());
        regions_.push_back(region);
        const std::uint8_t shape = next();
        if (shape % 4 != 0) {
            region->push_back('\0');
            region->push_back('\0');
        }
        // A region without its two 0 bytes is refused and changes nothing.
        yy_buffer_state *const record =
            yy_scan_buffer(region->data(), static_cast<uint32_t>(region->size()));
        if (record == nullptr && region->size() >= 2 && region->end()[-1] == 0 &&
            region->end()[-2] == 0) {
            std::abort();
        }
    }

    bool scan_is_safe() const
    {
        const yy_buffer_state *const current = yy_current_buffer();
        return current == nullptr || current->refillable == 0 ||
               current->capacity >= smallest_scanned;
    }

    // input() refills when it stands on the first sentinel byte; that refill keeps everything
    // from yytext_ptr on, and ends the process when it finds no room to read. A record made
    // current before the runtime is set up has its scan position at its saved one, where the
    // set-up leaves it.
    bool input_is_safe() const
    {
        const yy_buffer_state *const current = yy_current_buffer();
        if (current == nullptr) {
            return true;
        }
        if (!scan_is_safe()) {
            return false;
        }
        const bool at_sentinel = yy_hold_char == 0 && yy_c_buf_p >= current->chars + yy_n_chars;
        if (!at_sentinel || current->refillable == 0 ||
            current->status == tablescan::BUF_EOF_PENDING) {
            return true;
        }
        const std::ptrdiff_t kept = yy_c_buf_p - yytext_ptr;
        return static_cast<std::ptrdiff_t>(current->capacity) - kept - 1 > 0;
    }

    void push_back()
    {
        const std::uint8_t c = next();
        if (pushed_ >= most_pushed) {
            return;
        }
        const yy_buffer_state *const current = yy_current_buffer();
        if (current != nullptr) {
            const std::ptrdiff_t index = yy_c_buf_p - current->chars;
            const std::ptrdiff_t room = static_cast<std::ptrdiff_t>(current->capacity) - yy_n_chars;
            if (index < 2 && index + room < 2) {
                return;  // "scanner push-back overflow"
            }
        }
        ++pushed_;
        yyunput(c, yytext_ptr);
    }

    void forget(const yy_buffer_state *record)
    {
        records_.erase(std::remove(records_.begin(), records_.end(), record), records_.end());
    }

    // The records on the stack are the teardown's to free.
    void forget_stacked()
    {
        for (uint32_t i = 0; yy_buffer_stack != nullptr && i <= yy_buffer_stack_top; ++i) {
            forget(yy_buffer_stack[i]);
        }
    }

    // Records that the runtime made (or that a scan function made) become the sequence's to track.
    void adopt_stacked()
    {
        for (uint32_t i = 0; yy_buffer_stack != nullptr && i <= yy_buffer_stack_top; ++i) {
            yy_buffer_state *const record = yy_buffer_stack[i];
            if (record != nullptr &&
                std::find(records_.begin(), records_.end(), record) == records_.end()) {
                records_.push_back(record);
            }
        }
    }

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
    int pushed_ = 0;
    std::vector<yy_buffer_state *> records_;
    std::vector<std::FILE *> streams_;
    std::vector<std::FILE *> inputs_;
    std::vector<std::vector<char> *> regions_;
    std::FILE *sink_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The runtime falls back on the standard streams: keep it off the fuzzer's terminal.
    stdin = std::fopen("/dev/null", "r");
    stdout = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    sequence ops(data, size);
    while (ops.more()) {
        ops.run_one();
    }
    return 0;
}

extern "C" int yylex(void)
{
    return tablescan::lex<stepping_scanner>();
}
