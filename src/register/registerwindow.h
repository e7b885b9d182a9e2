#pragma once
// The window "发文登记": the register as a table, searched by title or
// document number, a date range and the agency code, sorted by any column;
// export to CSV; "重新生成" makes the chosen document again from its
// stored request; "作废…" marks a number issued by mistake as void, with
// its reason (greyed in the table, hidden by "隐藏已作废").
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "register/documentregister.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class RegisterWindow : public QDialog {
  Q_OBJECT
 public:
  // `remake` makes a document again from its row and gives where it was
  // written (nothing when it was not made); it raises errors for the error
  // report. A row left unfinished by a killed run is issued by the
  // document so made.
  using Remake = std::function<std::optional<std::string>(const reg::Entry&)>;
  RegisterWindow(QWidget* parent, std::unique_ptr<reg::Register> documentRegister, Remake remake);
  ~RegisterWindow() override;

  // The filter the fields make.
  reg::Filter CurrentFilter() const;
  // Reads the register again with the current filter.
  void Refresh();
  // Writes the rows shown, in the order shown, as CSV to `path`.
  void ExportCsv(const std::string& path) const;
  // The row chosen in the table, if any.
  const reg::Entry* ChosenEntry() const;

  QLineEdit* SearchEdit;
  QCheckBox* FromCheck;
  QDateEdit* FromDate;
  QCheckBox* ToCheck;
  QDateEdit* ToDate;
  QComboBox* CodeBox;
  QTableWidget* Table;
  QLabel* CountLabel;
  QLabel* StatusLine;  // the register's location, then what was done
  QPushButton* ExportButton;
  QPushButton* RemakeButton;
  QPushButton* VoidButton;
  QCheckBox* HideVoidedCheck;
  QPushButton* CloseButton;

 private:
  void ExportClicked();
  void ShowStatus(const QString& text);
  void RemakeClicked();
  void VoidClicked();
  // The chosen row for an action on it; none, with the reason said, when no
  // row is chosen or the chosen one is voided (`ifVoided` ends the message).
  const reg::Entry* ChosenLiveEntry(const std::string& ifVoided);
  void FillCodes();

  std::unique_ptr<reg::Register> register_;
  Remake remake_;
  std::vector<reg::Entry> entries_;
};

// The window's table columns: caption and the text of each row.
struct RegisterColumn {
  const char* caption;
  std::string (*text)(const reg::Entry&);
};
const std::vector<RegisterColumn>& RegisterColumns();
