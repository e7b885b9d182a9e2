// The window "登记库" over a real PostgreSQL server: the connection test says
// in Chinese what happened (no server, refused login, newer register), asks
// for a password only when neither ~/.pgpass nor PGPASSWORD gives one, and
// keeps a typed password for this run only, never in the settings file.
#include <gtest/gtest.h>

#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <deque>
#include <optional>

#include "support/widgettesting.h"
#include "app/mainwindow.h"
#include "platform/codepage.h"
#include "support/postgrescluster.h"
#include "register/registerlocation.h"
#include "register/registersettingswindow.h"
#include "register/registerwindow.h"
#include "settings/settingswindow.h"

namespace {

// The environment of libpq's own password sources, emptied for the test:
// no PGPASSWORD, and a password file of the test's choosing.
class PasswordSources {
 public:
  explicit PasswordSources(const QString& passFile) {
    qunsetenv("PGPASSWORD");
    qunsetenv("VELLUMARK_REGISTER");
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
  }
  ~PasswordSources() {
    qunsetenv("PGPASSWORD");
    qunsetenv("PGPASSFILE");
  }
};

// Answers password prompts from a queue (nothing: cancel) and counts them.
struct PasswordAnswers {
  std::deque<std::optional<QString>> passwords;
  QStringList prompts;
  void Answer(QDialog* dialog) {
    auto* input = qobject_cast<QInputDialog*>(dialog);
    if (!input) return dialog->reject();
    prompts << input->labelText();
    std::optional<QString> next;
    if (!passwords.empty()) {
      next = passwords.front();
      passwords.pop_front();
    }
    if (!next) return input->reject();
    input->setTextValue(*next);
    input->accept();
  }
};

class RegisterSettingsTest : public TempDataHome {
 protected:
  void SetUp() override {
    TempDataHome::SetUp();
    ASSERT_EQ(server.Failure(), "");
    server.Sql("postgres", "CREATE ROLE clerk LOGIN PASSWORD 'clerk-pw'");
  }
  // A database the clerk may use as the register.
  std::string ClerkDatabase() {
    const std::string database = server.NewDatabase();
    server.Sql(database, "GRANT ALL ON SCHEMA public TO clerk");
    return database;
  }
  void Fill(RegisterSettingsWindow& w, const std::string& host, const std::string& database, const std::string& user) {
    w.ServerEdit->setText(QString::fromStdString(host));
    w.PortEdit->setText(QString::number(PostgresCluster::kPort));
    w.DatabaseEdit->setText(QString::fromStdString(database));
    w.UserEdit->setText(QString::fromStdString(user));
  }

  PostgresCluster server;
};

TEST_F(RegisterSettingsTest, ConnectionTestSaysWhatHappenedAndAsksOnlyWhenNoPasswordIsAtHand) {
  QTemporaryDir empty;
  const std::string passFile = home_.filePath("pgpass").toStdString();
  PasswordSources sources(QString::fromStdString(passFile));
  const std::string viaPassFile = ClerkDatabase();
  const std::string viaEnvironment = ClerkDatabase();
  {
    QFile file(QString::fromStdString(passFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((server.SocketFolder() + ":5432:" + viaPassFile + ":clerk:clerk-pw\n").c_str());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  const std::string newer = server.NewDatabase();
  {
    reg::Location location;
    location.connectionString = server.ConnectionString(newer);
    reg::OpenRegister(location)->Db().Execute("INSERT INTO register_schema (version, applied_at) VALUES (?1, ?2)",
                                              {"99", "2030-01-01 00:00:00"});
  }

  struct Case {
    const char* name;
    std::string host, database, user;
    std::deque<std::optional<QString>> passwords;  // typed at each prompt; nothing: cancelled
    const char* environmentPassword;
    std::string status;  // a part of what the window says
    int prompts;
  };
  const std::string socket = server.SocketFolder();
  const Case cases[] = {
      {"no server there", empty.path().toStdString(), "x", "clerk", {}, nullptr,
       "无法连接发文登记库服务器 " + empty.path().toStdString() + ":5432：服务器没有响应", 0},
      {"no password: the prompt is cancelled", socket, ClerkDatabase(), "clerk", {std::nullopt}, nullptr,
       "发文登记库服务器 " + socket + ":5432 拒绝了用户 clerk 的登录", 1},
      {"a wrong password asks again", socket, ClerkDatabase(), "clerk", {QString("wrong"), std::nullopt}, nullptr,
       "拒绝了用户 clerk 的登录", 2},
      {"an unknown database is a refused login", socket, "no_such_database", "postgres", {}, nullptr,
       "拒绝了用户 postgres 的登录", 0},
      {"a register of a newer program", socket, newer, "postgres", {}, nullptr,
       "的版本为 99，由较新的 Vellumark 建立", 0},
      {"the typed password lets the clerk in", socket, ClerkDatabase(), "clerk", {QString("wrong"), QString("clerk-pw")},
       nullptr, "连接成功：登记库中有 0 件。", 2},
      {"the password file answers", socket, viaPassFile, "clerk", {}, nullptr, "连接成功", 0},
      {"PGPASSWORD answers", socket, viaEnvironment, "clerk", {}, "clerk-pw", "连接成功", 0},
      {"no server named: the local file", "", "", "", {}, nullptr, "未填服务器：使用本机的 register.db。", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.environmentPassword) qputenv("PGPASSWORD", c.environmentPassword);
    else qunsetenv("PGPASSWORD");
    RegisterSettingsWindow window(nullptr, KvxFile("kvx.ini"));
    Fill(window, c.host, c.database, c.user);
    window.show();
    QApplication::processEvents();
    const int fieldWidth = window.ServerEdit->width();
    PasswordAnswers answers{c.passwords, {}};
    ModalAnswers modal([&](QDialog* d) { answers.Answer(d); });
    window.TestButton->click();
    QApplication::processEvents();
    const QString status = window.StatusLabel->text();
    EXPECT_NE(status.toStdString().find(c.status), std::string::npos) << status.toStdString();
    // One sentence in the program's words; the server's own text only in
    // the tooltip; the fields keep their width.
    if (status.contains(QStringLiteral("无法连接")) || status.contains(QStringLiteral("拒绝了用户")))
      EXPECT_FALSE(window.StatusLabel->toolTip().isEmpty()) << "the server's text is at hand";
    if (!window.StatusLabel->toolTip().isEmpty()) {
      EXPECT_EQ(status.count(QStringLiteral("。")), 1) << status.toStdString();
      const QString serverText = window.StatusLabel->toolTip().section(QStringLiteral("："), 1);
      EXPECT_FALSE(serverText.isEmpty());
      EXPECT_FALSE(status.contains(serverText.left(20))) << status.toStdString();
    }
    EXPECT_EQ(window.ServerEdit->width(), fieldWidth);
    EXPECT_EQ(answers.prompts.size(), c.prompts) << answers.prompts.join("|").toStdString();
    if (c.prompts > 0)
      EXPECT_EQ(answers.prompts.front().toStdString(),
                "发文登记库服务器 " + socket + ":5432 的用户 " + c.user + " 的密码：");
    EXPECT_TRUE(modal.boxes.empty()) << modal.Texts().join("|").toStdString();
  }
}

// Through the program: 系统设置, then "登记库…", the server typed and tested
// with a typed password, 确定. The settings file names the server and holds
// no password; the register window opens on the server without asking again.
TEST_F(RegisterSettingsTest, SettingsWindowOpensItAndTheTypedPasswordServesTheRunOnly) {
  PasswordSources sources(home_.filePath("no-pgpass"));
  const std::string database = ClerkDatabase();
  PutTemplate();
  Put("kvx.ini", "");
  TForm2Actions actions = ProgramActions();
  actions.generate = nullptr;
  TForm2 window(session_, actions, [] { return QDate(2026, 3, 5); });

  // The settings window looks for fonts first; its prompts are declined.
  struct Quiet : SettingsDialogs {
    MissingFontsAnswer AskAboutMissingFonts(QWidget*, const QString&, const QString&, bool&) override {
      return MissingFontsAnswer::UseStandIns;
    }
    void OpenHelpPage(const QString&) override {}
  } quiet;
  TForm10::SetDefaultDialogs(&quiet);
  enum class Step { OpenRegisterSettings, Tested, Done } step = Step::OpenRegisterSettings;
  QString status;
  int registerWindows = 0;
  bool settingsButtonEnabled = false;
  PasswordAnswers passwords{{QString("clerk-pw")}, {}};
  ModalAnswers modal([&](QDialog* dialog) {
    if (auto* settings = qobject_cast<TForm10*>(dialog)) {
      settingsButtonEnabled = settings->ButtonRegister->isEnabled();
      // A click that opens a window of its own runs outside this answer.
      if (step == Step::OpenRegisterSettings && settingsButtonEnabled)
        QTimer::singleShot(0, settings->ButtonRegister, &QPushButton::click);
      else dialog->reject();
    } else if (auto* registerSettings = qobject_cast<RegisterSettingsWindow*>(dialog)) {
      if (step == Step::OpenRegisterSettings) {
        step = Step::Tested;
        Fill(*registerSettings, server.SocketFolder(), database, "clerk");
        QTimer::singleShot(0, registerSettings->TestButton, &QPushButton::click);
      } else {
        step = Step::Done;
        status = registerSettings->StatusLabel->text();
        registerSettings->OkButton->click();
      }
    } else if (qobject_cast<RegisterWindow*>(dialog)) {
      ++registerWindows;
      dialog->reject();
    } else {
      passwords.Answer(dialog);
    }
  });
  window.Button3->click();
  TForm10::SetDefaultDialogs(nullptr);
  EXPECT_TRUE(settingsButtonEnabled);
  EXPECT_TRUE(step == Step::Done);
  EXPECT_EQ(status.toStdString(), "连接成功：登记库中有 0 件。");
  EXPECT_EQ(passwords.prompts.size(), 1);

  QFile settingsFile(QString::fromStdString(KvxFile("kvx.ini")));
  ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
  const std::string settings = settingsFile.readAll().toStdString();
  EXPECT_NE(settings.find("djkhost=" + server.SocketFolder()), std::string::npos) << settings;
  EXPECT_NE(settings.find("djkdb=" + database), std::string::npos) << settings;
  EXPECT_NE(settings.find("djkuser=clerk"), std::string::npos) << settings;
  EXPECT_NE(settings.find("djkport=5432"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("clerk-pw"), std::string::npos) << settings;

  // The register window opens on the server with the password typed above.
  window.Button11->click();
  EXPECT_EQ(registerWindows, 1);
  EXPECT_EQ(passwords.prompts.size(), 1);
  EXPECT_TRUE(modal.boxes.empty()) << modal.Texts().join("|").toStdString();
}

}  // namespace
