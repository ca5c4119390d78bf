// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/filesys.h"

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <wchar.h>
#include <wctype.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "frame/errors.h"

namespace ot {
namespace {

WriteFunction gWrite = nullptr;
SyncFunction gSync = nullptr;
bool gUnnamedFiles = true;

ssize_t DoWrite(int fd, const void* data, size_t size) {
  return gWrite ? gWrite(fd, data, size) : ::write(fd, data, size);
}

int DoSync(int fd) { return gSync ? gSync(fd) : ::fsync(fd); }

std::string Reason(int err) { return std::strerror(err); }

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw FileError("无法保存文件 " + QuoteFileName(path) + ": " + reason);
}

[[noreturn]] void Fail(const std::string& path, int err) { Fail(path, Reason(err)); }

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file descriptor, closed at the end of its scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes now and reports the error of close, 0 when none.
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

// The named temporary file of the save in progress (its folder and name), for
// RemovePendingTemporaryFile; written only while SignalsHeld holds the signals back.
volatile sig_atomic_t gPendingDir = -1;
char gPendingName[16];

// Holds back the signals that a handler may catch to end the process, while a temporary
// file's name and the record of it change together or the name exists only for a rename.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigfillset(&set);  // every signal a handler may catch (the others cannot be held)
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// A short name for a temporary file: ".ot-" and six random letters or digits, so that a
// target name of any allowed length still fits beside it.
std::string TemporaryName() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter = 0;
  unsigned char random[6];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    // No entropy yet (early boot): a name from the time, the process and a counter.
    unsigned long x = static_cast<unsigned long>(std::time(nullptr)) * 2654435761u ^
                      static_cast<unsigned long>(getpid()) << 16 ^ ++counter;
    for (unsigned char& r : random) {
      r = static_cast<unsigned char>(x);
      x = x * 6364136223846793005ul + 1442695040888963407ul;
      r ^= static_cast<unsigned char>(x >> 33);
    }
  }
  std::string name = ".ot-";
  for (unsigned char r : random) name += kChars[r % (sizeof kChars - 1)];
  return name;
}

// The file a save writes: its folder (open, to work relative to it) and its name there, found
// one part of the path at a time, every symbolic link on the way followed by hand.
struct Target {
  Fd Dir;
  std::string Name;
  bool Exists = false;
  struct stat St {};
};

// The kernel's protected_symlinks rule: in a sticky world-writable folder a link is followed
// only when it belongs to the user or to the folder's owner.
bool MayFollow(const struct stat& folder, const struct stat& link) {
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// The parts of a path, without empty ones and "."; ".." stays, the folder's own parent.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = slash + 1;
  }
  return parts;
}

// Walks the path from the root or the working folder, opening each folder relative to the one
// before it without following links (O_NOFOLLOW); a link met on the way, in a folder or as the
// last part, is checked against the protected_symlinks rule in the folder that holds it and
// then followed by reading it, so that what is checked is what is written: the last folder
// stays open and the save works relative to it.
Target ResolveTarget(const std::string& path) {
  if (path.empty()) Fail(path, ENOENT);
  // A trailing slash or a last part "." or ".." names a folder.
  const std::string last = BaseName(path);
  if (last.empty() || last == "." || last == "..") Fail(path, EISDIR);
  std::vector<std::string> pending = SplitPath(path);
  std::reverse(pending.begin(), pending.end());  // the next part at the back
  const bool fromRoot = path[0] == '/';
  std::string walked = fromRoot ? "/" : "";  // the folder reached, as the user would name it
  auto join = [](const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + (folder.back() == '/' ? "" : "/") + name;
  };
  Fd dir(::open(fromRoot ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) Fail(path, errno);
  int links = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.back());
    pending.pop_back();
    const bool isLast = pending.empty();
    struct stat st;
    if (::fstatat(dir.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !isLast) Fail(path, errno);
      // A new file in the folder reached.
      Target t;
      t.Name = std::move(part);
      t.Dir = std::move(dir);
      return t;
    }
    if (S_ISLNK(st.st_mode)) {
      const std::string shown = join(walked, part);
      struct stat folder;
      if (::fstat(dir.Get(), &folder) != 0) Fail(path, errno);
      if (!MayFollow(folder, st))
        Fail(path, "符号链接 " + QuoteFileName(shown) +
                       " 位于所有人可写且设有粘滞位的文件夹中, 既不属于你也不属于该文件夹的所有者;"
                       " 为防止他人借它替换别的文件, 不跟随它");
      if (++links > 40) Fail(path, ELOOP);
      std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
      const ssize_t n = ::readlinkat(dir.Get(), part.c_str(), link.data(), link.size());
      if (n < 0) Fail(path, errno);
      link.resize(static_cast<size_t>(n));
      if (link.empty()) Fail(path, ENOENT);
      // The link's parts take its place; a link to a folder must end as a folder.
      std::vector<std::string> parts = SplitPath(link);
      if (isLast && parts.empty()) Fail(path, EISDIR);
      for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(std::move(*it));
      if (link[0] == '/') {
        dir = Fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dir.Get() < 0) Fail(path, errno);
        walked.assign(1, '/');  // not = "/": GCC 12 warns wrongly of an overlap
      }
      continue;
    }
    if (isLast) {
      Target t;
      t.Name = std::move(part);
      t.Dir = std::move(dir);
      t.St = st;
      t.Exists = true;
      return t;
    }
    if (!S_ISDIR(st.st_mode)) Fail(path, ENOTDIR);
    // Not a link when looked at: O_NOFOLLOW refuses one put there since.
    Fd next(::openat(dir.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.Get() < 0) Fail(path, errno == ELOOP ? ENOTDIR : errno);
    dir = std::move(next);
    walked = join(walked, part);
  }
  Fail(path, EISDIR);
}

// The last folder, opened to be read as well where it may be, so that it can be flushed.
void OpenForFlush(Target& t) {
  const int fd = ::openat(t.Dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) t.Dir = Fd(fd);
}

// The names and values of a file's extended attributes (ACLs are among them, as
// system.posix_acl_access and system.posix_acl_default), read through a descriptor of it.
std::vector<std::pair<std::string, std::string>> ReadAttributes(const Target& t) {
  std::vector<std::pair<std::string, std::string>> attributes;
  // A file may be writable without being readable: /proc reaches it through O_PATH then.
  Fd file(::openat(t.Dir.Get(), t.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  Fd handle;
  char proc[40] = "";
  if (file.Get() < 0) {
    handle = Fd(::openat(t.Dir.Get(), t.Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (handle.Get() < 0) return attributes;
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", handle.Get());
  }
  auto list = [&](char* names, size_t size) {
    return file.Get() >= 0 ? ::flistxattr(file.Get(), names, size) : ::listxattr(proc, names, size);
  };
  auto get = [&](const char* name, void* value, size_t size) {
    return file.Get() >= 0 ? ::fgetxattr(file.Get(), name, value, size)
                           : ::getxattr(proc, name, value, size);
  };
  const ssize_t size = list(nullptr, 0);
  if (size <= 0) return attributes;
  std::string names(static_cast<size_t>(size), '\0');
  const ssize_t got = list(names.data(), names.size());
  if (got <= 0) return attributes;
  names.resize(static_cast<size_t>(got));
  for (size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    const ssize_t length = get(name.c_str(), nullptr, 0);
    if (length < 0) continue;
    std::string value(static_cast<size_t>(length), '\0');
    const ssize_t n = get(name.c_str(), value.data(), value.size());
    if (n < 0) continue;
    value.resize(static_cast<size_t>(n));
    attributes.emplace_back(name, std::move(value));
  }
  return attributes;
}

// Gives the new file what the replaced one had beside its bytes and mode: its owner and group
// where the process may set them, and its extended attributes, ACLs included (set after the
// mode, which an ACL's mask would otherwise follow). Returns a notice naming what could not be
// kept; empty when all was.
std::string KeepAttributes(int fd, const Target& t) {
  std::string lost;
  if (::fchown(fd, t.St.st_uid, t.St.st_gid) != 0) {
    // An ordinary user keeps the group where it is one of theirs.
    const int err = errno;
    if (::fchown(fd, static_cast<uid_t>(-1), t.St.st_gid) != 0) {
    }
    struct stat now;
    if (::fstat(fd, &now) == 0 && (now.st_uid != t.St.st_uid || now.st_gid != t.St.st_gid))
      lost += "所有者和所属组 " + std::to_string(t.St.st_uid) + ":" + std::to_string(t.St.st_gid) +
              " (现为 " + std::to_string(now.st_uid) + ":" + std::to_string(now.st_gid) + ", " +
              Reason(err) + ")";
  }
  for (const auto& [name, value] : ReadAttributes(t)) {
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) continue;
    lost += (lost.empty() ? "" : ", ") + std::string("扩展属性 ") + name + " (" + Reason(errno) + ")";
  }
  return lost;
}

// Fills a new temporary file: owner, mode and extended attributes of the old file, the data,
// flushed. Returns 0 or the error; what of the old file could not be kept goes to lost.
int Fill(int fd, const Target& t, std::string_view data, std::string& lost) {
  mode_t mode;
  if (t.Exists) {
    mode = t.St.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return errno;
  if (t.Exists) lost = KeepAttributes(fd, t);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = DoWrite(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
  }
  return DoSync(fd) != 0 ? errno : 0;
}

// The notice of a save that could not keep all of the replaced file.
std::string LostNotice(const std::string& path, const std::string& lost) {
  if (lost.empty()) return lost;
  return "注意: " + QuoteFileName(path) + " 已保存, 但未能保留原文件的" + lost;
}

// Gives an unnamed temporary file a short name in the folder: through /proc/self/fd, or,
// where /proc is missing, through the descriptor itself (which needs CAP_DAC_READ_SEARCH).
// Returns 0 or the error.
int LinkUnnamed(int fd, int dir, std::string& name) {
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName();
    if (::linkat(AT_FDCWD, proc, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int err = errno;
    if (err == ENOENT) {
      if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
      err = errno;
    }
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// The rename lasts only once the folder reaches the disk. A folder opened without read access
// or on a file system that cannot flush folders is left to the system.
void FlushFolder(const std::string& path, int dir) {
  if (DoSync(dir) != 0 && errno != EBADF && errno != EINVAL && errno != EROFS)
    Fail(path, "新文件已替换了原文件, 但文件夹未能写入磁盘: " + Reason(errno));
}

}  // namespace

void SetWriteFunctionForTesting(WriteFunction fn) { gWrite = fn; }
void SetSyncFunctionForTesting(SyncFunction fn) { gSync = fn; }
void SetUnnamedTemporaryFilesForTesting(bool enabled) { gUnnamedFiles = enabled; }

void RemovePendingTemporaryFile() noexcept {
  const int dir = gPendingDir;
  if (dir >= 0) ::unlinkat(dir, gPendingName, 0);
}

FileProbe ProbeFile(const std::string& path) {
  FileProbe probe;
  // O_NONBLOCK: a FIFO must not hang the command; only regular files are read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    probe.Reason = Reason(errno);
    return probe;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    probe.Reason = Reason(errno);
  } else if (!S_ISREG(st.st_mode)) {
    probe.Reason = S_ISDIR(st.st_mode) ? Reason(EISDIR) : "not a regular file";
  } else {
    probe.Size = static_cast<int64_t>(st.st_size);
  }
  ::close(fd);
  return probe;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, int64_t expectedSize) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw FileError("无法读取文件 " + QuoteFileName(path) + ": " + Reason(errno));
  std::vector<uint8_t> image(static_cast<size_t>(expectedSize));
  size_t done = 0;
  int err = 0;
  while (done < image.size()) {
    ssize_t n = ::read(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // One more byte would mean the file grew since it was measured.
  uint8_t extra;
  bool grew = done == image.size() && ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (done != image.size() || grew)
    throw FileError("无法读取文件 " + QuoteFileName(path) + ": " +
                    (err ? Reason(err) : std::string("file changed while being read")));
  return image;
}

std::string WriteFileAtomically(const std::string& path, std::string_view data) {
  std::string lost;
  Target t = ResolveTarget(path);
  OpenForFlush(t);
  const int dir = t.Dir.Get();
  if (t.Exists) {
    if (S_ISDIR(t.St.st_mode)) Fail(path, EISDIR);
    if (!S_ISREG(t.St.st_mode)) Fail(path, "not a regular file");
    // A file without write permission is kept as it is, even for a user who could replace it.
    if (::faccessat(dir, t.Name.c_str(), W_OK, 0) != 0) Fail(path, errno);
    if ((t.St.st_mode & 0222) == 0) Fail(path, EACCES);
  }
  // An unnamed temporary file leaves nothing behind, however the process ends; it gets a name
  // only for the rename, with the signals a handler may catch held back meanwhile.
  Fd file(gUnnamedFiles ? ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1);
  if (file.Get() >= 0) {
    if (const int err = Fill(file.Get(), t, data, lost)) Fail(path, err);
    SignalsHeld held;
    std::string temp;
    const int err = LinkUnnamed(file.Get(), dir, temp);
    if (!err) {
      if (::renameat(dir, temp.c_str(), dir, t.Name.c_str()) != 0) {
        const int renameErr = errno;
        ::unlinkat(dir, temp.c_str(), 0);
        Fail(path, renameErr);
      }
      FlushFolder(path, dir);
      return LostNotice(path, lost);
    }
    // Neither /proc nor the capability to link a descriptor: written again, into a named file.
    if (err != ENOENT && err != EPERM) Fail(path, err);
  } else if (gUnnamedFiles && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    Fail(path, errno);
  }
  // A file system without unnamed files: a named one, recorded for a signal handler that
  // removes it.
  std::string temp;
  {
    SignalsHeld held;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = TemporaryName();
      fd = ::openat(dir, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) Fail(path, errno);
    file = Fd(fd);
    std::snprintf(gPendingName, sizeof gPendingName, "%s", temp.c_str());
    gPendingDir = dir;
  }
  int err = Fill(file.Get(), t, data, lost);
  if (!err) err = file.Close();
  SignalsHeld held;
  gPendingDir = -1;
  if (!err && ::renameat(dir, temp.c_str(), dir, t.Name.c_str()) != 0) err = errno;
  if (err) {
    ::unlinkat(dir, temp.c_str(), 0);
    Fail(path, err);
  }
  FlushFolder(path, dir);
  return LostNotice(path, lost);
}

namespace {

// How QuoteFileName treats a piece of a name: a character or a byte that is not UTF-8.
enum class PieceKind {
  Plain,    // printed as it is
  Special,  // printed as it is, but only inside quotes (a shell would take it otherwise)
  Quote,    // the single quote
  Escaped,  // written as $'...': a control character, not UTF-8, or not printable
};

struct Piece {
  std::string_view Bytes;
  PieceKind Kind;
  // Whether the piece may stand inside double quotes as it is: the name "it's" is printed so.
  bool DoubleQuotable;
};

// Characters are judged as UTF-8, whatever the user's locale: ot-table prints UTF-8.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
  }();
  return locale;
}

Piece AsciiPiece(std::string_view name, size_t i) {
  const char c = name[i];
  const std::string_view bytes = name.substr(i, 1);
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {bytes, PieceKind::Escaped, false};
  switch (c) {
    case '\'':
      return {bytes, PieceKind::Quote, true};
    case ' ':
      return {bytes, PieceKind::Special, true};
    case '#':
    case '~':  // special at the start only
      return {bytes, i == 0 ? PieceKind::Special : PieceKind::Plain, i == 0};
    case '{':
    case '}':  // special alone only
      return {bytes, name.size() == 1 ? PieceKind::Special : PieceKind::Plain, name.size() == 1};
    case '!': case '"': case '$': case '&': case '(': case ')': case '*': case ';':
    case '<': case '=': case '>': case '?': case '[': case '\\': case '^': case '`': case '|':
      return {bytes, PieceKind::Special, false};
    default:
      return {bytes, PieceKind::Plain, true};
  }
}

std::vector<Piece> SplitName(std::string_view name) {
  std::vector<Piece> pieces;
  const locale_t utf8 = Utf8Locale();
  const locale_t old = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
  for (size_t i = 0; i < name.size();) {
    if (static_cast<unsigned char>(name[i]) < 0x80) {
      pieces.push_back(AsciiPiece(name, i++));
      continue;
    }
    mbstate_t state{};
    wchar_t w = 0;
    const size_t n = utf8 ? ::mbrtowc(&w, name.data() + i, name.size() - i, &state)
                          : static_cast<size_t>(-1);
    if (n == static_cast<size_t>(-1)) {  // a byte that is not UTF-8
      pieces.push_back({name.substr(i, 1), PieceKind::Escaped, false});
      ++i;
    } else if (n == static_cast<size_t>(-2)) {  // a character cut off by the end
      pieces.push_back({name.substr(i), PieceKind::Escaped, false});
      i = name.size();
    } else {
      const bool printable = iswprint_l(static_cast<wint_t>(w), utf8) != 0;
      pieces.push_back({name.substr(i, n), printable ? PieceKind::Plain : PieceKind::Escaped,
                        printable});
      i += n;
    }
  }
  if (utf8) uselocale(old);
  return pieces;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kNamed[] = "abtnvfr";  // \a (7) to \r (13)
  if (bytes.size() == 1 && bytes[0] >= 7 && bytes[0] <= 13) {
    out += '\\';
    out += kNamed[bytes[0] - 7];
    return;
  }
  for (unsigned char b : bytes) {
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
  }
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  const std::vector<Piece> pieces = SplitName(text);
  std::string out;
  out.reserve(text.size());
  for (const Piece& p : pieces) {
    if (p.Kind == PieceKind::Escaped)
      AppendEscaped(out, p.Bytes);
    else
      out += p.Bytes;
  }
  return out;
}

std::string QuoteFileName(std::string_view name) {
  const std::vector<Piece> pieces = SplitName(name);
  bool escaped = false, special = name.empty(), quote = false, doubleQuotable = true;
  for (const Piece& p : pieces) {
    escaped |= p.Kind == PieceKind::Escaped;
    special |= p.Kind == PieceKind::Special;
    quote |= p.Kind == PieceKind::Quote;
    doubleQuotable &= p.DoubleQuotable;
  }
  if (!escaped && !special && !quote) return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  if (quote && doubleQuotable) {
    out += '"';
    out += name;
    out += '"';
    return out;
  }
  // In single quotes; a single quote as '\'' and escapes in $'...' between them.
  out += '\'';
  bool inEscapes = false;
  for (const Piece& p : pieces) {
    if (p.Kind == PieceKind::Escaped) {
      if (!inEscapes) out += "'$'";
      inEscapes = true;
      AppendEscaped(out, p.Bytes);
    } else if (p.Kind == PieceKind::Quote) {
      out += "'\\''";
      inEscapes = false;
    } else {
      if (inEscapes) out += "''";
      inEscapes = false;
      out += p.Bytes;
    }
  }
  out += '\'';
  return out;
}

}  // namespace ot
