#include "register/registersettingswindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cstdlib>

#include "widgets/errorbox.h"
#include "platform/errors.h"
#include "register/registerlocation.h"
#include "register/registerlogindialog.h"

namespace {

QLineEdit* Field(QWidget* parent, const char* name, const std::string& text) {
  auto* e = new QLineEdit(QString::fromStdString(text), parent);
  e->setObjectName(name);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

reg::ServerSettings FieldSettings(const RegisterSettingsWindow& w) {
  return {w.ServerEdit->text().trimmed().toStdString(), w.PortEdit->text().toStdString(),
          w.DatabaseEdit->text().trimmed().toStdString(), w.UserEdit->text().trimmed().toStdString()};
}

}  // namespace

RegisterSettingsWindow::RegisterSettingsWindow(QWidget* parent, const std::string& settingsPath)
    : QDialog(parent), settingsPath_(settingsPath) {
  setObjectName("RegisterSettingsWindow");
  setWindowTitle(QStringLiteral("登记库"));
  const reg::ServerSettings server = reg::ReadServerSettings(settingsPath_);
  ServerEdit = Field(this, "ServerEdit", server.host);
  ServerEdit->setPlaceholderText(QStringLiteral("空：使用本机的 register.db"));
  PortEdit = Field(this, "PortEdit", server.port);
  PortEdit->setPlaceholderText("5432");
  PortEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), PortEdit));
  DatabaseEdit = Field(this, "DatabaseEdit", server.database);
  UserEdit = Field(this, "UserEdit", server.user);
  TestButton = Button(this, "TestButton", QStringLiteral("测试连接"));
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setWordWrap(true);
  StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long message wraps under the fields; it never widens the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusLabel->setMinimumHeight(StatusLabel->fontMetrics().lineSpacing() * 3);
  OkButton = Button(this, "OkButton", QStringLiteral("确定"));
  OkButton->setDefault(true);
  CancelButton = Button(this, "CancelButton", QStringLiteral("取消"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("服务器："), ServerEdit);
  form->addRow(QStringLiteral("端口："), PortEdit);
  form->addRow(QStringLiteral("数据库："), DatabaseEdit);
  form->addRow(QStringLiteral("用户："), UserEdit);
  auto* note = new QLabel(QStringLiteral("密码不保存在设置文件中：可写入 ~/.pgpass 或环境变量 PGPASSWORD，"
                                         "否则使用登记库时程序会询问密码，只在本次运行中记住。"),
                          this);
  note->setObjectName("NoteLabel");
  note->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(TestButton);
  buttons->addStretch(1);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(StatusLabel);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // The environment's server is the one the program uses, whatever is set here.
  if (const char* env = std::getenv(reg::kRegisterEnvironment); env && *env)
    StatusLabel->setText(QStringLiteral("注意：环境变量 %1 已设置，程序使用其中的登记库，不用这里的设置。")
                             .arg(QString::fromUtf8(reg::kRegisterEnvironment)));
  resize(480, sizeHint().height());

  connect(TestButton, &QPushButton::clicked, this, &RegisterSettingsWindow::TestConnection);
  connect(OkButton, &QPushButton::clicked, this, &RegisterSettingsWindow::OkClicked);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void RegisterSettingsWindow::OkClicked() {
  if (ReportErrors(this, [this] { reg::WriteServerSettings(settingsPath_, FieldSettings(*this)); })) accept();
}

void RegisterSettingsWindow::TestConnection() {
  const reg::ServerSettings server = FieldSettings(*this);
  if (server.Empty()) {
    StatusLabel->setText(QStringLiteral("未填服务器：使用本机的 register.db。"));
    return;
  }
  reg::Location location;
  location.connectionString = reg::ConnectionString(server);
  StatusLabel->setText(QStringLiteral("正在连接……"));
  StatusLabel->setToolTip(QString());
  StatusLabel->repaint();
  try {
    auto documentRegister = OpenRegisterAsking(location, this);
    StatusLabel->setText(QStringLiteral("连接成功：登记库中有 %1 件。").arg(documentRegister->List().size()));
  } catch (const reg::OpenError& error) {
    // One sentence in the program's words; the server's own text on hover.
    StatusLabel->setText(QString::fromStdString(error.sentence));
    if (!error.serverText.empty())
      StatusLabel->setToolTip(QStringLiteral("服务器的原始信息：") + QString::fromStdString(error.serverText));
  } catch (const VmError& error) {
    StatusLabel->setText(QString::fromUtf8(error.what()));
  }
}

bool EditRegisterSettings(QWidget* parent, const std::string& settingsPath) {
  RegisterSettingsWindow window(parent, settingsPath);
  return window.exec() == QDialog::Accepted;
}
