#include "output_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace rules_tool {
namespace {

std::string failure(const std::string &name, std::string_view reason)
{
    return name + ": " + std::string(reason);
}

std::string failure_of_errno(const std::string &name)
{
    return failure(name, std::strerror(errno));
}

// Writes all of text to fd; false with errno set when it cannot.
bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

std::optional<std::string> write_directly(const std::string &target, std::string_view text)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return failure_of_errno(target);
    }
    const bool wrote = write_all(fd, text);
    const int saved = errno;
    if (::close(fd) != 0 || !wrote) {
        errno = wrote ? errno : saved;
        return failure_of_errno(target);
    }
    return std::nullopt;
}

// Writes a new file beside path (in its folder, under a name of its own) and renames it over
// path. mode is the mode the file gets.
std::optional<std::string> replace_file(const std::string &path, std::string_view text, mode_t mode)
{
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return failure_of_errno(path);
    }
    const bool wrote = ::fchmod(fd, mode) == 0 && write_all(fd, text);
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!wrote || !closed) {
        errno = wrote ? errno : saved;
        std::string reason = failure_of_errno(path);
        ::unlink(temporary.c_str());
        return reason;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string reason = failure_of_errno(path);
        ::unlink(temporary.c_str());
        return reason;
    }
    return std::nullopt;
}

// The mode a new file gets: what the umask leaves of rw-rw-rw-.
mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::optional<std::string> write_output(const std::string &target, std::string_view text,
                                        const std::optional<file_identity> &rules_file)
{
    struct stat resolved {};
    if (::stat(target.c_str(), &resolved) != 0) {
        if (errno != ENOENT) {
            return failure_of_errno(target);
        }
        struct stat link {};
        if (::lstat(target.c_str(), &link) == 0) {
            // A link to nothing: where it points is another file's business.
            return failure(target, "a symbolic link to a missing file");
        }
        return replace_file(target, text, new_file_mode());
    }
    // A terminal or a pipe may be both where the rules came from and where the header goes.
    if (S_ISFIFO(resolved.st_mode) || S_ISCHR(resolved.st_mode)) {
        return write_directly(target, text);
    }
    if (!S_ISREG(resolved.st_mode)) {
        return failure(target, "not a regular file, a FIFO or a character device");
    }
    if (rules_file && resolved.st_dev == rules_file->device &&
        resolved.st_ino == rules_file->inode) {
        return failure(target, "it is the rules file");
    }
    struct stat named {};
    if (::lstat(target.c_str(), &named) != 0) {
        return failure_of_errno(target);
    }
    const auto mode = static_cast<mode_t>(resolved.st_mode & 0777);
    if (!S_ISLNK(named.st_mode)) {
        return replace_file(target, text, mode);
    }
    // Through the link: the file it resolves to is replaced in its own folder.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(target.c_str(), nullptr),
                                                           &std::free);
    if (!real) {
        return failure_of_errno(target);
    }
    return replace_file(real.get(), text, mode);
}

}  // namespace rules_tool
