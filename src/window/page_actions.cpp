// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/page_actions.h"

#include "window/texts.h"

// The three compare-only actions are set as bits at their enum positions. AboutPage enables the
// complement of this set.
PageActions CompareSteps() {
  PageActions steps;
  for (PageAction a : {PageAction::NextDifference, PageAction::PreviousDifference, PageAction::EndCompare})
    steps.set(static_cast<size_t>(a));
  return steps;
}

void AboutPage::perform(PageAction action, const FindRequest&) {
  switch (action) {
    case PageAction::Copy:
      return;  // nothing is selected here
    case PageAction::InsertEntryBefore:
    case PageAction::InsertEntryAfter:
    case PageAction::DeleteEntries:
      emit statusMessage(kEntriesOnlyText);
      return;
    case PageAction::EndCompare:
      emit statusMessage(kNotComparedText);
      return;
    case PageAction::NextDifference:
    case PageAction::PreviousDifference:
      emit statusMessage(kNothingComparedText);
      return;
    // Every other action, from Paste to the compare dock's Take actions, is answered with
    // kNoTablePageText.
    default:
      emit statusMessage(kNoTablePageText);
      return;
  }
}
