// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "frame/cp936.h"

// Declared for execve in Run, which hands the test process's environment to the child unchanged.
extern char** environ;

namespace ottest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ot-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and creates the folder with owner-only permissions; a
  // failure throws, so a TempDir never exists without its folder.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing; symlinks are skipped because chmod
  // follows them and would change their targets instead.
  std::error_code ec;
  // Restore permissions that a test took away, so that everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink()) chmod(it->path().c_str(), 0700);
  }
  // The folder itself gets its permissions back last, just before remove_all, which needs write
  // and search permission on every directory it empties.
  chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat rather than stat, so a symlink whose target is gone still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

std::string Scramble(std::string bytes, size_t start, size_t count, size_t recordLength) {
  static const unsigned char key[3] = {0x3A, 0x95, 0x6E};
  // The key position restarts with each record: with recordLength 9, range byte 10 is byte 1 of
  // its record and takes key byte 1. The operation is XOR, so scrambling twice gives the plain
  // bytes back.
  for (size_t i = 0; i < count; ++i)
    bytes[start + i] = static_cast<char>(static_cast<unsigned char>(bytes[start + i]) ^
                                         key[(i % recordLength) % 3]);
  return bytes;
}

std::string MessageKeyed(std::string text) {
  // XOR with one constant byte, so applying it twice restores the text.
  for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0x5E);
  return text;
}

std::string MessageFileBytes(std::string header, const MessageEntries& entries,
                             std::string_view trailer) {
  std::string s = std::move(header);
  for (const auto& [serial, type, text, spare] : entries) {
    s += static_cast<char>(serial);
    s += static_cast<char>(type);
    // The length head is a single byte, so only the low byte of text.size() is written.
    s += static_cast<char>(text.size());
    s += static_cast<char>(spare);
    s += MessageKeyed(text);
  }
  return s.append(trailer);
}

std::string Gbk(std::string_view utf8) { return ot::Cp936(utf8); }

std::string PatternBytes(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  // A xorshift generator started from a multiplied seed; each byte is the low byte of the state,
  // and the same seed always gives the same bytes.
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x & 0xFF);
  }
  return s;
}

std::optional<std::string> ScriptedPort::ChooseFile(ot::FileDialog dialog) {
  // Every dialog is recorded even when no answer is left; in that case the port returns nullopt,
  // as it does for a queued nullopt answer.
  dialogs.push_back(dialog);
  if (answers.empty()) return std::nullopt;
  auto a = answers.front();
  answers.pop_front();
  return a;
}

void ScriptedPort::ShowMessage(std::string_view text, std::string_view caption) {
  messages.push_back({std::string(text), std::string(caption)});
}

const char* OtTablePath() { return OT_TABLE_PATH; }

namespace {

// Runs a program with standard input, output and error in files of a fresh folder; the
// address space of the child is limited when addressSpace is not 0.
CliResult Run(const char* program, const std::vector<std::string>& args,
              std::string_view stdinText, size_t addressSpace) {
  // The redirected streams live in their own folder, which is removed when Run returns, after both
  // outputs have been read back.
  TempDir io;
  const std::string in = io.File("stdin"), out = io.File("stdout"), err = io.File("stderr");
  WriteFile(in, stdinText);
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers point into all, which outlives execve; argv ends with the null pointer that
  // execve requires.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Only async-signal-safe calls between fork and exec: the test binary has threads.
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start ot-table");
  if (pid == 0) {
    if (addressSpace) {
      // Soft and hard limits are set alike, in the child before execve, so that only the new
      // program is limited; an addressSpace of 0 leaves it unlimited.
      const struct rlimit limit = {addressSpace, addressSpace};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    const int fds[3] = {open(in.c_str(), O_RDONLY),
                        open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                        open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
    // A descriptor that fails to open, or to move onto 0, 1 or 2, ends the child with 126; an
    // execve that returns at all ends it with 127.
    for (int i = 0; i < 3; ++i)
      if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(126);
    execve(program, argv.data(), environ);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  CliResult r;
  // A child killed by a signal reports 128 plus the signal number, as shells do: SIGKILL (9) gives
  // 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, std::string_view stdinText) {
  return Run(OT_TABLE_PATH, args, stdinText, 0);
}

CliResult RunCliInAddressSpace(const std::vector<std::string>& args, std::string_view stdinText,
                               size_t addressSpace) {
  return Run(OT_TABLE_PLAIN_PATH, args, stdinText, addressSpace);
}

CliResult RunPython(const std::string& script, const std::vector<std::string>& args,
                    std::string_view stdinText) {
  std::vector<std::string> all = {"-c", script};
  // Python's -c takes the script as one argument; the arguments after it reach the script as
  // sys.argv[1:].
  all.insert(all.end(), args.begin(), args.end());
  return Run(kSystemPython, all, stdinText, 0);
}

std::string HexRows(const std::vector<std::vector<std::string>>& rows) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) text += ' ';
      if (row[c].empty()) text += '-';
      // Each byte becomes two lower-case digits, e.g. byte 0xAB gives ab; an empty cell gives -,
      // so a row of one empty cell differs from a row of none.
      for (unsigned char b : row[c]) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
      }
    }
    text += '\n';
  }
  return text;
}

std::vector<std::vector<std::string>> RowsFromHex(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    auto& row = rows.emplace_back();
    std::istringstream cells(line);
    std::string hex;
    while (cells >> hex) {
      std::string& cell = row.emplace_back();
      // A - is an empty cell; a trailing odd digit is ignored, and a pair with no leading
      // hexadecimal digit makes stoi throw.
      if (hex == "-") continue;
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        cell += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
  }
  return rows;
}

}  // namespace ottest
