// SPDX-License-Identifier: GPL-3.0-or-later
// Where a followed reference went from and to, for going back and forward as a browser does:
// following from a place cuts off what lay ahead of it.
#pragma once

#include <optional>
#include <vector>

#include "frame/references.h"

class NavigationHistory {
 public:
  // A reference was followed from HERE to THERE.
  void follow(const ot::PageCell& here, const ot::PageCell& there);
  // The place before (after) the present one, HERE remembered as the present place so that
  // the other way comes back to it; nullopt at either end.
  std::optional<ot::PageCell> back(const ot::PageCell& here);
  std::optional<ot::PageCell> forward(const ot::PageCell& here);
  bool canGoBack() const { return at_ > 0; }
  bool canGoForward() const { return at_ + 1 < places_.size(); }

 private:
  static constexpr size_t kKept = 100;  // the oldest places are forgotten beyond this
  std::vector<ot::PageCell> places_;
  size_t at_ = 0;  // the present place among places_
};
