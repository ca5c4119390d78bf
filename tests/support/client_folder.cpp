// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/client_folder.h"

#include <stdexcept>

#include "frame/editor_state.h"
#include "support/record_bytes.h"
#include "support/support.h"

namespace ottest {

// A layout is kept only when its page differs from the last one kept, so this relies on
// EveryLayout listing the layouts of a page next to each other; the first one listed wins, e.g.
// Gate.bmd 900 over Gate.bmd 2304.
std::vector<const LayoutFile*> OneLayoutPerTable() {
  std::vector<const LayoutFile*> files;
  for (const LayoutFile& f : EveryLayout())
    if (files.empty() || files.back()->page != f.page) files.push_back(&f);
  return files;
}

const LayoutFile& LayoutWithRecords(int page, size_t records) {
  for (const LayoutFile& f : EveryLayout())
    if (f.page == page && f.records == records) return f;
  throw std::logic_error("no layout of page " + std::to_string(page) + " with " +
                         std::to_string(records) + " records");
}

void SetGateNumber(TableImage& image, size_t record, int64_t gate) {
  const size_t offset = image.records.at(record).first;
  // PutLe keeps only the low bytes of gate, so a gate number of 300 put into the one-byte gate
  // field is written as 44 (300 mod 256).
  if (image.file->page == ot::kGatePage)
    PutLe(image.plain, offset + 6, 1, gate);  // 目标门号
  else if (image.file->page == ot::kMovereqPage)
    PutLe(image.plain, offset + 76, 4, gate);  // Gate编号
  else
    throw std::logic_error("no gate numbers in " + std::string(image.file->label));
}

TableImage CleanTable(const LayoutFile& file, uint32_t seed) {
  TableImage image = BuildTable(file, seed);
  // Record r gets gate r mod 36; for example, record 40 gets gate 4.
  if (file.page == ot::kGatePage || file.page == ot::kMovereqPage)
    for (size_t r = 0; r < image.records.size(); ++r) SetGateNumber(image, r, r % 36);
  // A message text holding a zero byte is something Open notes: none here.
  if (file.page == ot::kMessagePage)
    for (const auto& [offset, length] : image.records)
      for (size_t i = offset + 4; i < offset + length; ++i)
        if (image.plain[i] == '\0') image.plain[i] = 'z';
  return image;
}

std::map<int, TableImage> WriteClientFolder(const std::string& folder, uint32_t seed) {
  std::map<int, TableImage> images;
  for (const LayoutFile* f : OneLayoutPerTable()) {
    // Each table takes the next seed, in the order OneLayoutPerTable returns the layouts, and is
    // written in its stored form: scrambled, or keyed for the message file.
    TableImage image = CleanTable(*f, seed++);
    WriteFile(folder + "/" + f->fileName, image.Stored());
    images.emplace(f->page, std::move(image));
  }
  return images;
}

}  // namespace ottest
