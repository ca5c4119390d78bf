// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/screenshots.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <vector>

#include "frame/cp936.h"
#include "frame/editor_state.h"
#include "frame/fields.h"
#include "frame/scramble.h"
#include "window/grid_model.h"
#include "window/main_form.h"
#include "window/table_page.h"

namespace {

// A made-up item table of the 99B+/1.x layout: a few dozen named items with plausible
// numbers, the rest empty, and a check value.
std::vector<uint8_t> DemoItems(const ot::RecordLayout& layout) {
  static const std::array<const char*, 12> kNames = {
      "短剑", "长剑", "弯刀", "巨斧", "战锤", "长枪", "短弓", "十字弩", "法杖", "圆盾", "皮甲", "头盔"};
  std::vector<uint8_t> image(static_cast<size_t>(layout.FileSize), 0);
  for (int i = 0; i < 48; ++i) {
    uint8_t* record = image.data() + layout.RecordStart + static_cast<size_t>(i) * layout.RecordLength;
    const std::string name =
        ot::Cp936(kNames[static_cast<size_t>(i) % kNames.size()]) + std::to_string(i / 12 + 1);
    for (const ot::Field& f : layout.Fields) {
      if (f.Kind == ot::FieldKind::Text) {
        ot::WriteTextField(record + f.Offset, static_cast<size_t>(f.Width), f.Offset == 0 ? name : "");
      } else if (f.IsNumber()) {
        const int32_t value = f.Width == 1 ? (i * 7 + f.Offset * 13) % 120 : 20 + (i * 37 + f.Offset) % 400;
        ot::PutLow(record + f.Offset, f.Width, value);
      }
    }
  }
  ot::PutLow(image.data() + image.size() - 4, 4, 0x5A3C91E2);
  ot::ScrambleRecords(image.data() + layout.Scrambled.Start, image.data() + layout.Scrambled.Start,
                      layout.Scrambled.Count, layout.Scrambled.RecordLength);
  return image;
}

}  // namespace

bool SaveItemScreenshot(TMainForm& form, const QString& path) {
  const ot::TableUnit* unit = form.state().UnitOfPage(ot::kItemPage);
  TablePage* page = form.tablePage(ot::kItemPage);
  if (!unit || !page || unit->Layouts().size() < 2) return false;
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/client-data-XXXXXX"));
  const QString file = dir.filePath(QStringLiteral("Item.bmd"));
  QFile out(file);
  const std::vector<uint8_t> image = DemoItems(unit->Layouts()[1]);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size())) !=
          static_cast<qint64>(image.size()))
    return false;
  out.close();
  form.resize(form.width() + 120, form.height() + 260);
  form.openFile(file);
  // A value too large for its one-byte field, typed and shown with its mark, its record in
  // the inspector.
  GridModel* model = page->model();
  int col = 1;
  while (model->fieldOf(col) && model->fieldOf(col)->Title != "最大攻击力") ++col;
  if (!model->fieldOf(col)) return false;
  model->setData(model->index(2, col), QStringLiteral("300"));
  model->setData(model->index(5, col - 1), QStringLiteral("-1"));
  model->setData(model->index(8, 1), QStringLiteral("传说中的上古屠龙宝刀之无上神兵器"));
  page->showCell(col, 3);
  if (QAction* inspector = form.findChild<QAction*>(QStringLiteral("RecordView1"))) inspector->trigger();
  QCoreApplication::processEvents();
  return form.grab().save(path);
}
