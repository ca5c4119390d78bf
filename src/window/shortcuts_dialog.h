// SPDX-License-Identifier: GPL-3.0-or-later
// Help › Keyboard Shortcuts: every shortcut of a window, read from its menus' actions and its
// own keys, listed in a dialog that the window keeps.
#pragma once

class QMainWindow;

void ShowShortcuts(QMainWindow* window);
