// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/save_all.h"

#include <new>
#include <optional>

#include "frame/errors.h"

namespace ot {

// Works in two passes: every page is converted into `bytes`, and files are written only when no
// page was refused. Returning early on any refusal keeps bytes[i] paired with pages[i] in the
// write loop.
SaveAllResult SaveAllPages(TEditorState& state, const std::vector<PageFile>& pages, UserPort& port) {
  SaveAllResult result;
  std::vector<std::string> bytes;
  for (const PageFile& p : pages) {
    TableUnit* unit = state.UnitOfPage(p.Page);
    // A page that has no table unit is refused rather than skipped, so it also blocks every write.
    if (!unit) {
      result.Refused.push_back({p.Page, "not a table page"});
      continue;
    }
    try {
      std::optional<std::string> saved = unit->Save(state);
      if (!saved) {
        result.Refused.push_back({p.Page, unit->NotSavedMessage(state)});
        continue;
      }
      bytes.push_back(std::move(*saved));
    } catch (const ConversionError& e) {
      // A conversion error carries the column and row of the cell that stopped it into the
      // refusal.
      result.Refused.push_back({p.Page, e.what(), e.Col, e.Row});
    }
  }
  if (!result.Refused.empty()) return result;
  for (size_t i = 0; i < pages.size(); ++i) {
    try {
      port.WriteChosenFile(pages[i].Path, bytes[i]);
    } catch (const OtError& e) {
      result.Failed.push_back({pages[i].Page, e.what()});
      // The first failed write stops the loop. Pages already written stay in Written, and later
      // pages are not attempted.
      break;
    }
    // The unit hears what was written only after the port wrote it without throwing.
    state.UnitOfPage(pages[i].Page)->Written(
        {reinterpret_cast<const uint8_t*>(bytes[i].data()), bytes[i].size()});
    result.Written.push_back(pages[i]);
  }
  return result;
}

}  // namespace ot
