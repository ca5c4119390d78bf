// SPDX-License-Identifier: GPL-3.0-or-later
// Window benchmarks: scrolling the largest item grid by a page and opening it until painted,
// against QPainter drawing the same cells with no model and against a QTableWidget filled
// with the cells; and the editor's peak memory with the largest item table or the largest
// message file open against the editor with nothing open.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "figures.h"
#include "window_bench.h"
#include "formats/formats.h"
#include "frame/cp936.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/main_form.h"
#include "window/qt_port.h"

namespace otbench {
namespace {

double MillisecondsOf(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// What one screen of a grid view shows: the rectangle and text of every visible cell, titles
// and the frozen number column included, in the view's coordinates, with the view's font.
struct Screen {
  QFont font;
  QSize size;
  std::vector<std::pair<QRect, QString>> cells;
  std::vector<int> rowLines;  // y of each horizontal grid line
  std::vector<int> colLines;  // x of each vertical grid line
};

Screen ScreenOf(GridView* view) {
  Screen s;
  s.font = view->font();
  s.size = view->size();
  const GridModel* model = view->gridModel();
  const QPoint origin = view->viewport()->mapTo(view, QPoint(0, 0));
  const int headerTop = view->horizontalHeader()->mapTo(view, QPoint(0, 0)).y();
  const int frozenWidth = view->columnWidth(0);
  const QRect area = view->viewport()->rect();
  std::vector<int> cols{0};
  for (int c = view->columnAt(frozenWidth); c >= 0 && c < model->columnCount(); ++c) {
    if (view->columnViewportPosition(c) >= area.width()) break;
    cols.push_back(c);
  }
  auto colRect = [&](int c) {
    return c == 0 ? QRect(0, 0, frozenWidth, 0)
                  : QRect(view->columnViewportPosition(c), 0, view->columnWidth(c), 0);
  };
  for (int c : cols) {
    const QRect x = colRect(c);
    s.cells.push_back({QRect(origin.x() + x.x(), headerTop, x.width(), view->horizontalHeader()->height()),
                       model->headerData(c, Qt::Horizontal).toString()});
    s.colLines.push_back(origin.x() + x.right());
  }
  for (int r = view->rowAt(0); r >= 0 && r < model->rowCount(); ++r) {
    const int y = view->rowViewportPosition(r);
    if (y >= area.height()) break;
    const int h = view->rowHeight(r);
    for (int c : cols) {
      const QRect x = colRect(c);
      s.cells.push_back({QRect(origin.x() + x.x(), origin.y() + y, x.width(), h),
                         model->data(model->index(r, c)).toString()});
    }
    s.rowLines.push_back(origin.y() + y + h - 1);
  }
  return s;
}

// The floor of a frame: QPainter drawing a screen's texts and grid lines into an image of
// the screen's size, with no model, no view and no style.
double FloorPaint(const Screen& s, QImage& image) {
  QElapsedTimer timer;
  timer.start();
  QPainter p(&image);
  p.fillRect(image.rect(), Qt::white);
  p.setFont(s.font);
  // Lines as opaque rectangles one pixel wide, all filled in one call: the cheapest way the
  // raster engine has (a drawn line goes pixel by pixel, through its thread pool past 96).
  std::vector<QRect> lines;
  for (int y : s.rowLines) lines.emplace_back(0, y, s.size.width(), 1);
  for (int x : s.colLines) lines.emplace_back(x, 0, 1, s.size.height());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xd8, 0xd8, 0xd8));
  p.drawRects(lines.data(), static_cast<int>(lines.size()));
  // Each text from its baseline, a line's height centred in its cell: QPainter's cheapest way
  // to draw a text (no alignment to work out, no clip).
  p.setPen(Qt::black);
  const QFontMetricsF metrics(s.font);
  for (const auto& [rect, text] : s.cells) {
    const double baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    p.drawText(QPointF(rect.left() + 3, baseline), text);
  }
  p.end();
  return MillisecondsOf(timer);
}

// A shown editor and the grid view of its page in front.
struct OpenEditor : ShownEditor {
  using ShownEditor::ShownEditor;
  GridView* view() { return form.gridView(form.state().ActivePageIndex); }
};

// Milliseconds from the Open command to the painted grid of the page it opened.
double OpenUntilPainted(const std::string& file) {
  OpenEditor editor(file);
  QElapsedTimer timer;
  timer.start();
  editor.form.OpenBtnClick();
  App().processEvents();
  return MillisecondsOf(timer);
}

// The core's Open command of the same file, with no window.
double CoreOpen(const std::string& file) {
  ot::TEditorState state{ot::AllFormats()};
  BenchPort port;
  port.path = file;
  QElapsedTimer timer;
  timer.start();
  ot::OpenBtnClick(state, port);
  return MillisecondsOf(timer);
}

struct ScrollFigures {
  double frame;  // median milliseconds of one page scrolled and painted
  double floor;  // median milliseconds of the floor painting the same screens
  double open;   // median of the floor paint of the first screen
};

// Scrolls the open grid down a page at a time, each step painted before the next, and paints
// each screen again with the floor.
ScrollFigures ScrollByPages(const std::string& file, int frames) {
  OpenEditor editor(file);
  editor.form.OpenBtnClick();
  App().processEvents();
  GridView* view = editor.view();
  QScrollBar* bar = view->verticalScrollBar();
  QImage image(kScreenWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> frame, floor, first;
  for (int i = 0; i < 5; ++i) first.push_back(FloorPaint(ScreenOf(view), image));
  for (int i = 0; i < frames; ++i) {
    QElapsedTimer timer;
    timer.start();
    bar->setValue(bar->value() + bar->pageStep());
    App().processEvents();
    frame.push_back(MillisecondsOf(timer));
    floor.push_back(FloorPaint(ScreenOf(view), image));
    if (bar->value() >= bar->maximum()) bar->setValue(0), App().processEvents();
  }
  return {Median(frame), Median(floor), Median(first)};
}

// The same cells in a QTableWidget: one item per cell, decoded once, then painted.
double TableWidgetUntilPainted(const std::string& file) {
  ot::TEditorState state{ot::AllFormats()};
  BenchPort port;
  port.path = file;
  ot::OpenBtnClick(state, port);
  const ot::StringGrid& grid = state.ItemStrGrid;
  QTableWidget table;
  table.resize(kScreenWidth, kScreenHeight);
  table.show();
  App().processEvents();
  QElapsedTimer timer;
  timer.start();
  table.setRowCount(grid.RowCount());
  table.setColumnCount(grid.ColCount());
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c)
      table.setItem(r, c, new QTableWidgetItem(QString::fromStdString(ot::Cp936ToUtf8Lossy(grid.Cells(c, r)))));
  App().processEvents();
  return MillisecondsOf(timer);
}


}  // namespace

// Run by a child ot-bench (--editor-memory FILE or "none"): the editor with FILE open and
// painted, then exit, so that the parent reads its peak memory.
int EditorMemoryChild(const char* file) {
  OpenEditor editor(file);
  if (std::strcmp(file, "none") != 0) {
    editor.form.OpenBtnClick();
    editor.view()->viewport()->repaint();
  }
  App().processEvents();
  return 0;
}

std::vector<Figure> WindowFigures() {
  App();
  const std::string big = BenchTableFile(688132);
  OpenUntilPainted(big);  // warm-up: fonts, styles, first allocation of the grid
  // Each figure and its baselines taken in turn, so that other work on the machine weighs on
  // them alike.
  std::vector<double> window, core, widget;
  for (int i = 0; i < 9; ++i) {
    window.push_back(OpenUntilPainted(big));
    core.push_back(CoreOpen(big));
    if (i % 3 == 0) widget.push_back(TableWidgetUntilPainted(big));
  }
  const double bigMs = Median(window);
  const double widgetMs = Median(widget);
  const double coreOpenMs = Median(core);
  const ScrollFigures scroll = ScrollByPages(big, 40);
  std::vector<Figure> figures;
  figures.push_back({"window: one frame scrolling the Kor 1.02B grid by a page, 1920x1080, against QPainter",
                     scroll.frame, scroll.floor, 1.3, "ms"});
  figures.push_back({"window: open of the Kor 1.02B table until painted, against core Open + floor paint",
                     bigMs, coreOpenMs + scroll.open, 1.5, "ms"});
  figures.push_back({"window: open of the Kor 1.02B table until painted, against a QTableWidget",
                     bigMs, widgetMs, 0.05, "ms"});
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> open, none;
  for (int i = 0; i < 3; ++i) {
    open.push_back(PeakMemoryMiB({self, "--editor-memory", big}));
    none.push_back(PeakMemoryMiB({self, "--editor-memory", "none"}));
  }
  std::sort(open.begin(), open.end());
  std::sort(none.begin(), none.end());
  // The target bounds the growth: value - baseline <= 30 MiB, shown as value against
  // baseline + 30 MiB.
  Figure memory{"peak memory of the editor with the Kor 1.02B item table open", open[1],
                none[1] + 30.0, 1.0, "MiB"};
  figures.push_back(memory);
  // The largest message file the editor opens: growth bounded by 160 MiB, shown the same way.
  const std::string messages = BenchMessageFile(8u << 20);
  std::vector<double> wtf;
  for (int i = 0; i < 3; ++i) wtf.push_back(PeakMemoryMiB({self, "--editor-memory", messages}));
  std::sort(wtf.begin(), wtf.end());
  figures.push_back({"peak memory of the editor with an 8 MiB message file open", wtf[1],
                     none[1] + 160.0, 1.0, "MiB"});
  return figures;
}

}  // namespace otbench
