// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/client_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "frame/commands.h"
#include "frame/errors.h"
#include "frame/filesys.h"
#include "frame/recognition.h"

namespace ot {
namespace {

// Compares two names letter by letter, folding only ASCII A–Z to lower case; other bytes must
// match exactly, and names of different lengths never match, so "GATE.BMD" matches "Gate.bmd" but
// "Gate.bmd~" does not.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// What Open would make of one file: its page, or why it is left out.
FolderFile Judge(const TEditorState& state, std::string name, std::string path) {
  FolderFile file{std::move(name), std::move(path)};
  const FileProbe probe = ProbeFile(file.Path);
  // A negative size marks a file that could not be probed; the system's reason goes into Detail,
  // and nothing else is judged.
  if (probe.Size < 0) {
    file.Skip = FolderSkip::Unreadable;
    file.Detail = probe.Reason;
    return file;
  }
  const std::string_view ext = ExtractFileExt(file.Name);
  const bool anySize = state.AnySizeExtension(ext);
  // Only extensions of any size are capped: a fixed-size table is judged by its size alone below.
  if (anySize && probe.Size > kMaxAnySizeFile) {
    file.Skip = FolderSkip::TooLarge;
    return file;
  }
  if (const std::optional<Recognition> row = state.Recognise(ext, probe.Size)) {
    file.Page = row->Page;
    return file;
  }
  // Recognition failed, so this only chooses the reason: an extension the table knows (or one of
  // any size) means the size was wrong, any other means the file is not a table at all.
  const bool tableExtension =
      anySize || std::any_of(state.RecognitionTable().begin(), state.RecognitionTable().end(),
                             [&](const Recognition& r) { return r.Extension == ext; });
  file.Skip = tableExtension ? FolderSkip::SizeNotTable : FolderSkip::NotTable;
  return file;
}

}  // namespace

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderScan ScanFolder(const TEditorState& state, const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    // Subfolders are no files of the folder; a link is judged by what it names.
    std::error_code kindError;
    // A failure to learn the entry's kind counts as not a folder, so the file is kept and Judge
    // reports it as unreadable if it is.
    if (it->is_directory(kindError)) continue;
    names.push_back(it->path().filename().string());
  }
  if (error)
    throw FileError("无法读取文件夹 " + QuoteFileName(folder) + ": " + std::strerror(error.value()));
  // Names are sorted bytewise, so "the first by name" below means the first in this order.
  std::sort(names.begin(), names.end());

  // The slash is added only when missing; an empty folder string leaves the bare name as the path.
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  FolderScan scan;
  // The map keeps pages ascending, which gives Tables its page order.
  std::map<int, std::vector<FolderFile>> byPage;
  for (std::string& name : names) {
    FolderFile file = Judge(state, name, prefix + name);
    if (file.Skip == FolderSkip::None)
      byPage[file.Page].push_back(std::move(file));
    else
      scan.Skipped.push_back(std::move(file));
  }
  for (auto& [page, files] : byPage) {
    const std::string_view own = state.UnitOfPage(page)->FileName();
    const auto taken = std::find_if(files.begin(), files.end(),
                                    [&](const FolderFile& f) { return SameLetters(f.Name, own); });
    // Example: "a.bmd" and "Gate.bmd" both on the gate page, own name "Gate.bmd": taken points at
    // index 1, so "a.bmd" is skipped with Detail "Gate.bmd"; with no own-named file, index 0 wins.
    const size_t chosen = taken == files.end() ? 0 : static_cast<size_t>(taken - files.begin());
    for (size_t i = 0; i < files.size(); ++i) {
      if (i == chosen) continue;
      files[i].Skip = FolderSkip::PageTaken;
      files[i].Detail = files[chosen].Name;
      scan.Skipped.push_back(std::move(files[i]));
    }
    scan.Tables.push_back(std::move(files[chosen]));
  }
  // Page-taken files were appended after the other skips, so the list is sorted again to keep it
  // by name.
  std::sort(scan.Skipped.begin(), scan.Skipped.end(),
            [](const FolderFile& a, const FolderFile& b) { return a.Name < b.Name; });
  return scan;
}

}  // namespace ot
