#include "app/bodyimportdialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>

#include "app/bodyimport.h"
#include "widgets/filedialogs.h"
#include "widgets/errorbox.h"
#include "platform/qtext.h"

namespace {

// The filter "name|patterns|name|patterns|..." as the dialog's name
// filters, showing the names only.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Everything is "所有文件 (*)", whatever the filter's own words.
    if (patterns == QLatin1String("*.*")) patterns = QStringLiteral("*");
    const QString label = patterns == QLatin1String("*") ? QStringLiteral("所有文件") : parts[i];
    filters.append(label + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters;
}

}  // namespace

QString ChooseImportFile(QWidget* parent, const char* filter) {
  QFileDialog dialog(parent);
  UseChineseFileTypes(dialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilters(NameFilters(QString::fromUtf8(filter)));
  dialog.selectFile(QString());
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.front();
}

void ImportBodyFile(const QString& path, QLineEdit* Edit15, QTextEdit* Memo2) {
  Edit15->setText(path);
  const QByteArray utf8 = path.toUtf8();
  std::string body = ReadBodyImport(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
  Memo2->setPlainText(FromGbk(body));
}

void RunBodyImport(QWidget* parent, QLineEdit* Edit15, QTextEdit* Memo2) {
  const QString path = ChooseImportFile(parent);
  if (path.isEmpty()) return;
  ReportErrors(parent, [&] { ImportBodyFile(path, Edit15, Memo2); });
}
