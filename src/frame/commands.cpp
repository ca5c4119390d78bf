// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/commands.h"

#include <exception>
#include <new>

#include "frame/errors.h"
#include "frame/filesys.h"
#include "frame/recognition.h"

namespace ot {

void UserPort::WriteChosenFile(const std::string& path, std::string_view bytes) {
  const std::string notice = WriteFileAtomically(path, bytes);
  if (!notice.empty()) ShowMessage(notice, kSaveNoticeCaption);
}

namespace {

// The table a chosen file is, judged by its extension and size, or nullopt after the refusal
// has been shown. Sets the status bar's path; a missing file is reported before its refusal.
std::optional<Recognition> RecogniseChosen(TEditorState& state, UserPort& port,
                                           const std::string& path, FileProbe& probe) {
  // Read access is all Open needs: a read-only table opens.
  probe = ProbeFile(path);
  state.StatusPanels[1] = path;
  if (probe.Size == 0) port.ShowMessage(kFileMissingMessage, kOpenErrorCaption);
  const std::string_view ext = ExtractFileExt(path);
  std::optional<Recognition> row;
  if (state.AnySizeExtension(ext)) {
    if (probe.Size < 0) {
      port.ShowMessage("无法读取文件 " + QuoteFileName(path) + ": " + probe.Reason, kOpenErrorCaption);
      return std::nullopt;
    }
    if (probe.Size > kMaxAnySizeFile) {
      port.ShowMessage("文件太大,无法打开: " + QuoteFileName(path), kOpenErrorCaption);
      return std::nullopt;
    }
    row = state.Recognise(ext, probe.Size);
  } else {
    // A table of fixed sizes is judged by its size alone, before anything is read.
    row = state.Recognise(ext, probe.Size);
    const std::optional<std::string_view> refusal = state.SizeRefusalOf(ext);
    if (!row && refusal) {
      port.ShowMessage(*refusal, kOpenErrorCaption);
      return std::nullopt;
    }
  }
  if (!row) port.ShowMessage(kTypeRefusedMessage, kOpenErrorCaption);
  return row;
}

}  // namespace

OpenOutcome OpenBtnClick(TEditorState& state, UserPort& port) {
  auto chosen = port.ChooseFile(FileDialog::Open);
  if (!chosen) return OpenOutcome::Cancelled;
  const std::string& path = *chosen;
  try {
    const std::string shownPath = state.StatusPanels[1];
    FileProbe probe;
    std::optional<Recognition> row = RecogniseChosen(state, port, path, probe);
    if (!row) return OpenOutcome::Refused;
    switch (port.MayReplacePage(row->Page)) {
      case ReplaceAnswer::Replace:
        break;
      case ReplaceAnswer::Keep:
        state.StatusPanels[1] = shownPath;
        return OpenOutcome::Cancelled;
      case ReplaceAnswer::ReplaceAfterSaving:
        // The saved file may be the chosen one: its size and so its table may have changed.
        row = RecogniseChosen(state, port, path, probe);
        if (!row) return OpenOutcome::Refused;
        break;
    }
    TableUnit* unit = state.UnitOfPage(row->Page);
    if (!unit) throw std::logic_error("no unit for a recognised table");
    std::vector<uint8_t> image = ReadWholeFile(path, probe.Size);
    state.OpenNotice.clear();
    try {
      unit->Open(state, std::span<uint8_t>(image), row->Layout);
    } catch (const OpenRefused& refused) {
      port.ShowMessage(refused.what(), kOpenErrorCaption);
      return OpenOutcome::Refused;
    }
    state.SetOpened(row->Page);
    return OpenOutcome::Opened;
  } catch (const std::exception& e) {
    // The message of the Open command, then the file and what went wrong, on a line of its
    // own: a file that changed while it was read, memory that ran out.
    const bool named = dynamic_cast<const FileError*>(&e) != nullptr;
    const std::string reason =
        named ? std::string(e.what())
              : "无法读取文件 " + QuoteFileName(path) + ": " +
                    (dynamic_cast<const std::bad_alloc*>(&e) ? std::string("内存不足")
                                                             : std::string(e.what()));
    port.ShowMessage(std::string(kOpenFailedMessage) + "\n" + reason, kOpenFailedCaption);
    return OpenOutcome::Refused;
  }
}

void OpenImage(TEditorState& state, std::string_view fileName, std::vector<uint8_t> image) {
  const std::optional<Recognition> row =
      state.Recognise(ExtractFileExt(fileName), static_cast<int64_t>(image.size()));
  TableUnit* unit = row ? state.UnitOfPage(row->Page) : nullptr;
  if (!unit) throw OpenRefused("not a table this editor recognises");
  if (state.AnySizeExtension(ExtractFileExt(fileName)) &&
      static_cast<int64_t>(image.size()) > kMaxAnySizeFile)
    throw OpenRefused("larger than any table this editor opens");
  state.OpenNotice.clear();
  unit->Open(state, std::span<uint8_t>(image), row->Layout);
  state.SetOpened(row->Page);
}

SaveOutcome SaveBtnClick(TEditorState& state, UserPort& port) {
  const int page = state.ActivePageIndex;
  TableUnit* unit = state.UnitOfPage(page);
  if (!unit) return SaveOutcome::NoTable;
  auto chosen = port.ChooseFile(FileDialog::Save);
  if (!chosen) return SaveOutcome::Cancelled;
  std::optional<std::string> bytes;
  try {
    bytes = unit->Save(state);
  } catch (ConversionError& e) {
    e.Page = page;
    throw;
  }
  if (!bytes) {
    port.ShowMessage(unit->NotSavedMessage(state), kSaveRefusedCaption);
    return SaveOutcome::Refused;
  }
  port.WriteChosenFile(*chosen, *bytes);
  unit->Written({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
  return SaveOutcome::Saved;
}

SaveOutcome ExportBtnClick(TEditorState& state, UserPort& port) {
  TableUnit* unit = state.UnitOfPage(state.ActivePageIndex);
  if (!unit) return SaveOutcome::NoTable;
  switch (unit->ExportKindOf(state)) {
    case ExportKind::Nothing:
      return SaveOutcome::NoTable;
    case ExportKind::TableFile:
      return SaveBtnClick(state, port);
    case ExportKind::TextList:
      break;
  }
  const std::string list = unit->ExportTextList(state);
  auto chosen = port.ChooseFile(FileDialog::TextList);
  if (!chosen) return SaveOutcome::Cancelled;
  try {
    port.WriteChosenFile(*chosen, list);
  } catch (const FileError&) {
    throw FileError("Cannot create file " + QuoteFileName(*chosen));
  }
  return SaveOutcome::Saved;
}

}  // namespace ot
