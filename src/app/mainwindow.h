#pragma once
// The document entry window: every particular of one official document,
// the pick-list and attachment dialogs, and "输出到Word >>".
#include <QDate>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/formdraft.h"
#include "app/generationresult.h"
#include "generation/documentrequest.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTextEdit;
class EditActions;
class TForm2;
class PreviewPane;
struct Session;

// What the window's buttons start in the other parts of the program.
struct TForm2Actions {
  // "输出到Word >>": the generation run for the request taken at the click.
  // The window minimises while the word processor shows a completed run's
  // document and comes back after it. An error it raises goes to the error
  // box.
  std::function<GenerationResult(TForm2&, const DocumentRequest&)> generate;
  // "系统设置": the settings window, modal, owned by the main window.
  std::function<void(TForm2&)> settingsWindow;
  // "导入文件": the body import.
  std::function<void(TForm2&)> bodyImport;
  // "发文登记": the register window, modal, owned by the main window.
  std::function<void(TForm2&)> registerWindow;
  // "导出PDF…": the generation run for the request, its document written
  // as a print-ready PDF to the path chosen. True when the run completed.
  std::function<GenerationResult(TForm2&, const DocumentRequest&, const std::string& pdfPath)> exportPdf;
  // The live page preview beside the form (the program has it; most tests
  // leave it out, for it converts with LibreOffice).
  bool livePreview = false;
};
// The actions of the program as built (src/app/programactions.cpp).
TForm2Actions ProgramActions();

// Today's date on the local clock; tests put a fixed date in its place.
using DateSource = std::function<QDate()>;
QDate LocalToday();

class TForm2 : public QWidget {
  Q_OBJECT
 public:
  // Creating the window runs the start-up in the data folder, which fills
  // `session`; the window and what it opens work in that session.
  explicit TForm2(Session& session, TForm2Actions actions = ProgramActions(), DateSource today = LocalToday,
                  QWidget* parent = nullptr);

  // The session the window works in.
  Session& CurrentSession() const { return session_; }

  // The values of the controls as one generation run takes them.
  DocumentRequest CurrentRequest() const;
  // Takes the active profile's barcode switch and layout afresh (after the
  // settings window closed), so that the next run follows them: the
  // urgency box offers the layout's words.
  void TakeProfileValues();
  // The data folder that start-up set up (UTF-8 path).
  const std::string& DataFolderPath() const { return dataFolder_; }

  // Puts every value of `request` into its control: the inverse of
  // CurrentRequest.
  void ShowRequest(const DocumentRequest& request);

  // Body-line trimming (Button4): strips every line of the body editor of
  // leading and trailing characters of code 32 or less. The generation run
  // calls it at its step 7.
  void TrimBodyLines();

  // The window's operations, one per control event.
  void ComboBox1Change();  // serial-number proposal
  void Button6Click();     // agency-code list editor
  void Button10Click();    // signer list editor
  void qfboxPick(int item);  // a signer picked from the list joins the others
  void Button7Click();     // recipient chooser for 主送
  void Button2Click();     // recipient chooser for 抄送
  void Button9Click();     // attachment window
  void Button8Click();     // body import
  void ButtonDraftClick();  // draft import: the file dialog, then ImportDraft
  // The draft import of one file: what it recognised is shown, and only
  // when the clerk accepts does it fill the form; ButtonUndoDraft then
  // puts the form back as it was.
  void ImportDraft(const QString& path);
  void ButtonUndoDraftClick();
  // Files dropped on the form: asked whether a file is a draft or the body.
  void DropFiles(const std::vector<std::string>& paths);
  void Button1Click();     // help page
  void Button3Click();     // settings window
  void Button11Click();    // register window
  void Button5Click();     // generation
  void NewDocumentClick(); // "新建": a cleared form for the next document

  // The form's fields by name (UTF-8), as the draft keeps them, and back.
  FormFields CurrentFields() const;
  void ApplyFields(const FormFields& fields);
  // Writes the form to the data folder's draft now, when it changed.
  void SaveDraft();
  // After a completed run: the status line, the recent list, the draft of
  // the document just made and the next serial number.
  void DocumentMade(const GenerationResult& result);
  void ButtonPdfClick();   // generation into a PDF file
  void PreviewButtonClick();  // "隐藏预览" / "显示预览"

  // Controls, named as the window names them. The panel lies in a scroll
  // box that scrolls only on a screen too small for the whole window.
  QScrollArea* ScrollBox1;
  QFrame* Panel1;
  // "文种格式": the kind of document. The fields a kind does not use are
  // greyed and keep their text; the fields only one kind uses appear with
  // it, in its group.
  QComboBox* kindBox;
  QGroupBox* orderGroup;  // 命令: 令号, 令/命令, 签发人职务, 签发人姓名
  QLineEdit *orderNumberEdit, *signerTitleEdit, *signerNameEdit;
  QComboBox* orderWordBox;
  QGroupBox* minutesGroup;  // 纪要: 会议名称, 出席, 请假, 列席
  QLineEdit *meetingNameEdit, *presentEdit, *onLeaveEdit, *attendingEdit;
  QComboBox *ComboBox13, *ComboBox14, *ComboBox15;
  QLineEdit* copyNumberEdit;  // 份号
  QComboBox* ComboBox1;
  QPushButton* Button6;
  QLineEdit *Edit1, *Edit4;
  QComboBox *ComboBox10, *ComboBox11, *ComboBox12;
  QLineEdit* Edit7;
  QLineEdit* Edit11;
  QPushButton* Button7;
  QLineEdit* Edit9;
  QPushButton* Button2;
  QPlainTextEdit* fj;
  QPushButton* Button9;
  QLineEdit* Edit5;
  QTextEdit* Memo2;
  QLineEdit* Edit15;
  QPushButton* Button8;
  QPushButton* ButtonDraft;      // 导入公文…
  QPushButton* ButtonUndoDraft;  // 撤销导入: enabled after a draft filled the form
  QPushButton *Button1, *Button3, *Button5;
  QPushButton* ButtonCheck;  // "版式检查…": the layout-check window
  QPushButton* Button11;  // 发文登记
  QPushButton* newDocumentButton;  // 新建
  // The status line under the form: where the last document went.
  QLabel* statusLabel;
  QPushButton* openFolderButton;  // 打开所在文件夹
  QPushButton* recentButton;      // 最近生成, its menu the documents made last
  QMenu* recentMenu;
  QPushButton* ButtonPdf;  // "导出PDF…"
  // The page preview and its switch; null without the live preview.
  PreviewPane* Preview = nullptr;
  QPushButton* ButtonPreview = nullptr;
  // Never shown; they hold values.
  QLineEdit* Edit12;
  QGroupBox* GroupBox10;  // "打印份数"
  QLineEdit* Edit10;
  QCheckBox* CheckBox1;
  QPlainTextEdit* fj2;
  // "签发人": the signers of a document to a higher authority, typed or
  // picked, separated by "、".
  QGroupBox* GroupBox11;
  QComboBox* qfbox;
  QPushButton* Button10;
  // "联合发文机关": the authorities issuing with the profile's, one a line.
  QPlainTextEdit* jointAuthoritiesEdit;
  // "加盖印章": the profile's seal on the signature (and the joint
  // authorities' on theirs).
  QCheckBox* sealBox;
  // "签名章…": an order's signer's signature seal picture.
  QPushButton* signatureSealButton;
  QTextEdit* RichEdit1;
  QPlainTextEdit* Memo1;
  QPushButton* Button4;

  EditActions* Actions() const { return editActions_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildLayout();
  void FitToScreen();
  void BuildActionBar();
  void WatchFieldsForPreview();
  void ShowPreview(bool shown);
  void SetTabOrder();
  void StartUp();
  void ShowProfileValues(bool barcode, bool layout2012);
  void ApplyDateDefaults(const QDate& date);
  void ChooseRecipients(QLineEdit* field, bool mainRecipients);
  void RunListEditor(QDialog& editor, QComboBox* box, const std::string& path);
  void BuildStatusLine();
  void WatchEdits();
  void FormEdited();
  void RestoreDraft();
  void ShowRecentDocuments(const std::vector<std::string>& paths);
  // "已生成：PATH", and the barcode put into the colophon when there is one.
  void ShowWritten(const std::string& written, const std::string& barcodeNumber);
  void ProposeNextSerialNumber();
  // Before a run with seals: the joint authorities' seal pictures that no
  // profile holds, each asked for once in a file dialog. False when the
  // user cancels one.
  bool PickJointSeals();
  void SignatureSealClick();
  // The form's fields by their names in the draft.
  std::vector<std::pair<const char*, QLineEdit*>> FieldLineEdits() const;
  std::vector<std::pair<const char*, QComboBox*>> FieldBoxes() const;
  // Greys the fields the chosen kind does not use and shows its own group.
  void ApplyKind();
  gen::Kind ChosenKind() const;

  Session& session_;
  TForm2Actions actions_;
  DateSource today_;
  std::string dataFolder_;
  EditActions* editActions_ = nullptr;
  bool centred_ = false;
  // The signers as they stood before the box put a picked item in their place.
  QString signersBeforePick_;
  // The draft is written a moment after the last keystroke, and on closing.
  QTimer* draftTimer_ = nullptr;
  bool draftChanged_ = false;
  // The form as it stood after the last document was made or the form was
  // cleared: "新建" asks only when the form differs from it.
  FormFields baseline_;
  std::string lastWritten_;
  // The form as it stood before a draft filled it, for one undo.
  std::optional<FormFields> beforeDraft_;
  // The window's parts that hold a field some kinds leave unused, by the
  // field's name in a request file.
  std::vector<std::pair<QWidget*, const char*>> kindFields_;
  // Seal pictures picked for joint authorities without a profile of their
  // own (by name, code page 936), and an order's signature seal.
  std::map<std::string, std::string> pickedJointSeals_;
  std::string signatureSeal_;
};

// Replaces the items of an editable box with the lines of a pick-list
// file, keeping the text typed in it. Fails with "Cannot open file "%s". %s".
void LoadBoxFromPickList(QComboBox* box, const std::string& path);
