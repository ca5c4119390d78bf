// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <optional>
#include <vector>

#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/scramble.h"
#include "window/grid_model.h"
#include "window/main_form.h"
#include "window/qt_port.h"
#include "window/table_page.h"

namespace {

// A made-up item table of the 99B+/1.x layout: a few dozen named items with plausible
// numbers, the rest empty, and a check value.
std::vector<uint8_t> DemoItems(const ot::RecordLayout& layout) {
  // Each of the first 48 records takes one of these names in turn, with a count after it: record
  // index 13 takes the second name with "2", and index 47 takes the last name with "4".
  static const std::array<const char*, 12> kNames = {
      "短剑", "长剑", "弯刀", "巨斧", "战锤", "长枪", "短弓", "十字弩", "法杖", "圆盾", "皮甲", "头盔"};
  // The image starts as all zeros, so every record past the 48th and every byte outside the
  // records stays empty.
  std::vector<uint8_t> image(static_cast<size_t>(layout.FileSize), 0);
  for (int i = 0; i < 48; ++i) {
    uint8_t* record = image.data() + layout.RecordStart + static_cast<size_t>(i) * layout.RecordLength;
    const std::string name =
        ot::Cp936(kNames[static_cast<size_t>(i) % kNames.size()]) + std::to_string(i / 12 + 1);
    for (const ot::Field& f : layout.Fields) {
      if (f.Kind == ot::FieldKind::Text) {
        // Only the text field at offset 0 gets the name; any other text field is written empty.
        ot::WriteTextField(record + f.Offset, static_cast<size_t>(f.Width), f.Offset == 0 ? name : "");
      } else if (f.IsNumber()) {
        // One-byte fields get 0 to 119, and wider ones get 20 to 419. For index 2, a one-byte
        // field at offset 4 gives (14 + 52) % 120 = 66, and a wider field at offset 8 gives 20 +
        // (74 + 8) % 400 = 102.
        const int32_t value = f.Width == 1 ? (i * 7 + f.Offset * 13) % 120 : 20 + (i * 37 + f.Offset) % 400;
        ot::PutLow(record + f.Offset, f.Width, value);
      }
    }
  }
  // The last four bytes of the image take a fixed value.
  ot::PutLow(image.data() + image.size() - 4, 4, 0x5A3C91E2);
  // Scrambled in place as the last step. SaveItemScreenshots calls the same routine again to get
  // plain records, edit them, and scramble them back.
  ot::ScrambleRecords(image.data() + layout.Scrambled.Start, image.data() + layout.Scrambled.Start,
                      layout.Scrambled.Count, layout.Scrambled.RecordLength);
  return image;
}

}  // namespace

namespace {

// True only when the file opens and every byte is written.
bool WriteImage(const QString& path, const std::vector<uint8_t>& image) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly) &&
         out.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size())) ==
             static_cast<qint64>(image.size());
}

// Answers the compare's file dialog with one file.
class ChosenFilePort : public WindowPort {
 public:
  // The port is used only while the compare runs. It names this one file, and every other prompt
  // is declined.
  explicit ChosenFilePort(QString file) : file_(std::move(file)) {}
  std::optional<std::string> ChooseFileAs(ot::FileDialog, const DialogChoice&) override {
    // Turned into the local file-name bytes that the window's file code opens.
    return QFile::encodeName(file_).toStdString();
  }
  void ShowMessage(std::string_view, std::string_view) override {}
  void ShowError(const QString&) override {}
  // -1 picks no answer.
  int Ask(const QString&, const QStringList&) override { return -1; }
  UnsavedAnswer AskUnsaved(const QString&) override { return UnsavedAnswer::Cancel; }
  std::optional<int> AskRow(int, int) override { return std::nullopt; }
  std::optional<std::pair<QString, QString>> AskSeries(const QString&, bool) override { return std::nullopt; }

 private:
  QString file_;
};

// The window as grabbed, under a strip with its title (a grab holds no window frame).
QImage WithTitle(TMainForm& form) {
  // grab() paints the widget alone, so the result is drawn 26 pixels taller and the title goes
  // into the top strip.
  const QPixmap window = form.grab();
  QImage image(window.width(), window.height() + 26, QImage::Format_RGB32);
  image.fill(form.palette().color(QPalette::Dark));
  QPainter painter(&image);
  QFont font = form.font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(form.palette().color(QPalette::BrightText));
  QString title = form.windowTitle();
  // "[*]" is where the window shows its modified mark: it becomes "*" while the window is
  // modified, and it is dropped otherwise.
  title.replace(QStringLiteral("[*]"), form.isWindowModified() ? QStringLiteral("*") : QString());
  painter.drawText(QRect(0, 0, image.width(), 26), Qt::AlignCenter, title);
  // The window goes under the 26-pixel strip.
  painter.drawPixmap(0, 26, window);
  return image;
}

// A fixed dark set of colours. The disabled roles are set apart in grey so that disabled controls
// still look disabled.
QPalette DarkPalette() {
  QPalette dark;
  const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::ToolTipBase, window);
  dark.setColor(QPalette::ToolTipText, text);
  dark.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
  dark.setColor(QPalette::Disabled, QPalette::Window, QColor(0x38, 0x38, 0x38));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return dark;
}

}  // namespace

bool SaveItemScreenshots(TMainForm& form, const QString& dir) {
  const ot::TableUnit* unit = form.state().UnitOfPage(ot::kItemPage);
  TablePage* page = form.tablePage(ot::kItemPage);
  // Layout index 1 is used below, so at least two layouts are needed.
  if (!unit || !page || unit->Layouts().size() < 2) return false;
  // The temporary folder and both tables in it are removed when this function returns, after every
  // picture has been taken.
  QTemporaryDir data(QDir::tempPath() + QStringLiteral("/client-data-XXXXXX"));
  // The table, and an older copy of it in another folder to compare with.
  const QString file = data.filePath(QStringLiteral("Item.bmd"));
  const QString older = data.filePath(QStringLiteral("older/Item.bmd"));
  const ot::RecordLayout& layout = unit->Layouts()[1];
  std::vector<uint8_t> image = DemoItems(layout);
  // The "older" folder must exist before the older copy can be written into it.
  if (!WriteImage(file, image) || !QDir().mkpath(data.filePath(QStringLiteral("older")))) return false;
  const GridModel* model = page->model();
  // Made larger so that more rows and columns show in the pictures.
  form.resize(form.width() + 200, form.height() + 300);
  form.openFile(file);
  int col = 1;
  while (model->fieldOf(col) && model->fieldOf(col)->Title != "最大攻击力") ++col;
  const ot::Field* field = model->fieldOf(col);
  if (!field) return false;
  // The older copy: record 3's name and a value, and a value of record 4, were different.
  uint8_t* plain = image.data() + layout.Scrambled.Start;
  // Unscrambled in place so the records can be edited as plain bytes.
  ot::ScrambleRecords(plain, plain, layout.Scrambled.Count, layout.Scrambled.RecordLength);
  // index counts from 0, so record(2) is the third record.
  auto record = [&](int index) { return image.data() + layout.RecordStart + size_t(index) * size_t(layout.RecordLength); };
  for (const ot::Field& f : layout.Fields)
    if (f.Kind == ot::FieldKind::Text && f.Offset == 0) ot::WriteTextField(record(2), size_t(f.Width), ot::Cp936("旧名字"));
  // 17 and 99 differ from the values DemoItems gave, so the compare has differences to mark in
  // this column.
  ot::PutLow(record(2) + field->Offset, field->Width, 17);
  ot::PutLow(record(3) + field->Offset, field->Width, 99);
  // Scrambled again, as the table's file holds it.
  ot::ScrambleRecords(plain, plain, layout.Scrambled.Count, layout.Scrambled.RecordLength);
  if (!WriteImage(older, image)) return false;
  ChosenFilePort chooser(older);
  // Set only around the trigger: chooser lives on this stack frame, so the port is cleared before
  // it goes.
  form.setPort(&chooser);
  if (QAction* compare = form.findChild<QAction*>(QStringLiteral("CompareWith1"))) compare->trigger();
  form.setPort(nullptr);
  // A value too large for its one-byte field and one Save would refuse, typed and shown with
  // their marks; the compared record in the inspector.
  GridModel* edited = page->model();
  // The rows here are the view's rows.
  edited->setData(edited->index(2, col), QStringLiteral("300"));
  edited->setData(edited->index(5, col - 1), QStringLiteral("-1"));
  edited->setData(edited->index(6, col), QStringLiteral("12x"));
  // Scrolls to column col, row 3, and makes that cell current, so the inspector shows that record.
  page->showCell(col, 3);
  if (QAction* inspector = form.findChild<QAction*>(QStringLiteral("RecordView1"))) inspector->trigger();
  // Lets the layout and painting catch up before the grab.
  QCoreApplication::processEvents();
  bool ok = WithTitle(form).save(dir + QStringLiteral("/item-record.png"));
  // The same on a dark palette.
  const QPalette before = QApplication::palette();
  QApplication::setPalette(DarkPalette());
  QCoreApplication::processEvents();
  // The save runs first, so each picture is still written even after an earlier one failed; ok
  // stays false once any save fails.
  ok = WithTitle(form).save(dir + QStringLiteral("/item-dark.png")) && ok;
  // The application's palette is put back as it was before the next picture.
  QApplication::setPalette(before);
  // Find all of the swords in the find bar's dock, the compare and the inspector put away;
  // a block of the attack column chosen, whose figures the status bar gives.
  if (QAction* end = form.findChild<QAction*>(QStringLiteral("EndCompare1"))) end->trigger();
  // trigger() toggles the action, so the inspector is switched only when it is shown.
  if (QAction* inspector = form.findChild<QAction*>(QStringLiteral("RecordView1")); inspector && inspector->isChecked())
    inspector->trigger();
  if (QAction* find = form.findChild<QAction*>(QStringLiteral("Find1"))) find->trigger();
  auto* findEdit = form.findChild<QLineEdit*>(QStringLiteral("FindEdit"));
  auto* findAll = form.findChild<QPushButton*>(QStringLiteral("FindAllBtn"));
  // Without the find bar's controls the run ends with false, even if the earlier pictures were
  // saved.
  if (!findEdit || !findAll) return false;
  findEdit->setText(QStringLiteral("剑"));
  findAll->click();
  QItemSelectionModel* selection = page->view()->selectionModel();
  page->showCell(col, 9);
  // Selects rows 9 to 20 of the attack column and clears any earlier selection.
  selection->select(QItemSelection(edited->index(9, col), edited->index(20, col)), QItemSelectionModel::ClearAndSelect);
  QCoreApplication::processEvents();
  ok = WithTitle(form).save(dir + QStringLiteral("/item-find-all.png")) && ok;
  return ok;
}
