#pragma once
// The layout-check window "版式检查": checks a file the user picks, or the
// last generated document, and shows each page with its failing places
// beside the rule table. The check runs beside the window, with progress
// and a cancel button.
#include <QDialog>
#include <QString>
#include <atomic>
#include <memory>

#include "check/layoutcheck.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QThread;

class TFormCheck : public QDialog {
  Q_OBJECT

 public:
  explicit TFormCheck(QWidget* parent = nullptr);
  ~TFormCheck() override;

  // Starts checking `path` in the chosen layout, kind and paper; a check
  // already running is cancelled first.
  void StartCheck(const QString& path);
  bool IsChecking() const { return worker_ != nullptr; }
  // The report of the last finished check, or null.
  const check::CheckReport* Report() const { return report_.get(); }
  // The page shown (from 1), 0 when none.
  int ShownPage() const { return shownPage_; }
  void ShowPage(int page);

  QLabel* FileLabel;
  QPushButton* ButtonPick;    // "选择文件…"
  QPushButton* ButtonLast;    // "最近生成的文档"
  QComboBox* LayoutBox;       // GB/T 9704-2012 or the template's own layout
  QComboBox* KindBox;         // "按页面判断" or a kind of document
  QCheckBox* PreprintedBox;   // "红头纸套印": the red head printed on the paper already
  QLabel* KindLabel;          // the kind the last check judged by
  QProgressBar* Progress;
  QPushButton* ButtonCancel;  // "取消"
  QLabel* StatusLabel;
  QComboBox* PageBox;
  QScrollArea* PageArea;
  QLabel* PageView;
  QTableWidget* RuleTable;

 signals:
  // Emitted when a check ends: finished, failed or cancelled.
  void CheckEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PickFile();
  void CheckLastDocument();
  void Cancel();
  void Finish(std::shared_ptr<check::CheckReport> report, const QString& error, bool cancelled);
  void ShowReport();
  void WaitForWorker();

  std::unique_ptr<check::CheckReport> report_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  QThread* worker_ = nullptr;
  int shownPage_ = 0;
  bool fitted_ = false;
};

// The newest document the program has shown (the generation's output), or
// an empty text when there is none.
QString LastGeneratedDocument();

// Opens the window, modal, over `parent`.
void OpenLayoutCheckWindow(QWidget* parent);
