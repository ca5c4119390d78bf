// SPDX-License-Identifier: GPL-3.0-or-later
// The application's icon: the window shows the desktop icon, the very PNG files that are
// installed into the icon theme, at every size.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>

#include "window/application.h"
#include "window_fixture.h"

namespace {

using wintest::Window;

TEST(Application, WindowShowsTheDesktopIcon) {
  QApplication::setWindowIcon(ApplicationIcon());  // as OtApplication does
  Window w;
  const QIcon shown = w.form.windowIcon();
  QDirIterator it(QStringLiteral(OT_ICON_DIR), {QStringLiteral("*.png")}, QDir::Files,
                  QDirIterator::Subdirectories);
  qsizetype sizes = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QImage desktop(path);
    ASSERT_FALSE(desktop.isNull()) << path.toStdString();
    // Compared as a pixmap holds them, premultiplied.
    const QImage window = shown.pixmap(desktop.size()).toImage();
    EXPECT_TRUE(window.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                desktop.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << path.toStdString();
    ++sizes;
  }
  EXPECT_GT(sizes, 0);
  EXPECT_EQ(shown.availableSizes().size(), sizes);
  QApplication::setWindowIcon(QIcon());
}

}  // namespace
