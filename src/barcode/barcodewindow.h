#pragma once
// Unit2d: the barcode window TForm2d "确认公文二维条码信息". The generation
// shows it modally when the barcode switch is on; the user corrects the
// particulars that the PDF417 symbol will carry, may preview the symbol in
// the word processor, and confirms with "下一步 >>" or goes back with
// "<< 上一步".
#include <QDialog>
#include <QString>
#include <string>

#include <functional>
#include <optional>

#include "barcode/barcoderecord.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TPDF417BarcodeControl;
struct Session;

class TForm2d : public QDialog {
  Q_OBJECT
 public:
  // The twelve texts of the generation's prefill go into their fields; the
  // barcode maker is the active profile's `zzdw`, or the printing
  // authority when that is empty. The settings file is the session's, and
  // the preview is opened with its opener.
  TForm2d(const Session& session, QWidget* owner, const BarcodePrefill& prefill);
  ~TForm2d() override;

  // The particulars as the controls hold them now (code page 936; the
  // memos' line breaks as CR LF).
  BarcodeRecord Record() const;

  // The window's answer: true only when "下一步 >>" confirmed the record and
  // the symbol picture is on the clipboard; false before and after "<< 上一步".
  bool Confirmed() const { return confirmed_; }

  // One handler per button.
  void BitBtn1Click();  // "查看(Word)" / "查看(WPS)": the preview
  void BitBtn2Click();  // "<< 上一步"
  void BitBtn3Click();  // "下一步 >>"

  // The colour of a control that a check marks.
  static QColor MarkColour();

  QFrame* Panel1;
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QFrame* Bevel1;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
  QPlainTextEdit *Memo1, *Memo2;
  QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
  QPushButton *BitBtn1, *BitBtn2, *BitBtn3;
  TPDF417BarcodeControl* PDF417BarcodeControl1;

 protected:
  // A question with "是" and "否" ("否" the default); true for "是".
  virtual bool AskToGoOn(const QString& text);
  // A plain message box captioned with the application title, one OK
  // button (the checks' messages).
  virtual void ShowMessage(const QString& text);
  // The general error report: the error's text with a stop icon.
  virtual void ReportError(const QString& text);
  // Opens the preview document; `wps` when the button reads "查看(WPS)".
  virtual void OpenPreview(const BarcodeRecord& record, bool wps);
  // Minimises the program so the word processor is in front.
  virtual void MinimiseProgram();

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void Fill(const BarcodePrefill& prefill);
  // Restores the markable controls' colour, runs the checks and marks the
  // first failure; true when every check passed.
  bool Check();
  // Characters outside GBK not already accepted before the window opened:
  // the warning, answered "是" to go on or "否" to go back to the first
  // such field; true to go on.
  bool GoOnDespiteCharacters();
  void SetMarked(QWidget* control, bool marked);
  // Encodes the payload in the drawing control and puts its print bitmap
  // on the clipboard.
  void BuildSymbol();
  // Runs a button's work; an error goes to the error report and the window
  // stays open.
  void Guarded(void (TForm2d::*work)());
  void Preview();
  void Confirm();

  const Session& session_;
  // The barcode number that the generation proposed.
  std::string proposedNumber_;
  // The prefill's texts when the clerk already went on despite their
  // characters outside GBK (BarcodePrefill::outsideGbkAccepted).
  std::optional<BarcodeRecord> acceptedCharacters_;
  bool confirmed_ = false;
};

// Whether a typed character may go into the barcode number (Edit1):
// backspace, "-", digits and ASCII letters.
bool IsBarcodeNumberCharacter(QChar c);

// The barcode window shown modally, owned by `owner`. Returns the record it
// confirmed, as its fields held it with the number issued, which the symbol
// picture on the clipboard carries (`tmbh` and `zzdw` are then stored);
// nothing when it was not confirmed.
std::optional<BarcodeRecord> ShowBarcodeWindow(const Session& session, QWidget* owner, const BarcodePrefill& prefill);

// Runs `confirm` with `mainWindow` fully transparent, so that only the
// barcode window is seen, and makes it opaque again however `confirm` ends.
std::optional<BarcodeRecord> WhileTransparent(QWidget* mainWindow,
                                              const std::function<std::optional<BarcodeRecord>()>& confirm);

// The barcode hand-off of a generation run on the desktop: the barcode
// window shown while the main window is transparent.
std::optional<BarcodeRecord> ConfirmBarcodeInWindow(const Session& session, QWidget* mainWindow,
                                                    const BarcodePrefill& prefill);
