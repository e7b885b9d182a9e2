#include "register/registersettingspage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/errorbox.h"
#include "platform/errors.h"
#include "register/registerlocation.h"

namespace {

QLineEdit* Field(QWidget* parent, const char* name, const std::string& text) {
  auto* e = new QLineEdit(QString::fromStdString(text), parent);
  e->setObjectName(name);
  return e;
}

}  // namespace

RegisterSettingsPage::RegisterSettingsPage(const std::string& settingsPath, QWidget* parent)
    : QWidget(parent), settingsPath_(settingsPath) {
  setObjectName("RegisterSettingsPage");
  const reg::ServerSettings server = reg::ReadServerSettings(settingsPath_);
  ServerEdit = Field(this, "ServerEdit", server.host);
  ServerEdit->setPlaceholderText(QStringLiteral("空：使用本机的 register.db"));
  PortEdit = Field(this, "PortEdit", server.port);
  PortEdit->setPlaceholderText("5432");
  PortEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), PortEdit));
  DatabaseEdit = Field(this, "DatabaseEdit", server.database);
  DatabaseEdit->setPlaceholderText("vellumark");
  UserEdit = Field(this, "UserEdit", server.user);
  TestButton = new QPushButton(QStringLiteral("测试连接"), this);
  TestButton->setObjectName("TestButton");
  TestButton->setAutoDefault(false);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setWordWrap(true);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("服务器："), ServerEdit);
  form->addRow(QStringLiteral("端口："), PortEdit);
  form->addRow(QStringLiteral("数据库："), DatabaseEdit);
  form->addRow(QStringLiteral("用户："), UserEdit);
  auto* note = new QLabel(QStringLiteral("密码不保存在设置文件中：请写入 ~/.pgpass 或环境变量 PGPASSWORD，"
                                         "否则首次使用登记库时会询问密码。"),
                          this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(TestButton, 0, Qt::AlignLeft);
  layout->addWidget(StatusLabel);
  layout->addStretch(1);
  connect(TestButton, &QPushButton::clicked, this, &RegisterSettingsPage::TestConnection);
}

void RegisterSettingsPage::Save() {
  reg::WriteServerSettings(settingsPath_, {ServerEdit->text().trimmed().toStdString(), PortEdit->text().toStdString(),
                                           DatabaseEdit->text().trimmed().toStdString(),
                                           UserEdit->text().trimmed().toStdString()});
}

void RegisterSettingsPage::TestConnection() {
  const reg::ServerSettings server{ServerEdit->text().trimmed().toStdString(), PortEdit->text().toStdString(),
                                   DatabaseEdit->text().trimmed().toStdString(),
                                   UserEdit->text().trimmed().toStdString()};
  if (server.Empty()) {
    StatusLabel->setText(QStringLiteral("未填服务器：使用本机的 register.db。"));
    return;
  }
  reg::Location location;
  location.connectionString = reg::ConnectionString(server);
  try {
    auto documentRegister = reg::OpenRegister(location);
    StatusLabel->setText(QStringLiteral("连接成功：登记库中有 %1 件。").arg(documentRegister->List().size()));
  } catch (const VmError& error) {
    StatusLabel->setText(QString::fromUtf8(error.what()));
  }
}

bool EditRegisterSettings(QWidget* parent, const std::string& settingsPath) {
  QDialog dialog(parent);
  dialog.setObjectName("RegisterSettingsWindow");
  dialog.setWindowTitle(QStringLiteral("登记库"));
  auto* tabs = new QTabWidget(&dialog);
  auto* page = new RegisterSettingsPage(settingsPath, tabs);
  tabs->addTab(page, QStringLiteral("登记库"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    try {
      page->Save();
      dialog.accept();
    } catch (const VmError& error) {
      ShowErrorBox(&dialog, QString::fromUtf8(error.what()));
    }
  });
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  dialog.resize(460, 300);
  return dialog.exec() == QDialog::Accepted;
}
