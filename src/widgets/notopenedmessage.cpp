/*
 * Shows a modal information box with the path of a written file that the desktop could not open. A
 * button in the box opens the folder that holds the file once the box has closed.
 */
#include "widgets/notopenedmessage.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "platform/applicationtitle.h"
#include "platform/desktopopen.h"

void ShowFileNotOpenedMessage(QWidget* parent, const QString& what, const QString& path) {
  QMessageBox box(QMessageBox::Information, kApplicationTitle,
                  QString::fromUtf8("%1已保存在：\n%2\n\n但系统未能打开它（没有找到可以打开这类文件的程序）。"
                                    "请到该文件夹中打开它。")
                      .arg(what, path),
                  QMessageBox::NoButton, parent);
  box.setObjectName("FileNotOpenedBox");
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPushButton* folder = box.addButton(QString::fromUtf8("打开所在文件夹"), QMessageBox::ActionRole);
  folder->setObjectName("OpenFolderButton");
  box.addButton(QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  // exec blocks until the box closes, and clickedButton then tells whether the folder button
  // closed it; the folder is the path's absolute directory.
  if (box.clickedButton() == folder) OpenWithDesktop(QFileInfo(path).absolutePath());
}
