// A scanner over tokentag's table set, built once with each runtime variant, that lets an alarm
// interrupt its first block read. Its actions write W(word), N(number) and every other byte.
//
// Usage: interrupted_read_scanner [milliseconds | signal]
// With a delay, SIGALRM is caught without SA_RESTART and fires once after that many milliseconds;
// its handler writes one byte to descriptor 3, so that the process feeding standard input can
// hold the bytes back until the alarm has gone off. With "signal" SIGALRM is caught the same
// way, without a notice, and the test sends it. Without either no alarm is set.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <sys/time.h>
#include <unistd.h>

#include "tablescan/token_loop.hpp"
#include "tokentag/tokentag_tables.hpp"

namespace {

constexpr int alarm_notice_fd = 3;

struct interrupted_read_scanner {
    using tables = tokentag::tables;
#if RETRY_INTERRUPTED_READS
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_retried;
#else
    static constexpr tablescan::runtime_variant variant = tablescan::interruption_is_fatal;
#endif

    static std::optional<int> action(int rule)
    {
        switch (rule) {
        case 1:  // digits
        case 2:  // a letter, then letters and digits
            std::fputs(rule == 1 ? "N(" : "W(", yyout);
            yy_echo();
            std::fputs(")", yyout);
            break;
        case 3:  // any other byte
            yy_echo();
            break;
        default:
            yy_fatal_error("fatal scanner internal error--no action found");
        }
        return std::nullopt;
    }
};

extern "C" void on_alarm(int)
{
    const char notice = '!';
    [[maybe_unused]] const ssize_t written = write(alarm_notice_fd, &notice, 1);
}

extern "C" void on_signal_quietly(int) {}

void catch_alarm(void (*handler)(int))
{
    struct sigaction on_signal {};
    on_signal.sa_handler = handler;
    sigemptyset(&on_signal.sa_mask);
    on_signal.sa_flags = 0;  // no SA_RESTART: the blocked read returns with EINTR
    sigaction(SIGALRM, &on_signal, nullptr);
}

}  // namespace

extern "C" int yylex(void)
{
    return tablescan::lex<interrupted_read_scanner>();
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "signal") == 0) {
        catch_alarm(on_signal_quietly);
    }
    const long delay_ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (delay_ms > 0) {
        catch_alarm(on_alarm);

        itimerval once{};
        once.it_value.tv_sec = delay_ms / 1000;
        once.it_value.tv_usec = static_cast<suseconds_t>(delay_ms % 1000 * 1000);
        setitimer(ITIMER_REAL, &once, nullptr);
    }
    while (yylex() != 0) {
    }
    return 0;
}
