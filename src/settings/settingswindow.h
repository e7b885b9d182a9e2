#pragma once
// The settings window "系统设置" (module Unit10): the issuing-authority
// profiles, their layout values and the four standard fonts.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "session/session.h"
#include "settings/fonts.h"
#include "settings/profileform.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QSpinBox;

// The boxes and dialogs that the settings window shows. The window asks
// through this interface so that another implementation can answer them
// (tests); the default shows the real Qt dialogs.
class SettingsDialogs {
 public:
  virtual ~SettingsDialogs() = default;
  // The notice of missing fonts: warning icon, the answers 安装字体… /
  // 查看说明 / 使用替代字体 (the default, also Escape), and the box
  // "不再提示", whose state it puts into `dontAskAgain`.
  enum class MissingFontsAnswer { InstallFont, ShowHelp, UseStandIns };
  virtual MissingFontsAnswer AskAboutMissingFonts(QWidget* parent, const QString& caption, const QString& text,
                                                  bool& dontAskAgain);
  // Opens one of the program's help pages ("/help/installfonts.html") as
  // 帮助文档 does.
  virtual void OpenHelpPage(const QString& path);
  // The font file dialog; an empty text when cancelled.
  virtual QString AskFontFile(QWidget* parent, const QString& filter);
  // A plain message box without icon, captioned with the application title.
  virtual void Inform(QWidget* parent, const QString& text);
  // A refusal of the user's input: warning icon, application title.
  virtual void Refuse(QWidget* parent, const QString& text);
  // The general error report: stop icon, application title.
  virtual void ReportError(QWidget* parent, const QString& text);
  // The delete confirmation: warning icon, Yes and No. True for Yes.
  virtual bool ConfirmDelete(QWidget* parent, const QString& caption, const QString& text);
  // The seal picture's file dialog (PNG or SVG); an empty text when
  // cancelled.
  virtual QString AskSealFile(QWidget* parent);
  // The input box; nothing when cancelled.
  virtual std::optional<QString> AskText(QWidget* parent, const QString& caption, const QString& prompt,
                                         const QString& text);
};

class TForm10 : public QDialog {
  Q_OBJECT

 public:
  // The window works on `session`'s settings file and, on "确定", sets its
  // template folder; the standard font names it discovers, loads and
  // chooses are the session's. `dialogs` answers the window's boxes; null
  // takes the default dialogs.
  explicit TForm10(Session& session, QWidget* parent = nullptr, SettingsDialogs* dialogs = nullptr);
  ~TForm10() override;

  // The dialogs that windows created without their own use (null: the real
  // Qt dialogs). For tests of windows that open this one.
  static void SetDefaultDialogs(SettingsDialogs* dialogs);

  // What "登记库…" opens (the register's server settings, which live above
  // this window's layer); the button is disabled until it is given.
  void SetRegisterSettingsOpener(std::function<void()> open);

  // Controls, named as the window names them.
  QFrame* Panel1;
  QLabel* Label4;
  QComboBox* ComboBox8;
  QToolButton* SpeedButton1;
  QLabel* Label1;
  QLineEdit* Edit1;
  QGroupBox* GroupBox1;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox3;
  QLineEdit* Edit4;
  QLineEdit* Edit2;
  QLineEdit* Edit5;
  QComboBox* ComboBox9;
  QGroupBox* GroupBox7;
  QComboBox* ComboBox4;
  QComboBox* ComboBox5;
  QComboBox* ComboBox6;
  QComboBox* ComboBox7;
  QGroupBox* GroupBox8;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox4;   // "分隔线加五角星" (the party committees' separator)
  QCheckBox* CheckBox5;   // "红头纸套印" (paper with the red head printed)
  QLabel* SealPreview;        // the profile's seal, small
  QPushButton* ButtonSeal;    // "印章…": picks the seal picture, copies it into seals/
  QSpinBox* SealDiameter;     // its diameter, 30 to 60 mm
  QComboBox* ComboBox10;  // "版式": the page layout
  QLabel* LayoutNote;     // which layout, and what the template layout differs in
  QPushButton* ButtonRegister;  // "登记库…": the register's server
  QFrame* Bevel1;
  QPushButton* Button9;
  QPushButton* Button7;
  QPushButton* Button6;
  QPushButton* Button2;
  // Hidden fields.
  QGroupBox* GroupBox2;  // " 标题字体 "
  QComboBox* ComboBox2;
  QLineEdit* Edit6;
  QGroupBox* GroupBox3;  // " 正文字体 "
  QComboBox* ComboBox3;
  QLineEdit* Edit7;
  QGroupBox* GroupBox4;  // " 页边距设置(单位:毫米) "
  QLineEdit* Edit8;
  QLineEdit* Edit9;
  QLineEdit* Edit10;
  QLineEdit* Edit11;
  QGroupBox* GroupBox5;  // " 生成格式 "
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QGroupBox* GroupBox6;  // " 发文单位性质 "
  QRadioButton* RadioButton4;
  QRadioButton* RadioButton3;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Event handlers.
  void SpeedButton1Click();
  void ComboBox8Select();
  void Button9Click();
  void Button2Click();
  void Button7Click();
  void Button6Click();
  void StandardFontChosen(QComboBox* box, fonts::Family family);

  void BuildControls();
  void DiscoverFonts();
  void OpenProfiles();
  void FillFontBoxes(const std::vector<std::string>& list);
  bool StandardFontsComplete();
  // The one notice of the missing families, until the user takes the
  // stand-ins or every family has a font of its own.
  void NoticeMissingFonts(std::vector<fonts::Family> missing, fonts::PromptKind kind);
  bool InstallFont();
  void TakeInstalledFont();
  QWidget* PromptOwner();
  void SaveProfile();
  void ButtonSealClick();
  // Shows the seal `seal_` names (or that there is none).
  void ShowSeal();
  std::string seal_;  // the profile's seal, as stored (yz)

  profileform::Fields Collect() const;
  void Show(const profileform::Fields& fields);

  Session& session_;
  SettingsDialogs* dialogs_;
  std::function<void()> openRegisterSettings_;
  bool centred_ = false;
};
