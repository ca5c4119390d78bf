// SPDX-License-Identifier: GPL-3.0-or-later
// Window benchmarks: scrolling the largest item grid by a page and opening it until painted,
// against QPainter drawing the same cells with no model and against a QTableWidget filled
// with the cells; and the editor's peak memory with the largest item table or the largest
// message file open against the editor with nothing open.
#include <QApplication>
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
#include <functional>
#include <vector>

#include "figures.h"
#include "window_bench.h"
#include "formats/formats.h"
#include "frame/cp936.h"
#include "window/grid_model.h"
#include "window/grid_view.h"
#include "window/main_form.h"
#include "window/qt_port.h"
#include "window/table_page.h"

namespace otbench {
namespace {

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
  CpuTimer timer;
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
  return timer.ms();
}

// A shown editor and the grid view of its page in front.
struct OpenEditor : ShownEditor {
  using ShownEditor::ShownEditor;
  GridView* view() { return form.tablePage(form.state().ActivePageIndex)->view(); }
};

// Milliseconds of an open until painted, and of the floor painting the screen it shows.
struct OpenFigures {
  double window;
  double floor;
};

// Milliseconds from OPEN, given a shown editor, to the painted grid of the page in front,
// and of the floor painting the screen it shows.
OpenFigures UntilPainted(const std::string& file, const std::function<void(TMainForm&)>& open) {
  OpenEditor editor(file);
  CpuTimer timer;
  open(editor.form);
  App().processEvents();
  const double window = timer.ms();
  QImage image(kScreenWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied);
  return {window, FloorPaint(ScreenOf(editor.view()), image)};
}

OpenFigures OpenUntilPainted(const std::string& file) {
  return UntilPainted(file, [](TMainForm& form) { form.OpenBtnClick(); });
}

// The same from opening a client folder.
OpenFigures FolderUntilPainted(const std::string& folder) {
  return UntilPainted({}, [&folder](TMainForm& form) { form.openFolder(QString::fromStdString(folder)); });
}

// The core's Open command of the same file, with no window.
double CoreOpen(const std::string& file) {
  ot::TEditorState state{ot::AllFormats()};
  BenchPort port;
  port.path = file;
  CpuTimer timer;
  ot::OpenBtnClick(state, port);
  return timer.ms();
}

struct ScrollFigures {
  double frame;   // median milliseconds of one page scrolled and painted
  double floor;   // median milliseconds of the floor painting the same screens
  double ratio;   // median of the frames' ratios to their floors
  double spread;  // of those ratios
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
  std::vector<double> frame, floor;
  for (int i = 0; i < 5; ++i) FloorPaint(ScreenOf(view), image);  // warm-up
  for (int i = 0; i < frames; ++i) {
    CpuTimer timer;
    bar->setValue(bar->value() + bar->pageStep());
    App().processEvents();
    frame.push_back(timer.ms());
    floor.push_back(FloorPaint(ScreenOf(view), image));
    if (bar->value() >= bar->maximum()) bar->setValue(0), App().processEvents();
  }
  const Figure f = FromRounds({}, frame, floor, 0, {});
  return {f.value, f.baseline, f.pairedRatio, f.spread};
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
  CpuTimer timer;
  table.setRowCount(grid.RowCount());
  table.setColumnCount(grid.ColCount());
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = 0; c < grid.ColCount(); ++c)
      table.setItem(r, c, new QTableWidgetItem(QString::fromStdString(ot::Cp936ToUtf8Lossy(grid.Cells(c, r)))));
  App().processEvents();
  return timer.ms();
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
  const std::string scrolling =
      "window: one frame scrolling the Kor 1.02B grid by a page, 1920x1080, against QPainter";
  const std::string open = "window: open of the Kor 1.02B table until painted, against core Open + floor paint";
  const std::string widget = "window: open of the Kor 1.02B table until painted, against a QTableWidget";
  const std::string itemMemory = "peak memory of the editor with the Kor 1.02B item table open";
  const std::string messageMemory = "peak memory of the editor with an 8 MiB message file open";
  std::vector<Figure> figures;
  const std::string big = BenchTableFile(Kor());
  if (Selected(open) || Selected(widget)) {
    App();
    OpenUntilPainted(big);  // warm-up: fonts, styles, first allocation of the grid
    // Each figure and its baselines taken in turn, so that other work on the machine weighs
    // on them alike: the window's open, the floor painting the screen it shows, the core's
    // open.
    std::vector<double> window, floor, table;
    for (int i = 0; i < 15; ++i) {
      const OpenFigures figure = OpenUntilPainted(big);
      window.push_back(figure.window);
      floor.push_back(figure.floor + CoreOpen(big));
      if (i % 3 == 0) table.push_back(TableWidgetUntilPainted(big));
    }
    figures.push_back(FromRounds(open, window, floor, 1.5, "ms"));
    // Context: a QTableWidget holding every cell as an item is what the window avoids being.
    Figure against{widget, Median(window), Median(table), 0, "ms"};
    against.context = true;
    figures.push_back(against);
  }
  const std::string folder =
      "window: open of a client folder of every table until painted, against its core Opens + floor paint";
  if (Selected(folder)) {
    App();
    const BenchFolder& client = ClientFolder();
    FolderUntilPainted(client.path);  // warm-up
    std::vector<double> window, floor;
    for (int i = 0; i < 9; ++i) {
      const OpenFigures figure = FolderUntilPainted(client.path);
      window.push_back(figure.window);
      floor.push_back(figure.floor + CoreOpensMicroseconds(client.files) / 1e3);
    }
    figures.push_back(FromRounds(folder, window, floor, 1.5, "ms"));
  }
  // After the opens, which warmed the fonts and styles up; printed first.
  if (Selected(scrolling)) {
    App();
    const ScrollFigures scroll = ScrollByPages(big, 40);
    figures.insert(figures.begin(),
                   {scrolling, scroll.frame, scroll.floor, 1.3, "ms", scroll.ratio, scroll.spread});
  }
  if (!Selected(itemMemory) && !Selected(messageMemory)) return figures;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> none;
  for (int i = 0; i < 3; ++i) none.push_back(PeakMemoryMiB({self, "--editor-memory", "none"}));
  if (Selected(itemMemory)) {
    std::vector<double> item;
    for (int i = 0; i < 3; ++i) item.push_back(PeakMemoryMiB({self, "--editor-memory", big}));
    // The target bounds the growth: value - baseline <= 30 MiB, shown as value against
    // baseline + 30 MiB.
    figures.push_back({itemMemory, Median(item), Median(none) + 30.0, 1.0, "MiB"});
  }
  if (Selected(messageMemory)) {
    // The largest message file the editor opens: growth bounded by 160 MiB, shown the same way.
    const std::string messages = BenchMessageFile(8u << 20);
    std::vector<double> wtf;
    for (int i = 0; i < 3; ++i) wtf.push_back(PeakMemoryMiB({self, "--editor-memory", messages}));
    figures.push_back({messageMemory, Median(wtf), Median(none) + 160.0, 1.0, "MiB"});
  }
  return figures;
}

}  // namespace otbench
