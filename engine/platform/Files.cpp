/*
 * Finds the user's data folder and reads and writes whole files through POSIX calls. Failures are
 * logged here and reach the caller as an empty path, no value or false, not as exceptions for the
 * I/O errors it checks. WriteFileAtomic depends on its order of steps: fill a temporary file,
 * flush it, close it, rename it, then flush the folder.
 */
#include "engine/platform/Files.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::filesystem::path HomeDir() {
    // An empty HOME counts as unset; the user database is then asked, and an empty path means
    // neither knew.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. On failure
        // errno is left for the caller to report.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too.
void SyncDir(const std::filesystem::path& dir) {
    // The parent path of a bare file name is empty, which here means the current folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure is ignored because the rename has already happened and the new content is in place.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::filesystem::path UserDataDir(std::string_view appName) {
    // A relative path of plain names ("Tessera/tessera"), never one that leaves the base folder.
    assert(!appName.empty() && appName.front() != '/' && appName.back() != '/');
    // Asserts vanish when NDEBUG is defined, which would leave part unused.
    for ([[maybe_unused]] const auto& part : std::filesystem::path(appName))
        assert(!part.empty() && part != "." && part != "..");
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::filesystem::path home = HomeDir();
        if (home.empty()) {
            Log::Error("no home folder (HOME is unset); the user data folder is unknown");
            return {};
        }
        base = home / ".local" / "share";
    }
    std::filesystem::path dir = base / std::string(appName);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories also returns false for a folder that already exists, so success is judged
    // by the error code and a check that the path is a folder.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        Log::Error(fmt::format("cannot create the user data folder {}: {}", dir.string(),
                               ec ? ec.message() : "not a folder"));
        return {};
    }
    return dir;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            Log::Error(fmt::format("cannot open {}: {}", path.string(), std::strerror(errno)));
        return std::nullopt;
    }
    std::string out;
    char buffer[65536];
    // Reads until a count of 0 instead of trusting a file size. A 150000-byte file may arrive as
    // 65536, 65536 and 18928.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Log::Error(fmt::format("cannot read {}: {}", path.string(), std::strerror(errno)));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path dir = path.parent_path();
    // Placed beside the target because rename cannot cross file systems. mkostemp replaces the X's
    // in this string, so temp then holds the real name.
    std::string temp = path.string() + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::Error(fmt::format("cannot write {}: {}", path.string(), std::strerror(errno)));
        return false;
    }
    // mkostemp creates the file for its owner only, hence the wider mode. The flush must precede
    // the rename, or a crash could leave the new name on incomplete data.
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno before the message is built.
    int error = ok ? 0 : errno;
    // close can report a late write error, so it too can stop the rename.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error(fmt::format("cannot write {}: {}", path.string(), std::strerror(error)));
        return false;
    }
    SyncDir(dir);
    return true;
}

} // namespace engine
