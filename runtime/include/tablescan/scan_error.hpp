// The failure of a scanner object: its message and where the scan stood.
#ifndef TABLESCAN_SCAN_ERROR_HPP
#define TABLESCAN_SCAN_ERROR_HPP

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tablescan {

// Thrown by a scanner object on a read error, a write error, a token over its length cap or a
// table set found broken at run time; what() is the message alone. The object stays
// destructible and can be reset onto new input.
class scan_error : public std::runtime_error {
  public:
    scan_error(const std::string &message, int32_t line, int32_t column)
        : std::runtime_error(message), line_(line), column_(column)
    {
    }

    // The line and column (in bytes, from 1) of the scan position when the scan failed.
    int32_t line() const noexcept { return line_; }
    int32_t column() const noexcept { return column_; }

  private:
    int32_t line_;
    int32_t column_;
};

}  // namespace tablescan

#endif
