// SPDX-License-Identifier: GPL-3.0-or-later
// The only place that reads and writes files. Reading takes the whole file; writing goes to
// an unnamed temporary file in the target's folder that is flushed, named and renamed over the
// target, so that the target is always either the old file or the complete new one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ot {

// A file opened for reading: its size, or -1 with the system's reason when it cannot be read
// (missing, no permission, not a regular file).
struct FileProbe {
  int64_t Size = -1;
  std::string Reason;  // empty when readable
};
FileProbe ProbeFile(const std::string& path);

// Reads the whole file; throws FileError when it cannot, or when its size differs from
// expectedSize (the file changed since it was probed).
std::vector<uint8_t> ReadWholeFile(const std::string& path, int64_t expectedSize);

// Writes data as the complete new content of path. The data goes into an unnamed temporary
// file (O_TMPFILE) in the target's folder, or where the file system has none into one with a
// short name (".ot-" and six characters), is flushed, gets its name only just before it is
// renamed over the target, and the folder is flushed after the rename. A symbolic link stays
// and its target is replaced, unless the link lies in a sticky world-writable folder and
// belongs neither to the user nor to the folder's owner (the kernel's protected_symlinks
// rule): then the save is refused, wherever in the path the link is. The path is followed one
// part at a time from the folder before it, so the folder checked is the folder written.
// An existing target's permissions, extended attributes (ACLs included), owner and group are
// kept where the process may set them; its hard links keep the old content. Returns a notice
// of one line naming what of the old file could not be kept (an ordinary user replacing a file
// of another owner), empty when everything was. Throws FileError naming the file and the
// reason; on failure the target is untouched and no temporary file is left.
std::string WriteFileAtomically(const std::string& path, std::string_view data);

// Removes the named temporary file of a save in progress, if there is one. Async-signal-safe:
// for a handler of SIGINT or SIGTERM that then ends the process.
void RemovePendingTemporaryFile() noexcept;

// A file name as GNU coreutils' ls and stat print it (their shell-escape quoting): unchanged
// when it holds nothing special, else in single quotes, with control characters, bytes that
// are not UTF-8 and characters that cannot be printed written as $'\n' or $'\377'. The
// result is valid UTF-8, one line, and safe to print on a terminal.
std::string QuoteFileName(std::string_view name);
// Any text with the characters QuoteFileName writes as escapes (control characters, bytes
// that are not UTF-8, characters that cannot be printed) written the same way, as \033 or
// \n, and everything else as it is: a text from outside made safe to print in a message.
std::string EscapeControls(std::string_view text);

// The lowest write and flush calls, replaceable so that tests can make writes fail (a full
// disk) or watch the flushes.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void SetWriteFunctionForTesting(WriteFunction fn);  // nullptr restores ::write
using SyncFunction = int (*)(int fd);
void SetSyncFunctionForTesting(SyncFunction fn);  // nullptr restores ::fsync
// false: saves behave as on a file system without unnamed files (a named temporary file).
void SetUnnamedTemporaryFilesForTesting(bool enabled);

}  // namespace ot
