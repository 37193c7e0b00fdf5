// Writing the header to the file that --output names, so that a build never sees half a header:
// a regular file (or a missing one) is replaced by renaming a complete file written beside it;
// a FIFO or a character device (/dev/null, /dev/stdout on a pipe or terminal) is written
// directly, since it has no contents to keep whole; anything else is refused, and so is the
// rules file itself. A symbolic link is written through: the file it resolves to is replaced,
// beside itself, and the link stays.
#ifndef TABLESCAN_RULES_TOOL_OUTPUT_FILE_HPP
#define TABLESCAN_RULES_TOOL_OUTPUT_FILE_HPP

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace rules_tool {

// The file the rules were read from, which the output may not be.
struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Writes text to target; nothing, or the reason it could not ("name: reason").
std::optional<std::string> write_output(const std::string &target, std::string_view text,
                                        const std::optional<file_identity> &rules_file);

}  // namespace rules_tool

#endif
