// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/navigation.h"

// The first follow starts the list with HERE. A later follow first drops every place ahead of at_
// and overwrites the present place with HERE. THERE is then appended.
void NavigationHistory::follow(const ot::PageCell& here, const ot::PageCell& there) {
  if (places_.empty()) {
    places_.push_back(here);
  } else {
    places_.resize(at_ + 1);
    places_.back() = here;
  }
  places_.push_back(there);
  // Past kKept the oldest place goes, so 101 places become 100, and at_ ends on the newest.
  if (places_.size() > kKept) places_.erase(places_.begin());
  at_ = places_.size() - 1;
}

std::optional<ot::PageCell> NavigationHistory::back(const ot::PageCell& here) {
  if (!canGoBack()) return std::nullopt;
  // Storing HERE before stepping lets the opposite step return to where the user actually was.
  places_[at_] = here;
  return places_[--at_];
}

std::optional<ot::PageCell> NavigationHistory::forward(const ot::PageCell& here) {
  if (!canGoForward()) return std::nullopt;
  places_[at_] = here;
  return places_[++at_];
}
