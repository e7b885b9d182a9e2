#pragma once
// Qt's own texts in Simplified Chinese: the buttons of message and input
// boxes ("确定", "取消", "是", "否"), the file dialogs ("打开", "查找范围",
// "文件名") and the edit menus of text fields. The catalogue is carried in
// the program, so a desktop without Qt's translations still shows them.
class QCoreApplication;

// Installs the catalogue into `app`; false when it could not be loaded.
bool InstallChineseQtTranslations(QCoreApplication& app);
