// OpenUrl: hands a web or mail address to the desktop (the store page, the feedback mail).
//
// Only http:, https: and mailto: addresses are opened; anything else (file:, javascript:, a bare
// path, text with spaces or control characters) is refused with a warning, because the address
// may come from configuration and the opener would happily run a local file. The opener
// (xdg-open) is started with an argument vector, never through a shell, and is not waited for:
// true means it started, not that a browser showed the page.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

bool IsOpenableUrl(std::string_view url);
bool OpenUrl(std::string_view url);
// The same with another opener program (looked up on PATH unless it holds a '/').
bool OpenUrlWith(const std::string& opener, std::string_view url);

// Hands a folder of this machine to the same opener as a file: address (the pictures folder a
// model was shared to). Only a folder that exists is opened; it never runs a file.
bool OpenFolder(const std::filesystem::path& dir);
// The file: address of an absolute path, every byte outside the unreserved set and "/" escaped.
std::string FolderUrl(const std::filesystem::path& dir);

// Puts a function in the opener's place for the whole process (tests, so that no browser or mail
// program starts); OpenUrl then checks the address as always and hands it to the function, whose
// answer it returns. An empty function puts xdg-open back. Returns the function it replaced.
using UrlOpener = std::function<bool(std::string_view url)>;
UrlOpener SetUrlOpener(UrlOpener opener);

} // namespace engine
