/*
 * Runs Qt's own file dialogs with an icon provider that names file types in Chinese, and returns
 * the first selected path, or an empty string when the user cancels. Both choosers set up the
 * dialog through UseChineseFileTypes and finish through Run.
 */
#include "widgets/filedialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

namespace {

// Qt's translations leave the type column in English ("Folder", "txt
// File"); these are its Chinese words.
class ChineseFileTypes : public QFileIconProvider {
 public:
  // Root, directory and symlink are checked before the suffix; a file with suffix docx gives "DOCX
  // 文件", and a file without a suffix gives the plain word.
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QStringLiteral("驱动器");
    if (info.isDir()) return QStringLiteral("文件夹");
    if (info.isSymLink()) return QStringLiteral("快捷方式");
    const QString suffix = info.suffix().toUpper();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
  }
};

QString Run(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.front();
}

}  // namespace

void UseChineseFileTypes(QFileDialog& dialog) {
  // One static provider serves every dialog and lives until the program ends, because the dialog
  // does not take ownership of it.
  static ChineseFileTypes types;
  // The icon provider only takes effect in Qt's own dialog, not in the native one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(&types);
}

QString ChooseFileToOpen(QWidget* parent, const QString& caption, const QString& filters, const QString& folder) {
  QFileDialog dialog(parent, caption, folder, filters);
  UseChineseFileTypes(dialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  return Run(dialog);
}

QString ChooseFileToSave(QWidget* parent, const QString& caption, const QString& suggestedName,
                         const QString& filters) {
  QFileDialog dialog(parent, caption, QString(), filters);
  UseChineseFileTypes(dialog);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(suggestedName);
  return Run(dialog);
}
