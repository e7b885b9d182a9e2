// The main window with an office server named in the settings: the serial
// number it proposes comes from the server's register, and "发文登记" opens
// the register window over it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "support/widgettesting.h"
#include "app/mainwindow.h"
#include "platform/codepage.h"
#include "support/postgrescluster.h"
#include "register/registerlocation.h"
#include "register/registerwindow.h"

namespace {

class MainWindowWithServer : public TempDataHome {};

TEST_F(MainWindowWithServer, ProposesTheServersNextSerialAndOpensItsRegister) {
  PostgresCluster server;
  ASSERT_EQ(server.Failure(), "");
  server.Sql("postgres", "CREATE ROLE clerk_b LOGIN PASSWORD 'clerk-b-pw'");
  server.Sql("postgres", "CREATE DATABASE office OWNER clerk_b");
  qputenv("PGPASSWORD", "clerk-b-pw");
  qunsetenv("VELLUMARK_REGISTER");
  PutTemplate();
  Put("kvx.ini.jg", cp936::FromUtf8("示政\r\n"));
  Put("kvx.ini", cp936::FromUtf8("[jg]\r\n示政=2\r\n"));
  // The settings window's "登记库" keys: no password among them.
  reg::WriteServerSettings(KvxFile("kvx.ini"), {server.SocketFolder(), std::to_string(PostgresCluster::kPort),
                                                "office", "clerk_b"});
  const reg::Location location = reg::ConfiguredLocation(KvxFile("kvx.ini"));
  ASSERT_TRUE(location.IsServer());
  {
    auto documentRegister = reg::OpenRegister(location);
    reg::Recording recording(*documentRegister);
    reg::Entry e;
    e.profile = "示例市人民政府";
    e.agencyCode = "示政";
    e.year = "2024";
    e.serial = recording.TakeSerial("示政", "2024", "7");
    e.documentNumber = "示政〔2024〕7号";
    e.title = "已登记的通知";
    recording.RecordAndCommit(e);
  }

  TForm2Actions actions = ProgramActions();
  actions.generate = nullptr;
  TForm2 window(session_, actions, [] { return QDate(2024, 3, 5); });
  window.ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(window.Edit4->text(), "8");
  // Another year has its own numbers there.
  window.Edit1->setText("2025");
  window.ComboBox1->setCurrentIndex(-1);
  window.ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(window.Edit4->text(), "1");

  int rows = -1;
  ModalAnswers answers([&](QDialog* dialog) {
    if (auto* registerWindow = qobject_cast<RegisterWindow*>(dialog)) rows = registerWindow->Table->rowCount();
    dialog->reject();
  });
  window.Button11->click();
  EXPECT_EQ(rows, 1);
  EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  qunsetenv("PGPASSWORD");
}

}  // namespace
