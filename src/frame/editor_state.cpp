// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/editor_state.h"

#include <stdexcept>
#include <utility>

namespace ot {

// A page must lie in 0..kPageCount-1, not be the About page and not be held already; the error
// names the offending unit's file.
TEditorState::TEditorState(FormatList formats) : sizeRefusals_(std::move(formats.SizeRefusals)) {
  std::vector<const TableUnit*> listed;
  for (auto& unit : formats.Units) {
    const int page = unit->Page();
    if (page < 0 || page >= kPageCount || page == kAboutPage || units_[static_cast<size_t>(page)])
      throw std::logic_error(std::string(unit->FileName()) + ": page " + std::to_string(page) +
                             " is not a free table page");
    // The raw pointer stays valid after the unique_ptr is moved into units_, since only ownership
    // moves.
    listed.push_back(unit.get());
    units_[static_cast<size_t>(page)] = std::move(unit);
  }
  // The recognition table follows the order of formats.Units, not page order.
  recognition_ = BuildRecognitionTable(listed);
  // Units are set up in page order; every page that can hold a unit has a grid, so the dereference
  // holds. The grid is sized before FormCreate so that the unit's creation step sees its start
  // size.
  for (auto& unit : units_) {
    if (!unit) continue;
    StringGrid& grid = *GridOfPage(unit->Page());
    grid.SetColCount(unit->StartColumns());
    grid.SetRowCount(unit->StartRows());
    unit->FormCreate(*this);
  }
  // Set after every FormCreate, so the About page is active whatever a unit's creation did.
  ActivePageIndex = kAboutPage;
}

TEditorState::~TEditorState() = default;

// The first refusal with exactly this extension wins; the comparison is case-sensitive.
std::optional<std::string_view> TEditorState::SizeRefusalOf(std::string_view extension) const {
  for (const SizeRefusal& r : sizeRefusals_)
    if (r.Extension == extension) return r.Message;
  return std::nullopt;
}

// The About slot is always empty, since the constructor refuses a unit for it.
TableUnit* TEditorState::UnitOfPage(int page) {
  return page >= 0 && page < kPageCount ? units_[static_cast<size_t>(page)].get() : nullptr;
}

const TableUnit* TEditorState::UnitOfPage(int page) const {
  return page >= 0 && page < kPageCount ? units_[static_cast<size_t>(page)].get() : nullptr;
}

// The non-const form reuses the const switch, so the page-to-grid mapping is written once.
StringGrid* TEditorState::GridOfPage(int page) {
  return const_cast<StringGrid*>(std::as_const(*this).GridOfPage(page));
}

// The About page and any index outside 0..8 have no grid.
const StringGrid* TEditorState::GridOfPage(int page) const {
  switch (page) {
    case kDialogPage: return &DialogStrGrid;
    case kFilterPage: return &FilterStrGrid;
    case kGatePage: return &GateStrGrid;
    case kItemPage: return &ItemStrGrid;
    case kMovereqPage: return &MovereqStrGrid;
    case kSkillPage: return &SkillStrGrid;
    case kSlidePage: return &SlideStrGrid;
    case kTextPage: return &TextStrGrid;
    case kMessagePage: return &WtfStrGrid;
    default: return nullptr;
  }
}

std::string* TEditorState::EditBox(std::string_view name) {
  return const_cast<std::string*>(std::as_const(*this).EditBox(name));
}

const std::string* TEditorState::EditBox(std::string_view name) const {
  struct Entry {
    std::string_view name;
    std::string TEditorState::*box;
  };
  // Each name maps to a pointer to member, resolved on this state; names are matched exactly, with
  // case.
  static const Entry kBoxes[] = {
      {"DialogEdit", &TEditorState::DialogEdit},
      {"FilterCrcOldEdit", &TEditorState::FilterCrcOldEdit},
      {"FilterCrcNewEdit", &TEditorState::FilterCrcNewEdit},
      {"GateEdit", &TEditorState::GateEdit},
      {"ItemEdit", &TEditorState::ItemEdit},
      {"MovereqEdit", &TEditorState::MovereqEdit},
      {"SkillEdit", &TEditorState::SkillEdit},
      {"SlideEdit", &TEditorState::SlideEdit},
      {"TextEdit", &TEditorState::TextEdit},
      {"WtfSnEdit", &TEditorState::WtfSnEdit},
      {"WtfSearchEdit", &TEditorState::WtfSearchEdit},
  };
  for (const auto& e : kBoxes)
    if (e.name == name) return &(this->*e.box);
  return nullptr;
}

Button* TEditorState::ButtonNamed(std::string_view name) {
  struct Entry {
    std::string_view name;
    Button TEditorState::*button;
  };
  // Only the eight "修正" buttons are listed; there is no const form of this lookup.
  static const Entry kButtons[] = {
      {"DialogModBtn", &TEditorState::DialogModBtn}, {"FilterModBtn", &TEditorState::FilterModBtn},
      {"GateModBtn", &TEditorState::GateModBtn},     {"ItemModBtn", &TEditorState::ItemModBtn},
      {"MovereqModBtn", &TEditorState::MovereqModBtn}, {"SkillModBtn", &TEditorState::SkillModBtn},
      {"SlideModBtn", &TEditorState::SlideModBtn},   {"TextModBtn", &TEditorState::TextModBtn},
  };
  for (const auto& e : kButtons)
    if (e.name == name) return &(this->*e.button);
  return nullptr;
}

}  // namespace ot
