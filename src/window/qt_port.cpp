// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt_port.h"

#include <algorithm>
#include <vector>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "formats/formats.h"
#include "frame/errors.h"
#include "frame/version.h"
#include "window/texts.h"

namespace {

// Gives each dialog kind the object name that ChooseFileAs sets on its box; a value outside the
// listed kinds falls through to an empty name.
const char* DialogName(ot::FileDialog dialog) {
  switch (dialog) {
    case ot::FileDialog::Open: return "OpenDialog1";
    case ot::FileDialog::Save: return "SaveDialog1";
    case ot::FileDialog::TextList: return "dlgSave1";
    case ot::FileDialog::CsvExport: return "CsvExportDialog";
    case ot::FileDialog::CsvImport: return "CsvImportDialog";
    case ot::FileDialog::SheetExport: return "SheetExportDialog";
    case ot::FileDialog::SheetImport: return "SheetImportDialog";
  }
  return "";
}

}  // namespace

// A DataError with a non-empty Local message shows that text; every other error, including a
// DataError whose Local is empty, shows what(). Both are read as UTF-8.
QString ErrorText(const std::exception& error) {
  if (const auto* data = dynamic_cast<const ot::DataError*>(&error); data && !data->Local.empty())
    return Utf8(data->Local);
  return Utf8(error.what());
}

QStringList QtNameFilters(std::string_view filter) {
  // The pieces alternate name and patterns. Example: "Text|*.txt;*.csv" holds ';' in its patterns,
  // so it becomes "Text (*.txt *.csv)"; "Bmd File(*.bmd)|*.bmd" has one pattern already closing
  // the name, so it stays "Bmd File(*.bmd)".
  const QStringList parts = Utf8(filter).split(QLatin1Char('|'));
  QStringList entries;
  // The i + 1 bound drops a trailing name that has no patterns: with three parts, only i = 0 is
  // taken.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    const QString& patterns = parts[i + 1];
    if (!patterns.contains(QLatin1Char(';')) && name.endsWith(u'(' + patterns + u')')) {
      entries << name;
    } else {
      QString spaced = patterns;
      spaced.replace(QLatin1Char(';'), QLatin1Char(' '));
      entries << name + QStringLiteral(" (") + spaced + QLatin1Char(')');
    }
  }
  return entries;
}

// Builds a modal QFileDialog for the kind and returns the first selected path in the local 8-bit
// file encoding, or nullopt when the box is not accepted or nothing is selected. lastDir_ is
// shared with ChooseFolder, so a choice in either opens the next box there.
std::optional<std::string> QtUserPort::ChooseFileAs(ot::FileDialog dialog, const DialogChoice& choice) {
  QFileDialog box(parent_);
  box.setObjectName(DialogName(dialog));
  // Open and the two imports accept in open mode; Save, TextList and both exports accept in save
  // mode.
  const bool opens = dialog == ot::FileDialog::Open || dialog == ot::FileDialog::CsvImport ||
                     dialog == ot::FileDialog::SheetImport;
  box.setAcceptMode(opens ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // The open dialog does not insist that a typed name exists; the save dialogs replace an
  // existing file without asking and add no extension. The CSV dialogs are the window's own
  // and behave like those of other programs: an imported file must exist, and replacing a
  // file on export is confirmed.
  if (dialog == ot::FileDialog::CsvImport || dialog == ot::FileDialog::SheetImport) {
    box.setFileMode(QFileDialog::ExistingFile);
  } else {
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, dialog != ot::FileDialog::CsvExport &&
                                                          dialog != ot::FileDialog::SheetExport);
  }
  if (dialog == ot::FileDialog::CsvExport) box.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog == ot::FileDialog::SheetExport) box.setDefaultSuffix(QStringLiteral("xlsx"));
  // An empty filter in the choice falls back to the kind's own filter from DialogFilter.
  const std::string filter = choice.filter.isEmpty() ? std::string(ot::DialogFilter(dialog))
                                                     : choice.filter.toStdString();
  box.setNameFilters(QtNameFilters(filter));
  if (!choice.title.isEmpty()) box.setWindowTitle(choice.title);
  if (!lastDir_.isEmpty()) box.setDirectory(lastDir_);
  // This runs after lastDir_ is applied, so an absolute proposed path overrides the remembered
  // folder; a relative one keeps that folder and only preselects its file name.
  if (!choice.proposed.isEmpty()) {
    const QFileInfo proposed(choice.proposed);
    if (proposed.isAbsolute()) box.setDirectory(proposed.absolutePath());
    box.selectFile(proposed.fileName());
  }
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = box.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  // The folder of the chosen file is remembered, so the next dialog of any kind opens there.
  lastDir_ = QFileInfo(files.first()).absolutePath();
  return QFile::encodeName(files.first()).toStdString();
}

void QtUserPort::ShowMessage(std::string_view text, std::string_view caption) {
  QMessageBox box(QMessageBox::NoIcon, Utf8(caption), Utf8(text),
                  QMessageBox::Ok | QMessageBox::Cancel, parent_);
  box.exec();  // which button is pressed changes nothing
}

void QtUserPort::ShowError(const QString& text) {
  QMessageBox::critical(parent_, Utf8(ot::kApplicationTitle), text, QMessageBox::Ok);
}

// Save is the default button; any result other than Save or Discard, such as closing the box, is
// taken as Cancel.
UnsavedAnswer QtUserPort::AskUnsaved(const QString& table) {
  QMessageBox box(QMessageBox::Warning, Utf8(ot::kApplicationTitle),
                  QStringLiteral("%1 有未保存的修改。").arg(table),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
  box.setObjectName(QStringLiteral("UnsavedQuestion"));
  box.setInformativeText(QStringLiteral("保存这些修改吗? 不保存,修改将会丢失。"));
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save: return UnsavedAnswer::Save;
    case QMessageBox::Discard: return UnsavedAnswer::Discard;
    default: return UnsavedAnswer::Cancel;
  }
}

int QtUserPort::Ask(const QString& text, const QStringList& buttons) {
  QMessageBox box(QMessageBox::Question, Utf8(ot::kApplicationTitle), text, QMessageBox::NoButton,
                  parent_);
  box.setObjectName(QStringLiteral("WindowQuestion"));
  std::vector<QAbstractButton*> added;
  for (const QString& name : buttons)
    added.push_back(box.addButton(name, added.empty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole));
  if (!added.empty()) box.setDefaultButton(static_cast<QPushButton*>(added.front()));
  box.exec();
  const auto pressed = std::find(added.begin(), added.end(), box.clickedButton());
  return pressed == added.end() ? -1 : static_cast<int>(pressed - added.begin());
}

std::optional<int> QtUserPort::AskRow(int current, int last) {
  QInputDialog box(parent_);
  box.setObjectName(QStringLiteral("GoToRowDialog"));
  box.setWindowTitle(QStringLiteral("转到行"));
  box.setLabelText(QStringLiteral("行号 (1 - %1):").arg(last));
  box.setInputMode(QInputDialog::IntInput);
  // std::max(1, last) keeps the range valid when last is 0 or below, and the proposed value is
  // clamped into it: current 0 with last 50 proposes 1, and current 80 proposes 50.
  box.setIntRange(1, std::max(1, last));
  box.setIntValue(std::clamp(current, 1, std::max(1, last)));
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.intValue();
}

std::optional<std::string> QtUserPort::ChooseFolder() {
  // An empty result means the box was cancelled; a chosen folder also becomes lastDir_ for the
  // file dialogs.
  const QString folder = QFileDialog::getExistingDirectory(parent_, QStringLiteral("打开文件夹"), lastDir_);
  if (folder.isEmpty()) return std::nullopt;
  lastDir_ = folder;
  return QFile::encodeName(folder).toStdString();
}

std::optional<std::pair<QString, QString>> QtUserPort::AskSeries(const QString& start, bool hex) {
  QDialog box(parent_);
  box.setObjectName(QStringLiteral("FillSeriesDialog"));
  box.setWindowTitle(QStringLiteral("填充序列"));
  // The layout, edits and buttons are parented to the stack-held box, so they are deleted with it
  // when the method returns; the two texts are read before that and are returned unchecked.
  auto* form = new QFormLayout(&box);
  auto* first = new QLineEdit(start, &box);
  first->setObjectName(QStringLiteral("SeriesStartEdit"));
  // In a hexadecimal column the proposed step is written as 0x1, otherwise as 1.
  auto* step = new QLineEdit(hex ? QStringLiteral("0x1") : QStringLiteral("1"), &box);
  step->setObjectName(QStringLiteral("SeriesStepEdit"));
  form->addRow(QStringLiteral("起始值:"), first);
  form->addRow(QStringLiteral("步长:"), step);
  form->addRow(new QLabel(QStringLiteral("十进制, 或以 0x 开头的十六进制"), &box));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  form->addRow(buttons);
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return std::make_pair(first->text(), step->text());
}
