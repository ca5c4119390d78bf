// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/reference_tips.h"

#include "frame/references.h"
#include "window/texts.h"

// Turns a cell's reference lookup into the note the grid model shows. A cell that is no reference
// or holds no number gets an empty note. When the target table is not open, the note says so. A
// found record gives the target's file name and its record line. A dangling value gives
// DanglingText, flagged true.
GridModel::ReferenceNote ReferenceNoteOf(const ot::TEditorState& state, int page, int col, int row) {
  const ot::ReferenceLookup found = ot::LookUpReference(state, page, col, row);
  const ot::TableUnit* target = state.UnitOfPage(found.TargetPage);
  const QString table = target ? Utf8(target->FileName()) : QString();
  switch (found.Status) {
    case ot::ReferenceStatus::NotReference:
    case ot::ReferenceStatus::NotNumber:
      return {};
    case ot::ReferenceStatus::TableNotOpen:
      return {QStringLiteral("没有打开 %1, 无法显示编号为 %2 的记录").arg(table).arg(found.Value), false};
    case ot::ReferenceStatus::Found:
      return {table + u' ' +
                  Decode(ot::RecordLine(state, found.TargetPage, found.TargetRow)),
              false};
    case ot::ReferenceStatus::Dangling:
      return {Utf8(ot::DanglingText(state, found.TargetPage, found.Value)), true};
  }
  return {};
}
