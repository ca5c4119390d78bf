// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the tests: temporary folders, files, a scripted user port, an independent
// scrambler for building table files, and a runner for the ot-table binary.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/user_port.h"

namespace ottest {

// A fresh folder, removed with its content at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The record scrambling written out from its definition, independent of the code under test:
// byte i of the range takes key byte ((i mod L) mod 3).
std::string Scramble(std::string bytes, size_t start, size_t count, size_t recordLength);

// The text coding of the message file written out from its definition: every byte XOR 5E.
std::string MessageKeyed(std::string text);

// A message file: the header, then entries of serial number, type, text length, spare byte
// and keyed text (entries given as serial, type, plain text, spare byte), then the trailer.
using MessageEntries = std::vector<std::tuple<int, int, std::string, int>>;
std::string MessageFileBytes(std::string header, const MessageEntries& entries,
                             std::string_view trailer = {});

// UTF-8 text as code page 936 bytes (through iconv, for building expected cells).
std::string Gbk(std::string_view utf8);

// Deterministic bytes for a file image.
std::string PatternBytes(size_t size, uint32_t seed);

struct Message {
  std::string text;
  std::string caption;
};

// Answers dialogs from queues and records messages.
class ScriptedPort : public ot::UserPort {
 public:
  std::deque<std::optional<std::string>> answers;  // one per dialog shown, in order
  std::vector<ot::FileDialog> dialogs;             // the dialogs shown
  std::vector<Message> messages;
  std::optional<std::string> ChooseFile(ot::FileDialog dialog) override;
  void ShowMessage(std::string_view text, std::string_view caption) override;
};

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};
// The ot-table binary under test.
const char* OtTablePath();
// Runs ot-table with the arguments (no shell), standard input from stdinText.
CliResult RunCli(const std::vector<std::string>& args, std::string_view stdinText = {});
// Runs ot-table built without the sanitizers (which reserve terabytes of address space and
// abort where the program would catch std::bad_alloc) with its address space limited to
// addressSpace bytes (RLIMIT_AS).
CliResult RunCliInAddressSpace(const std::vector<std::string>& args, std::string_view stdinText,
                               size_t addressSpace);

// Debian's Python, which has the packages the tests use (python3-openpyxl), whatever
// python3 comes first on the PATH.
inline constexpr const char* kSystemPython = "/usr/bin/python3";
// Runs a Python script (python3 -c) with the arguments, standard input from stdinText.
CliResult RunPython(const std::string& script, const std::vector<std::string>& args = {},
                    std::string_view stdinText = {});
// Rows of cells exchanged with a script: one line per row, its cells' bytes in hexadecimal
// separated by blanks, an empty cell as "-", a row of no cells as an empty line.
std::string HexRows(const std::vector<std::vector<std::string>>& rows);
std::vector<std::vector<std::string>> RowsFromHex(std::string_view text);

}  // namespace ottest
