/*
 * Hands web, mail and folder addresses to a desktop program. OpenUrl and OpenUrlWith pass an
 * address on only once IsOpenableUrl accepts it; OpenFolder builds a file: address with FolderUrl,
 * which that check would refuse, and tests for an existing directory instead. Unless SetUrlOpener
 * has put a function in place, both paths end in SpawnDetached, which leaves the cause of a
 * failure in errno for the caller's log line.
 */
#include "engine/platform/OpenUrl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Starts `argv` detached (double fork, so no zombie is left) and reports whether exec succeeded:
// the grandchild writes its errno into a close-on-exec pipe only when exec fails.
bool SpawnDetached(char* const argv[]) {
    int pipeFds[2];
    // Close-on-exec makes a successful exec close the grandchild's write end, which the parent
    // reads as end of file.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        ::setsid(); // leave the game's session so its terminal signals do not reach the opener
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
            }
            ::execvp(argv[0], argv);
            // Saved first, since write may change errno.
            int error = errno;
            ssize_t ignored = ::write(pipeFds[1], &error, sizeof error);
            (void)ignored;
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(pipeFds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t n;
    // Blocks until exec has succeeded or failed: 0 bytes mean that no write end is open any more,
    // a whole int is the errno of a failed exec. The parent's own write end must be closed by now,
    // or end of file would not come.
    do {
        n = ::read(pipeFds[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!forked || n > 0) {
        // A missing program arrives as ENOENT through the pipe; a failed second fork shows only as
        // exit status 1, so EAGAIN stands in for its errno.
        errno = n > 0 ? execError : EAGAIN;
        return false;
    }
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url) {
    bool schemeOk = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
                    StartsWithNoCase(url, "mailto:");
    if (!schemeOk) return false;
    size_t rest = url.find(':') + 1;
    if (rest >= url.size() || url.substr(rest).find_first_not_of('/') == std::string_view::npos) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as control
        // characters without the cast.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

namespace {
UrlOpener& ReplacedOpener() {
    static UrlOpener opener;
    return opener;
}
} // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
    return std::exchange(ReplacedOpener(), std::move(opener));
}

bool OpenUrl(std::string_view url) {
    if (const UrlOpener& replaced = ReplacedOpener()) {
        if (!IsOpenableUrl(url)) {
            Log::Warning(fmt::format(
                "refusing to open \"{}\": only http, https and mailto addresses are opened", url));
            return false;
        }
        if (replaced(url)) return true;
        Log::Error(fmt::format("cannot open \"{}\": the opener refused it", url));
        return false;
    }
    return OpenUrlWith("xdg-open", url);
}

std::string FolderUrl(const std::filesystem::path& dir) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : dir.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

bool OpenFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    if (ec || !std::filesystem::is_directory(absolute, ec)) {
        Log::Warning(fmt::format("refusing to open \"{}\": it is not a folder", dir.string()));
        return false;
    }
    const std::string url = FolderUrl(absolute);
    if (const UrlOpener& replaced = ReplacedOpener()) return replaced(url);
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    if (!SpawnDetached(argv)) {
        Log::Error(fmt::format("cannot open \"{}\" with xdg-open: {}", address, std::strerror(errno)));
        return false;
    }
    return true;
}

bool OpenUrlWith(const std::string& opener, std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning(
            fmt::format("refusing to open \"{}\": only http, https and mailto addresses are opened", url));
        return false;
    }
    // execvp takes writable, null-terminated strings, which a string_view does not promise, hence
    // the copies.
    std::string program = opener;
    std::string address(url);
    char* argv[] = {program.data(), address.data(), nullptr};
    if (!SpawnDetached(argv)) {
        Log::Error(fmt::format("cannot open \"{}\" with {}: {}", address, opener, std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace engine
