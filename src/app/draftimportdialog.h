#pragma once
// The draft import of the main window ("导入公文…"): the file dialog, the
// dialog that shows what was recognised before the form changes, and the
// question a file dropped on the form asks (draft or body).
#include <QDate>
#include <QDialog>
#include <QString>
#include <optional>

#include "generation/documentrequest.h"
#include "generation/draftimport.h"
#include "widgets/windowside.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
struct Session;

// The file dialog's filter for drafts.
inline constexpr const char* kDraftFilter = "公文草稿|*.docx;*.doc;*.wps;*.rtf;*.txt|*.*|*.*";

// What the import recognised, field by field: the field, its value and the
// line it came from; the warnings under it. "导入" accepts, "取消" rejects.
class TDraftImportDialog : public QDialog {
  Q_OBJECT
 public:
  TDraftImportDialog(const draft::DraftImport& result, const QString& path, QWidget* parent = nullptr);

  QLabel* LabelFile;
  QTableWidget* TableFields;  // 行 | 项目 | 内容 | 原文
  QPlainTextEdit* MemoWarnings;
  QPushButton* ButtonImport;
  QPushButton* ButtonCancel;
};

// Reads the draft at `path`, recognises it over `form` and shows the
// dialog. Returns the request to fill the form with when the clerk accepts;
// nothing when the dialog was cancelled or the file could not be read (the
// error box then says why). The form itself is not touched.
std::optional<DocumentRequest> AskDraftImport(QWidget* parent, const Session& session, const DocumentRequest& form,
                                              const QString& path, const QDate& today);

// The question of a file dropped on the form.
enum class DroppedFileUse { Draft, Body, None };
class TDroppedFileDialog : public QDialog {
  Q_OBJECT
 public:
  TDroppedFileDialog(const QString& path, QWidget* parent = nullptr);
  DroppedFileUse Choice() const { return choice_; }

  QPushButton* ButtonDraft;  // 作为公文导入
  QPushButton* ButtonBody;   // 作为正文导入
  QPushButton* ButtonCancel;

 private:
  DroppedFileUse choice_ = DroppedFileUse::None;
};
DroppedFileUse AskDroppedFileUse(QWidget* parent, const QString& path);
