// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests run inside one QApplication on Qt's offscreen platform (unless another
// platform is asked for), so that they need no display, with Qt's own texts in Chinese as
// in the editor.
#include <gtest/gtest.h>

#include <QApplication>

#include "window/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  LoadQtTranslations(app);  // as ot-editor does
  return RUN_ALL_TESTS();
}
