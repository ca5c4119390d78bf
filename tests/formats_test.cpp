// SPDX-License-Identifier: GPL-3.0-or-later
// What every table format shares, checked over one table of every format and layout: files
// are built here from the layouts written out independently (sizes, scrambled ranges, where
// the records lie, the values each table computes itself), never from the code under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/formats.h"
#include "frame/commands.h"
#include "frame/editor_state.h"
#include "frame/errors.h"
#include "frame/intconv.h"
#include "frame/schema.h"
#include "support/record_bytes.h"
#include "support/support.h"

namespace {

using ottest::GetLe;
using ottest::PutLe;

constexpr int kMessageHeader = 28;

struct Span {
  size_t Start;
  size_t Count;
};

struct CellText {
  int Col;
  int Row;
  std::string Text;
};

struct LayoutCase {
  std::string Name;
  std::string FileName;
  int Page;
  int Layout;
  size_t Size;  // 0: the message file
  Span Scrambled;
  size_t KeyLength;  // the record length of the scrambling
  int Records;
  // The field behind each grid column from 1 on, as kind and width @ offset in the record:
  // u8, u16, u32, i32 numbers, tN a text field of N bytes, - no bytes.
  std::string Fields;
  // File offset of record i.
  std::function<size_t(int)> RecordOffset;
  // Sets the values a table computes on Save (count words) to what Save will compute.
  std::function<void(std::string&)> Complete = [](std::string&) {};
  // Byte ranges Save recomputes (left out of the comparisons of single edits).
  std::vector<Span> Computed = {};
  bool Writable = true;
  bool SavesBeforeOpen = false;  // a table without number cells writes its zero image
  // The edit box every text cell passes through on Save, which keeps the last one; empty: none.
  std::string PassBox = {};
  // Save before any Open: the number cell whose empty text stops it; column 0: none does.
  std::pair<int, int> StopsBeforeOpen = {0, 0};
  // Cells that stop a Save with the conversion error, besides a letter in the first number
  // column of the last record, which every layout with numbers gets.
  std::vector<CellText> BadNumbers = {};
  // A cell edited before Save and Export; the file saved shows it when opened again.
  std::optional<CellText> Edit = {};
};

// Test names and failure messages show the layout's name, not its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.Name; }

std::function<size_t(int)> Consecutive(size_t start, size_t length) {
  return [=](int i) { return start + length * static_cast<size_t>(i); };
}

// The move-request table counts the records in use: a serial number other than 0 or a name.
void CountMoveRequests(std::string& plain) {
  int32_t inUse = 0;
  for (int i = 0; i < 36; ++i) {
    const size_t r = 4 + 80 * static_cast<size_t>(i);
    if (GetLe(plain, r, 4) != 0 || plain[r + 4] != '\0') ++inUse;
  }
  PutLe(plain, 0, 4, inUse);
}

// Each slide block counts its filled entries, less one.
constexpr size_t kSlideBlock = 8 + 32 * 256;
void CountSlides(std::string& plain) {
  for (size_t b = 0; b < 5; ++b) {
    int empty = 0;
    for (size_t e = 0; e < 32; ++e)
      if (plain[8 + kSlideBlock * b + 8 + 256 * e] == '\0') ++empty;
    PutLe(plain, 8 + kSlideBlock * b + 4, 4, 31 - empty);
  }
}

std::vector<Span> SlideCounts() {
  std::vector<Span> spans;
  for (size_t b = 0; b < 5; ++b) spans.push_back({8 + kSlideBlock * b + 4, 4});
  return spans;
}

std::vector<LayoutCase> Cases() {
  std::vector<LayoutCase> cases;
  auto whole = [](size_t size) { return Span{0, size}; };
  cases.push_back({"Gate97", "Gate.bmd", ot::kGatePage, 0, 900, whole(900), 9, 100,
                   "u8@0 u8@1 u8@2 u8@3 u8@4 u8@5 u8@6 u8@7 u8@8",
                   Consecutive(0, 9)});
  cases.back().StopsBeforeOpen = {1, 1};
  cases.back().BadNumbers = {{4, 60, "7 "}, {4, 60, ""}, {4, 60, "abc"}, {4, 60, "2147483648"}};
  cases.push_back({"Gate1X", "Gate.bmd", ot::kGatePage, 1, 2304, whole(2304), 9, 256,
                   "u8@0 u8@1 u8@2 u8@3 u8@4 u8@5 u8@6 u8@7 u8@8",
                   Consecutive(0, 9)});
  cases.back().StopsBeforeOpen = {1, 1};
  cases.push_back({"Movereq", "Movereq.bmd", ot::kMovereqPage, 0, 2884, {4, 2880}, 80, 36,
                   "i32@0 t32@4 t32@36 i32@68 i32@72 i32@76",
                   Consecutive(4, 80), CountMoveRequests, {{0, 4}}});
  cases.back().StopsBeforeOpen = {1, 1};
  cases.back().BadNumbers = {{1, 30, "1 "}, {4, 30, ""}, {5, 30, "fee"}, {6, 30, "2147483648"}};
  cases.back().Edit = CellText{5, 9, "123"};
  cases.push_back({"Skill99B", "Skill.bmd", ot::kSkillPage, 0, 13316, whole(13316), 52, 256,
                   "t32@0 u8@32 u8@33 u16@34 u16@36 u16@38 u8@40 u8@41 u8@42 u8@43 u16@44 u16@46 u16@48 u16@50",
                   Consecutive(0, 52)});
  cases.back().PassBox = "TextEdit";
  cases.push_back({"Skill1x", "Skill.bmd", ot::kSkillPage, 1, 15364, whole(15364), 60, 256,
                   "t32@0 u8@32 u8@33 u16@34 u16@36 u16@38 u8@40 u8@41 u8@42 u8@43 u16@44 u16@46 u16@48 u16@50 u8@52 u8@53 u8@54 u8@55 u8@56 u8@57 u8@58 u8@59",
                   Consecutive(0, 60)});
  cases.push_back({"Item97", "Item.bmd", ot::kItemPage, 0, 32772, whole(32772), 64, 512,
                   "t30@0 u8@30 u8@31 u8@32 u8@33 u8@34 u8@35 u8@36 u8@37 u8@38 u8@39 u8@40 u8@41 u8@42 u16@44 u16@46 - - u8@48 u8@49 u8@50 u8@51 u8@52 u8@53 u8@54 u8@55 u8@56 u8@57 u8@58 u8@59 u8@60 - -",
                   Consecutive(0, 64)});
  cases.back().Writable = false;
  cases.push_back({"Item1x", "Item.bmd", ot::kItemPage, 1, 38916, whole(38916), 76, 512,
                   "t30@0 u8@30 u8@31 u8@32 u8@33 u8@34 u8@35 u8@36 u8@37 u8@38 u8@39 u8@40 u8@41 u8@42 u8@43 u8@44 u8@45 u16@46 u16@48 u16@50 u8@52 u8@53 u8@54 u8@55 u8@56 u8@57 u8@58 u8@59 u8@60 u8@61 u8@62 u8@63 u8@64 u8@65 u8@66 u8@67 u8@68 u8@69 u8@70 u8@71 u8@72 t3@73",
                   Consecutive(0, 76)});
  cases.back().BadNumbers = {{41, 512, "x"}, {2, 1, ""}, {10, 300, "1 "}};
  cases.push_back({"ItemKor", "Item.bmd", ot::kItemPage, 2, 688132, whole(688132), 84, 8192,
                   "t30@0 u16@30 u16@32 u8@34 u8@35 u8@36 u8@37 u8@38 u8@39 u8@40 u8@41 u8@42 u8@43 u8@44 u8@45 u8@46 u8@47 u16@48 u16@50 u16@52 u16@54 u8@56 u8@57 u8@58 u8@59 u8@60 u8@61 u8@62 u8@63 u16@64 u16@66 u8@68 u8@69 u8@70 u8@71 u8@72 u8@73 u8@74 u8@75 u8@76 u8@77 u8@78 u8@79 u8@80 t3@81",
                   Consecutive(0, 84)});
  cases.back().BadNumbers = {{44, 8192, "x"}, {2, 1, ""}, {10, 300, "1 "}};
  cases.push_back({"Filter", "Filter.bmd", ot::kFilterPage, 0, 20004, {0, 20000}, 20, 1000,
                   "t20@0",
                   Consecutive(0, 20)});
  cases.back().SavesBeforeOpen = true;
  cases.back().PassBox = "TextEdit";
  cases.back().Edit = CellText{1, 10, "edited"};
  cases.push_back({"Slide", "Slide.bmd", ot::kSlidePage, 0, 41008, whole(41008), 3, 160,
                   "- - t256@0",
                   [](int i) {
                     return 8 + kSlideBlock * static_cast<size_t>(i / 32) + 8 +
                            256 * static_cast<size_t>(i % 32);
                   },
                   CountSlides, SlideCounts()});
  cases.back().SavesBeforeOpen = true;
  cases.back().PassBox = "SlideEdit";
  cases.back().Edit = CellText{3, 40, ""};
  cases.push_back({"Dialog", "Dialog.bmd", ot::kDialogPage, 0, 204800, whole(204800), 1024,
                   200,
                   "t300@0 i32@300 i32@304 i32@308 i32@312 i32@316 i32@320 t60@324 t64@384 "
                   "t64@448 t64@512 t64@576 t64@640 t64@704 t64@768 t64@832 t64@896 t64@960",
                   Consecutive(0, 1024)});
  cases.back().PassBox = "DialogEdit";
  cases.back().StopsBeforeOpen = {2, 1};
  cases.back().BadNumbers = {{2, 1, ""},           {3, 50, "abc"},         {7, 200, "12 "},
                             {4, 100, "2147483648"}, {5, 2, "-2147483649"}, {6, 7, "1.5"}};
  cases.back().Edit = CellText{4, 30, "-30"};
  cases.push_back({"Text99J", "Text.bmd", ot::kTextPage, 0, 450000, whole(450000), 300, 1500,
                   "t300@0",
                   Consecutive(0, 300)});
  cases.back().PassBox = "TextEdit";
  cases.push_back({"Text1x", "Text.bmd", ot::kTextPage, 1, 614400, whole(614400), 300, 2048,
                   "t300@0",
                   Consecutive(0, 300)});
  cases.back().PassBox = "TextEdit";
  cases.back().Edit = CellText{1, 2048, "edited"};
  cases.push_back({"Message", "Message.wtf", ot::kMessagePage, 0, 0, {0, 0}, 1, 0,
                   "u8@0 u8@1 -@2 t255@4", nullptr});
  cases.back().StopsBeforeOpen = {1, 1};
  return cases;
}

// A message file of random entries that Save writes back as read: spare bytes zero and no
// text byte that would decode to a terminator.
std::string StoredMessageFile(uint32_t seed) {
  const std::string noise = ottest::PatternBytes(4096, seed);
  std::string file = noise.substr(0, kMessageHeader);
  size_t at = kMessageHeader;
  for (int e = 0; e < 40; ++e) {
    const size_t length = static_cast<unsigned char>(noise[at++]) % 40;
    file += noise[at++];
    file += noise[at++];
    file += static_cast<char>(length);
    file += '\0';
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      char c = noise[at++];
      text += c == 0 ? 'a' : c;
    }
    file += ottest::MessageKeyed(text);
  }
  return file;
}

// The stored bytes of a random table of the case's layout.
std::string StoredFile(const LayoutCase& c, uint32_t seed) {
  if (c.Size == 0) return StoredMessageFile(seed);
  std::string plain = ottest::PatternBytes(c.Size, seed);
  c.Complete(plain);
  return ottest::Scramble(plain, c.Scrambled.Start, c.Scrambled.Count, c.KeyLength);
}

std::string Plain(const LayoutCase& c, const std::string& stored) {
  return ottest::Scramble(stored, c.Scrambled.Start, c.Scrambled.Count, c.KeyLength);
}

class EveryLayout : public ::testing::TestWithParam<LayoutCase> {
 protected:
  void Open(const std::string& stored) {
    const std::string path = dir.File(GetParam().FileName);
    ottest::WriteFile(path, stored);
    port.answers.push_back(path);
    ASSERT_EQ(ot::OpenBtnClick(state, port), ot::OpenOutcome::Opened);
    ASSERT_EQ(state.ActivePageIndex, GetParam().Page);
    ASSERT_EQ(state.UnitOfPage(GetParam().Page)->CurrentLayout(state), GetParam().Layout);
  }
  // Saves to a new name; the bytes written, or nullopt when Save wrote nothing.
  std::optional<std::string> Save(const std::string& name) {
    port.answers.push_back(dir.File(name));
    if (ot::SaveBtnClick(state, port) != ot::SaveOutcome::Saved) return std::nullopt;
    return ottest::ReadFile(dir.File(name));
  }
  ot::StringGrid& Grid() { return *state.GridOfPage(GetParam().Page); }
  ot::TableUnit& Unit() { return *state.UnitOfPage(GetParam().Page); }

  ottest::TempDir dir;
  ot::TEditorState state{ot::AllFormats()};
  ottest::ScriptedPort port;
};

TEST_P(EveryLayout, UneditedOpenThenSaveGivesBackTheBytes) {
  const LayoutCase& c = GetParam();
  for (uint32_t seed : {1u, 2u, 3u}) {
    const std::string stored = StoredFile(c, seed);
    Open(stored);
    const auto saved = Save("out" + std::to_string(seed));
    if (!c.Writable) {
      EXPECT_FALSE(saved);
      EXPECT_FALSE(ottest::FileExists(dir.File("out" + std::to_string(seed))));
      continue;
    }
    ASSERT_TRUE(saved) << "seed " << seed;
    EXPECT_TRUE(*saved == stored) << "seed " << seed;
  }
}

// What a Save or an Export left behind: its outcome or error, the file, messages, dialogs and
// the edit boxes (some save steps leave a text in one).
struct Effect {
  std::string outcome;
  std::optional<std::string> file;
  std::vector<std::string> messages;
  std::vector<ot::FileDialog> dialogs;
  std::vector<std::string> boxes;
  bool operator==(const Effect&) const = default;
};

Effect RunCommand(ot::SaveOutcome (*command)(ot::TEditorState&, ot::UserPort&),
                  ot::TEditorState& state, const std::string& target) {
  ottest::ScriptedPort port;
  port.answers.push_back(target);
  Effect e;
  try {
    e.outcome = std::to_string(static_cast<int>(command(state, port)));
  } catch (const ot::OtError& error) {
    e.outcome = std::string("error: ") + error.what();
  }
  if (ottest::FileExists(target)) e.file = ottest::ReadFile(target);
  for (const auto& m : port.messages) e.messages.push_back(m.caption + ": " + m.text);
  e.dialogs = port.dialogs;
  for (const char* box : {"DialogEdit", "FilterCrcOldEdit", "FilterCrcNewEdit", "ItemEdit",
                          "MovereqEdit", "SkillEdit", "SlideEdit", "TextEdit", "WtfSnEdit"})
    e.boxes.push_back(*state.EditBox(box));
  return e;
}

// On every page but the gate and skill pages Export does what Save does, before any Open and
// after one: the same dialog, the same bytes, the same refusals and errors, the same texts
// left in edit boxes.
TEST_P(EveryLayout, ExportOfATablePageWritesWhatSaveWrites) {
  const LayoutCase& c = GetParam();
  const std::vector<ot::FileDialog> saveDialog = {ot::FileDialog::Save};
  state.ActivePageIndex = c.Page;
  if (Unit().ExportKindOf(state) == ot::ExportKind::TableFile) {
    SCOPED_TRACE("before any Open");
    const Effect exported = RunCommand(ot::ExportBtnClick, state, dir.File("exported-start"));
    const Effect saved = RunCommand(ot::SaveBtnClick, state, dir.File("saved-start"));
    EXPECT_EQ(exported, saved) << exported.outcome << " / " << saved.outcome;
    EXPECT_EQ(exported.dialogs, saveDialog);
  }
  Open(StoredFile(c, 4));
  if (Unit().ExportKindOf(state) != ot::ExportKind::TableFile) GTEST_SKIP() << "a text list";
  if (c.Edit) Grid().Cells(c.Edit->Col, c.Edit->Row) = c.Edit->Text;
  const Effect exported = RunCommand(ot::ExportBtnClick, state, dir.File("exported"));
  const Effect saved = RunCommand(ot::SaveBtnClick, state, dir.File("saved"));
  EXPECT_EQ(exported, saved) << exported.outcome << " / " << saved.outcome;
  EXPECT_EQ(exported.dialogs, saveDialog);
  ASSERT_EQ(saved.file.has_value(), c.Writable);
  if (!saved.file) return;
  if (c.Size) {
    EXPECT_EQ(saved.file->size(), c.Size);
  }
  if (c.Edit) {
    Open(*saved.file);
    EXPECT_EQ(Grid().Cells(c.Edit->Col, c.Edit->Row), c.Edit->Text);
  }
}

TEST_P(EveryLayout, AnImageOfAnotherSizeIsRefusedUnreadByTheOpenStep) {
  const LayoutCase& c = GetParam();
  if (c.Size == 0) GTEST_SKIP() << "recognised by its extension";
  const std::string title = Grid().Cells(1, 0);
  const int rows = Grid().RowCount();
  std::vector<std::string> boxes;
  for (std::string_view name : Unit().OpenEditBoxes()) boxes.push_back(*state.EditBox(name));
  const int layouts = static_cast<int>(Unit().Layouts().size());
  struct Wrong {
    size_t size;
    int layout;
  };
  for (const Wrong& w : {Wrong{c.Size - 1, c.Layout}, Wrong{c.Size + 1, c.Layout},
                         Wrong{0, c.Layout}, Wrong{c.Size, -1}, Wrong{c.Size, layouts}}) {
    std::vector<uint8_t> image(w.size, 0x41);
    EXPECT_THROW(Unit().Open(state, std::span<uint8_t>(image), w.layout), std::invalid_argument)
        << w.size << " bytes as layout " << w.layout;
    EXPECT_EQ(image, std::vector<uint8_t>(w.size, 0x41));
  }
  EXPECT_EQ(Grid().RowCount(), rows);
  EXPECT_EQ(Grid().Cells(1, 0), title);
  size_t b = 0;
  for (std::string_view name : Unit().OpenEditBoxes()) EXPECT_EQ(*state.EditBox(name), boxes[b++]);
  EXPECT_EQ(state.ActivePageIndex, ot::kAboutPage);
}

// Save before any Open: the start grid stops at its first empty number cell, or the page
// says it has no table, or (a table without numbers and with one layout) the zero record
// image is written with its empty texts; never a partial file.
TEST_P(EveryLayout, SaveBeforeAnyOpenWritesNoPartialFile) {
  const LayoutCase& c = GetParam();
  state.ActivePageIndex = c.Page;
  if (!c.PassBox.empty()) *state.EditBox(c.PassBox) = "kept";
  std::optional<std::string> saved;
  try {
    saved = Save("never-opened");
    EXPECT_EQ(c.StopsBeforeOpen.first, 0) << "no conversion error";
  } catch (const ot::ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "'' is not a valid integer value");
    EXPECT_EQ(std::pair(e.Col, e.Row), c.StopsBeforeOpen);
    EXPECT_EQ(e.Page, c.Page);
  }
  if (c.SavesBeforeOpen && c.Layout == 0) {
    // No number cell stops it: the zero record image with the empty texts and the values
    // the table computes from them.
    ASSERT_TRUE(saved);
    std::string zero(c.Size, '\0');
    c.Complete(zero);
    EXPECT_TRUE(*saved == ottest::Scramble(zero, c.Scrambled.Start, c.Scrambled.Count, c.KeyLength));
    if (!c.PassBox.empty()) {
      EXPECT_EQ(*state.EditBox(c.PassBox), "");
    }
  } else {
    EXPECT_FALSE(saved);
    EXPECT_TRUE(dir.Entries().empty());
    if (c.StopsBeforeOpen.first == 0) {
      // Nothing to write: the page says it has no table, and no text passed through a box.
      ASSERT_EQ(port.messages.size(), 1u);
      EXPECT_NE(port.messages[0].text.find(c.FileName), std::string::npos);
      EXPECT_EQ(port.messages[0].caption, ot::kSaveRefusedCaption);
      if (!c.PassBox.empty()) {
        EXPECT_EQ(*state.EditBox(c.PassBox), "kept");
      }
    }
  }
  if (c.Size == 0) {
    // Entries typed in without a file give no header to write: refused, not made up.
    const auto fields = Unit().Layouts()[0].Fields;
    for (int r = 1; r < Grid().RowCount(); ++r)
      for (size_t f = 0; f < fields.size(); ++f)
        Grid().Cells(static_cast<int>(f) + 1, r) =
            fields[f].IsNumber() ? "1" : fields[f].Kind == ot::FieldKind::Text ? "text" : "";
    port.messages.clear();
    EXPECT_FALSE(Save("typed"));
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_NE(port.messages[0].text.find(c.FileName), std::string::npos);
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// A cell that the integer conversion refuses stops Save with the error naming the cell and
// the text, before any byte is written: an existing target keeps its bytes, a new one is not
// created.
TEST_P(EveryLayout, ABadNumberStopsSaveAndWritesNothing) {
  const LayoutCase& c = GetParam();
  if (!c.Writable) GTEST_SKIP() << "never written";
  Open(StoredFile(c, 9));
  const std::vector<int> numbers = Unit().NumberColumns(state);
  if (numbers.empty()) GTEST_SKIP() << "no number columns";
  std::vector<CellText> bad = c.BadNumbers;
  bad.push_back({numbers.front(), Grid().RowCount() - 1, "x"});
  const std::string target = dir.File("target");
  ottest::WriteFile(target, "old content");
  for (const CellText& b : bad) {
    SCOPED_TRACE(b.Text);
    const std::string kept = Grid().Cells(b.Col, b.Row);
    Grid().Cells(b.Col, b.Row) = b.Text;
    port.answers.push_back(target);
    try {
      ot::SaveBtnClick(state, port);
      ADD_FAILURE() << "saved with '" << b.Text << "'";
    } catch (const ot::ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + b.Text + "' is not a valid integer value");
      EXPECT_EQ(e.Col, b.Col);
      EXPECT_EQ(e.Row, b.Row);
      EXPECT_EQ(e.Page, c.Page);
    }
    EXPECT_EQ(ottest::ReadFile(target), "old content");
    Grid().Cells(b.Col, b.Row) = kept;
  }
  Grid().Cells(bad.front().Col, bad.front().Row) = bad.front().Text;
  port.answers.push_back(dir.File("new"));
  EXPECT_THROW(ot::SaveBtnClick(state, port), ot::ConversionError);
  EXPECT_FALSE(ottest::FileExists(dir.File("new")));
}

// Each column's field, as the layout is described, independently of the declarations.
TEST_P(EveryLayout, ColumnsHaveTheFieldsOfTheLayout) {
  const LayoutCase& c = GetParam();
  Open(StoredFile(c, 7));
  std::string described;
  for (const ot::Field& f : Unit().Columns(state)) {
    if (!described.empty()) described += ' ';
    if (f.Kind == ot::FieldKind::Text)
      described += "t" + std::to_string(f.Width) + "@" + std::to_string(f.Offset);
    else if (f.Kind == ot::FieldKind::None || f.Kind == ot::FieldKind::Absent)
      described += f.Width ? "-@" + std::to_string(f.Offset) : "-";
    else
      described += ot::KindName(f) + "@" + std::to_string(f.Offset);
  }
  EXPECT_EQ(described, c.Fields);
}

// A cell that is not a number stops the save exactly in the columns the layout's fields call
// numbers; the other columns take it as text or never read it.
TEST_P(EveryLayout, SaveConvertsExactlyTheNumberColumns) {
  const LayoutCase& c = GetParam();
  if (!c.Writable) GTEST_SKIP() << "never written";
  Open(StoredFile(c, 5));
  const std::vector<int> numbers = Unit().NumberColumns(state);
  const std::set<int> numberSet(numbers.begin(), numbers.end());
  ASSERT_LE(static_cast<int>(Unit().Columns(state).size()), Grid().ColCount() - 1);
  for (int col = 1; col < Grid().ColCount(); ++col) {
    const int row = 1 + (col * 7) % (Grid().RowCount() - 1);
    const std::string kept = Grid().Cells(col, row);
    Grid().Cells(col, row) = "x";
    try {
      const auto saved = Save("x");
      EXPECT_FALSE(numberSet.count(col)) << "column " << col << " was saved with x";
      EXPECT_TRUE(saved) << "column " << col;
    } catch (const ot::ConversionError& e) {
      EXPECT_TRUE(numberSet.count(col)) << "column " << col << " was converted";
      EXPECT_EQ(e.Col, col);
      EXPECT_EQ(e.Row, row);
    }
    Grid().Cells(col, row) = kept;
  }
}

// Open writes every cell of a number column as its field's value, and every length as the
// length its bytes hold, a plain decimal inside the field's range: the window sizes a freshly
// opened grid's number columns by their ranges' ends alone, without reading the cells.
TEST_P(EveryLayout, OpenWritesEveryNumberAsAValueOfItsField) {
  const LayoutCase& c = GetParam();
  for (uint32_t seed : {8u, 9u}) {
    Open(StoredFile(c, seed));
    const std::span<const ot::Field> fields = Unit().Columns(state);
    std::vector<std::pair<int, ot::ValueRange>> columns;
    for (int col : Unit().NumberColumns(state)) {
      ASSERT_GE(col, 1);
      ASSERT_LE(static_cast<size_t>(col), fields.size());
      columns.emplace_back(col, ot::RangeOf(fields[static_cast<size_t>(col) - 1]));
    }
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].LengthOf > 0)
        columns.emplace_back(static_cast<int>(i) + 1, ot::RangeOf(ot::UnsignedField({}, 0, fields[i].Width)));
    for (const auto& [col, range] : columns) {
      const ot::DecimalBounds bounds(range.Min, range.Max);
      const ot::StringGrid& grid = Grid();
      for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string_view cell = grid.Cells(col, row);
        ASSERT_EQ(bounds.Contains(cell), true)
            << "seed " << seed << ", column " << col << ", row " << row << ": '" << cell << "'";
      }
    }
  }
}

bool Inside(size_t at, const std::vector<Span>& spans) {
  for (const Span& s : spans)
    if (at >= s.Start && at < s.Start + s.Count) return true;
  return false;
}

// Each field is where the schema says: a distinctive value written into its cell changes
// exactly the field's bytes, at its offset and in its width, in the saved file.
TEST_P(EveryLayout, FieldFactsAreWhereTheBytesAre) {
  const LayoutCase& c = GetParam();
  if (!c.Writable || c.Size == 0) GTEST_SKIP() << "not a writable fixed-record layout";
  const std::string stored = StoredFile(c, 6);
  Open(stored);
  const std::string plain = Plain(c, stored);
  const auto fields = Unit().Columns(state);
  for (size_t f = 0; f < fields.size(); ++f) {
    const ot::Field& field = fields[f];
    const int col = static_cast<int>(f) + 1;
    const int index = static_cast<int>((f * 37) % static_cast<size_t>(c.Records));
    const int row = index + 1;
    const size_t at = c.RecordOffset(index) + static_cast<size_t>(field.Offset);
    std::string expected = plain;
    const std::string kept = Grid().Cells(col, row);
    if (field.IsNumber()) {
      const uint32_t old = GetLe(plain, at, field.Width);
      const uint64_t mask = field.Width == 4 ? 0xFFFFFFFFu : (1u << (8 * field.Width)) - 1;
      const uint32_t value = static_cast<uint32_t>((old + 0x5B + f) & mask);
      int64_t shown = value;
      if (field.Kind == ot::FieldKind::Signed && (value >> (8 * field.Width - 1)) & 1)
        shown = static_cast<int64_t>(value) - static_cast<int64_t>(mask) - 1;
      Grid().Cells(col, row) = std::to_string(shown);
      PutLe(expected, at, field.Width, value);
    } else if (field.Kind == ot::FieldKind::Text) {
      Grid().Cells(col, row) = "Zq";
      const std::string written = field.Width > 2 ? std::string("Zq\0", 3) : std::string("Zq");
      expected.replace(at, std::min<size_t>(written.size(), static_cast<size_t>(field.Width)),
                       written.substr(0, static_cast<size_t>(field.Width)));
    } else {
      Grid().Cells(col, row) = "not read";
    }
    const auto saved = Save("field");
    ASSERT_TRUE(saved) << field.Title;
    const std::string got = Plain(c, *saved);
    ASSERT_EQ(got.size(), expected.size());
    size_t wrong = got.size();
    for (size_t i = 0; i < got.size() && wrong == got.size(); ++i)
      if (got[i] != expected[i] && !Inside(i, c.Computed)) wrong = i;
    ASSERT_EQ(wrong, got.size()) << "column " << col << " (" << field.Title << ") at "
                                 << field.Offset << " changed another byte";
    // The next save converts every cell again, so this one is back to the bytes read.
    Grid().Cells(col, row) = kept;
  }
}

// Every text field by the text field rule: a shorter text is followed by one NUL and the
// field's other bytes stay; a text as long as the field has no terminator; a longer one is
// cut to the field, never reaching the bytes behind it (the last record's end of the file
// included). Code page 936 bytes are written as they are, column 0 is never read, and the
// texts pass through the layout's edit box, which keeps the last one.
TEST_P(EveryLayout, TextFieldsFollowTheTextFieldRule) {
  const LayoutCase& c = GetParam();
  if (!c.Writable || c.Size == 0) GTEST_SKIP() << "not a writable fixed-record layout";
  const std::string stored = StoredFile(c, 10);
  Open(stored);
  const std::string plain = Plain(c, stored);
  std::string expected = plain;
  const auto fields = Unit().Columns(state);
  int texts = 0, lastTextCol = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    const ot::Field& field = fields[f];
    if (field.Kind != ot::FieldKind::Text) continue;
    const int col = static_cast<int>(f) + 1;
    const auto width = static_cast<size_t>(field.Width);
    const std::string gbk = ottest::Gbk("最后一行");
    struct Case {
      int row;
      std::string text;
    } cases[] = {
        {1 + 6 * texts, ""},
        {2 + 6 * texts, "ab"},
        {3 + 6 * texts, std::string(width - 1, 'x')},  // its NUL in the field's last byte
        {4 + 6 * texts, std::string(width, 'y')},
        {5 + 6 * texts, gbk.size() < width ? gbk : "g"},
        {c.Records, std::string(width + 5, 'w')},  // up to the end of the last record
    };
    for (const Case& t : cases) {
      Grid().Cells(col, t.row) = t.text;
      const size_t at = c.RecordOffset(t.row - 1) + static_cast<size_t>(field.Offset);
      const size_t n = std::min(t.text.size(), width);
      expected.replace(at, n, t.text.substr(0, n));
      if (n < width) expected[at + n] = '\0';
    }
    ++texts;
    lastTextCol = col;
  }
  if (!texts) GTEST_SKIP() << "no text fields";
  Grid().Cells(0, 2) = "not read";
  const auto saved = Save("texts");
  ASSERT_TRUE(saved);
  const std::string got = Plain(c, *saved);
  ASSERT_EQ(got.size(), expected.size());
  size_t wrong = got.size();
  for (size_t i = 0; i < got.size() && wrong == got.size(); ++i)
    if (got[i] != expected[i] && !Inside(i, c.Computed)) wrong = i;
  EXPECT_EQ(wrong, got.size()) << "first wrong byte";
  if (!c.PassBox.empty()) {
    EXPECT_EQ(*state.EditBox(c.PassBox), std::string(Grid().Cells(lastTextCol, c.Records)));
  }
  // Opened again, each text shows as it was stored: cut ones with the field's bytes.
  Open(*saved);
  for (size_t f = 0; f < fields.size(); ++f) {
    if (fields[f].Kind != ot::FieldKind::Text) continue;
    EXPECT_EQ(Grid().Cells(static_cast<int>(f) + 1, c.Records),
              std::string(static_cast<size_t>(fields[f].Width), 'w'));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryLayout, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.Name; });

// The recognition table comes from the layouts: every size and extension once, and every
// layout reachable by exactly its own size.
TEST(Recognition, EveryLayoutIsRecognisedByItsOwnSize) {
  const ot::TEditorState state{ot::AllFormats()};
  for (const LayoutCase& c : Cases()) {
    const auto row = state.Recognise(c.Size ? ".bmd" : ".wtf", static_cast<int64_t>(c.Size));
    ASSERT_TRUE(row) << c.Name;
    EXPECT_EQ(row->Page, c.Page) << c.Name;
    EXPECT_EQ(row->Layout, c.Layout) << c.Name;
  }
  EXPECT_EQ(state.RecognitionTable().size(), Cases().size());
  EXPECT_FALSE(state.Recognise(".bmd", 901));
  EXPECT_FALSE(state.Recognise(".BMD", 900));
  EXPECT_TRUE(state.AnySizeExtension(".wtf"));
  EXPECT_FALSE(state.AnySizeExtension(".bmd"));
}

}  // namespace
