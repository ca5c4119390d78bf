// SPDX-License-Identifier: GPL-3.0-or-later
// Without the window there are no window figures.
#include "figures.h"

namespace otbench {
std::vector<Figure> WindowFigures() { return {}; }
std::vector<Figure> WindowOperationFigures() { return {}; }
int EditorMemoryChild(const char*) { return 1; }
}  // namespace otbench
