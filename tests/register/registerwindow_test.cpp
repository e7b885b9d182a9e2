// The window "发文登记" over a register that real runs filled: the table,
// search, agency code, date range, sorting, CSV of what is shown, and
// "重新生成" making the chosen document again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "support/generationtesthost.h"
#include "app/windowhost.h"
#include "register/registerlocation.h"
#include "register/registerwindow.h"
#include "support/showndocuments.h"
#include "support/widgettesting.h"
#include "wordprocessor/desktop.h"

namespace {

class RegisterWindowTest : public ::testing::Test, public GenerationFixture {
 protected:
  void SetUp() override {
    CaptureShownDocuments(session, Path("shown"), &opened);
  }
  void TearDown() override {
    ReleaseShownDocuments();
  }
  void Generate(const std::string& json) {
    GenerationWindows windows;
    windows.mainWindow = &mainWindow;
    ASSERT_TRUE(RunGenerationFromWindow(session, WindowRequest(json), windows));
  }
  std::vector<std::string> Column(const RegisterWindow& w, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < w.Table->rowCount(); ++row) texts.push_back(w.Table->item(row, column)->text().toStdString());
    return texts;
  }

  std::vector<std::string> opened;
  QWidget mainWindow;
};

TEST_F(RegisterWindowTest, TableSearchSortExportAndRemake) {
  Generate(R"({"title": "关于春季防火的通知", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "auto",
      "body": "请做好防火工作。"})");
  Generate(R"({"title": "会议纪要", "agencyCode": "示政办", "numberYear": "2026", "serialNumber": "5"})");
  for (int i = 0; i < 9; ++i)
    Generate(R"({"title": "第)" + std::to_string(i) + R"(号简报", "agencyCode": "示政", "serialNumber": "auto"})");
  ASSERT_EQ(opened.size(), 11u);
  // The register records where each shown document was written.
  auto documentRegister = reg::OpenRegister(reg::ConfiguredLocation(session.settingsPath));
  EXPECT_EQ(documentRegister->List()[0].outputPath, opened[0]);

  std::vector<reg::Entry> remade;
  RegisterWindow w(nullptr, std::move(documentRegister), [&](const reg::Entry& e) {
    remade.push_back(e);
    return std::optional<std::string>();
  });
  EXPECT_EQ(w.Table->rowCount(), 11);
  EXPECT_EQ(w.CountLabel->text(), "共 11 件");
  // Titled as the button that opens it; where the register lives is in the
  // status line.
  EXPECT_EQ(w.windowTitle(), "发文登记");
  EXPECT_EQ(w.StatusLine->text().toStdString(), "登记库：" + Path("register.db"));
  EXPECT_EQ(Column(w, 2)[0], "示政〔2026〕1号");

  struct Filtering {
    const char* search;
    const char* code;  // nullptr: all
    int fromDays;      // days from today the range starts; 99: no start
    std::vector<std::string> numbers;
  };
  const Filtering filterings[] = {
      {"防火", nullptr, 99, {"示政〔2026〕1号"}},
      {"示政办", nullptr, 99, {"示政办〔2026〕5号"}},
      {"", "示政办", 99, {"示政办〔2026〕5号"}},
      {"纪要", "示政", 99, {}},
      {"防火", nullptr, 0, {"示政〔2026〕1号"}},
      {"防火", nullptr, 1, {}},
  };
  for (const Filtering& f : filterings) {
    SCOPED_TRACE(std::string(f.search) + "|" + (f.code ? f.code : "") + "|" + std::to_string(f.fromDays));
    w.SearchEdit->setText(QString::fromUtf8(f.search));
    w.CodeBox->setCurrentIndex(f.code ? w.CodeBox->findText(QString::fromUtf8(f.code)) : 0);
    w.FromCheck->setChecked(f.fromDays != 99);
    w.FromDate->setDate(QDate::currentDate().addDays(f.fromDays == 99 ? 0 : f.fromDays));
    EXPECT_EQ(Column(w, 2), f.numbers);
  }
  w.SearchEdit->clear();
  w.CodeBox->setCurrentIndex(0);
  w.FromCheck->setChecked(false);
  EXPECT_EQ(w.CodeBox->count(), 3);

  // Sorting by 登记号 counts: 11 comes before 9 going down.
  w.Table->sortItems(0, Qt::DescendingOrder);
  EXPECT_EQ(Column(w, 0)[0], "11");
  EXPECT_EQ(Column(w, 0)[2], "9");
  // The CSV holds the rows as shown; "导出CSV…" says how many went where.
  {
    ModalAnswers save([&](QDialog* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->nameFilters(), QStringList({"CSV 文件 (*.csv)", "所有文件 (*)"}));
      dialog->selectFile(QString::fromStdString(Path("shown.csv")));
      static_cast<QDialog*>(dialog)->accept();
    });
    w.ExportButton->click();
  }
  EXPECT_EQ(w.StatusLine->text().toStdString(), "已导出 11 件到 " + Path("shown.csv"));
  QFile csv(QString::fromStdString(Path("shown.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBF登记号,"));
  EXPECT_TRUE(lines[1].startsWith("11,"));
  EXPECT_TRUE(lines[2].startsWith("10,"));

  // "重新生成" on the first document.
  w.Table->sortItems(0, Qt::AscendingOrder);
  w.Table->selectRow(0);
  w.RemakeButton->click();
  ASSERT_EQ(remade.size(), 1u);
  EXPECT_EQ(remade[0].documentNumber, "示政〔2026〕1号");
  Ini().WriteString("jg", G("示政"), "40");
  const size_t shownBefore = opened.size();
  ASSERT_TRUE(RemakeDocumentFromWindow(session, remade[0].requestJson, "登记号 1", &mainWindow));
  ASSERT_EQ(opened.size(), shownBefore + 1);
  // The same document again; the register and the last serial number stay.
  Docx again(opened.back());
  EXPECT_NE(again.Find("示政〔2026〕1号"), 0);
  EXPECT_NE(again.Find("请做好防火工作。"), 0);
  EXPECT_EQ(Ini().ReadString("jg", G("示政"), ""), "40");
  w.Refresh();
  EXPECT_EQ(w.Table->rowCount(), 11);
}

TEST_F(RegisterWindowTest, TheWindowAsksBeforeMakingARevisionAndTheTableCountsThem) {
  Generate(R"({"title": "关于春季防火的通知", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "3"})");
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  const std::string again =
      R"({"title": "关于春季防火的通知", "agencyCode": "示政", "numberYear": "2026", "serialNumber": "3",
          "body": "改过的正文。"})";
  auto documentRegister = reg::OpenRegister(reg::ConfiguredLocation(session.settingsPath));
  const std::string registeredAt = documentRegister->List()[0].createdAt;

  // 取消: nothing is made or recorded.
  QString question;
  PressInNextMessageBox("取消", &question);
  EXPECT_FALSE(RunGenerationFromWindow(session, WindowRequest(again), windows));
  EXPECT_EQ(question, QString::fromStdString("序号 3 已用于《关于春季防火的通知》（登记于 " + registeredAt +
                                             "）。作为该文的修改稿重新生成吗？"));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(documentRegister->List()[0].revisions, 0);

  // 重新生成: the revision is shown beside the first document, never over it.
  question.clear();
  PressInNextMessageBox("重新生成", &question);
  const GenerationResult made = RunGenerationFromWindow(session, WindowRequest(again), windows);
  EXPECT_TRUE(made.completed);
  EXPECT_FALSE(question.isEmpty());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(made.written, opened[1]);
  EXPECT_EQ(made.serialNumber, "3");
  EXPECT_EQ(QFileInfo(QString::fromStdString(opened[0])).fileName(), "示政〔2026〕3号 关于春季防火的通知.dotx");
  EXPECT_EQ(QFileInfo(QString::fromStdString(opened[1])).fileName(), "示政〔2026〕3号 关于春季防火的通知 (2).dotx");
  EXPECT_GT(Docx(opened[1]).Find("改过的正文。"), 0);

  // Another title under the number is refused before any question.
  try {
    RunGenerationFromWindow(session, WindowRequest(R"({"title": "另一件", "agencyCode": "示政", "serialNumber": "3"})"),
                            windows);
    ADD_FAILURE() << "a number another document holds was taken";
  } catch (const VmError& error) {
    EXPECT_NE(std::string(error.what()).find("下一个可用的序号是 4"), std::string::npos) << error.what();
  }

  RegisterWindow w(nullptr, std::move(documentRegister), nullptr);
  ASSERT_EQ(w.Table->rowCount(), 1);
  int revisionColumn = -1;
  for (int c = 0; c < w.Table->columnCount(); ++c)
    if (w.Table->horizontalHeaderItem(c)->text() == "修改") revisionColumn = c;
  ASSERT_GE(revisionColumn, 0);
  EXPECT_TRUE(w.Table->item(0, revisionColumn)->text().startsWith("修改 1 次（最近 20"))
      << w.Table->item(0, revisionColumn)->text().toStdString();
}

// A row left unfinished by a killed run: 重新生成 makes its document and
// issues the row with where it was written; cancelled, the row stays as it
// was, and an issued row made again is left as it stands.
TEST_F(RegisterWindowTest, RemakingAnUnfinishedRowIssuesIt) {
  for (const char* title : {"关于春季防火的通知", "关于夏季防汛的通知"})
    Generate(std::string(R"({"title": ")") + title + R"(", "agencyCode": "示政", "serialNumber": "auto"})");
  auto documentRegister = reg::OpenRegister(reg::ConfiguredLocation(session.settingsPath));
  const std::vector<reg::Entry> rows = documentRegister->List();
  ASSERT_EQ(rows.size(), 2u);
  const reg::Entry& issued = rows[0].serial == "1" ? rows[0] : rows[1];
  const reg::Entry& killed = rows[0].serial == "2" ? rows[0] : rows[1];
  // The second run's process is taken for gone while its row was pending.
  documentRegister->Db().Execute("UPDATE documents SET status = ?1, owner_started = 'another start' WHERE id = ?2",
                                 {reg::kStatusPending, std::to_string(killed.id)});
  std::optional<std::string> made;
  RegisterWindow w(nullptr, std::move(documentRegister), [&](const reg::Entry&) { return made; });
  int statusColumn = -1;
  for (int c = 0; c < w.Table->columnCount(); ++c)
    if (w.Table->horizontalHeaderItem(c)->text() == "状态") statusColumn = c;
  ASSERT_GE(statusColumn, 0);
  auto statusOf = [&](const std::string& number) {
    for (int r = 0; r < w.Table->rowCount(); ++r)
      if (w.Table->item(r, 2)->text().toStdString() == number) return w.Table->item(r, statusColumn)->text().toStdString();
    return std::string("?");
  };
  auto remake = [&](const std::string& number) {
    for (int r = 0; r < w.Table->rowCount(); ++r)
      if (w.Table->item(r, 2)->text().toStdString() == number) w.Table->selectRow(r);
    w.RemakeButton->click();
  };
  ASSERT_EQ(statusOf("示政〔2026〕2号"), "未完成");
  remake("示政〔2026〕2号");  // not made
  EXPECT_EQ(statusOf("示政〔2026〕2号"), "未完成");
  made = Path("again.docx");
  remake("示政〔2026〕2号");
  EXPECT_EQ(statusOf("示政〔2026〕2号"), "已生成");
  remake("示政〔2026〕1号");
  auto check = reg::OpenRegister(reg::ConfiguredLocation(session.settingsPath));
  EXPECT_EQ(check->Find(killed.id)->outputPath, Path("again.docx"));
  EXPECT_EQ(check->Find(issued.id)->outputPath, issued.outputPath);
  EXPECT_EQ(check->Find(issued.id)->statusAt, issued.statusAt);
}

// A number issued by mistake is voided with its reason: the row stays,
// greyed, hidden on request; automatic numbering never gives the number
// again, and neither a revision nor 重新生成 makes it again.
TEST_F(RegisterWindowTest, AVoidedNumberStaysGreyedAndIsNeverGivenAgain) {
  for (const char* title : {"关于春季防火的通知", "关于夏季防汛的通知", "误发的通知"})
    Generate(std::string(R"({"title": ")") + title + R"(", "agencyCode": "示政", "serialNumber": "auto"})");
  RegisterWindow w(nullptr, reg::OpenRegister(reg::ConfiguredLocation(session.settingsPath)), nullptr);
  ASSERT_EQ(w.Table->rowCount(), 3);
  int statusColumn = -1;
  for (int c = 0; c < w.Table->columnCount(); ++c)
    if (w.Table->horizontalHeaderItem(c)->text() == "状态") statusColumn = c;
  ASSERT_GE(statusColumn, 0);
  w.Table->setCurrentCell(2, 0);
  ASSERT_EQ(w.ChosenEntry()->title, "误发的通知");

  // An empty reason is refused and asked again; 取消 then leaves the row.
  {
    int asked = 0;
    ModalAnswers answers([&](QDialog* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      ASSERT_NE(input, nullptr);
      if (++asked == 1) {
        input->setTextValue("  ");
        input->accept();
      } else {
        input->reject();
      }
    });
    w.VoidButton->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(answers.Texts(), QStringList{"请写明作废原因。"});
  }
  EXPECT_EQ(w.Table->item(2, statusColumn)->text(), "已生成");

  {
    ModalAnswers answers([&](QDialog* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      ASSERT_NE(input, nullptr);
      EXPECT_TRUE(input->labelText().startsWith("示政〔2026〕3号《误发的通知》将标为作废")) << input->labelText().toStdString();
      input->setTextValue("机关代字选错");
      input->accept();
    });
    w.VoidButton->click();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join("|").toStdString();
  }
  ASSERT_EQ(w.Table->rowCount(), 3);
  EXPECT_EQ(w.Table->item(2, statusColumn)->text(), "作废");
  EXPECT_NE(w.Table->item(2, 0)->foreground(), w.Table->item(1, 0)->foreground());
  EXPECT_TRUE(w.Table->item(2, 0)->toolTip().contains("作废：机关代字选错")) << w.Table->item(2, 0)->toolTip().toStdString();
  w.HideVoidedCheck->setChecked(true);
  EXPECT_EQ(w.Table->rowCount(), 2);
  w.HideVoidedCheck->setChecked(false);
  EXPECT_EQ(w.Table->rowCount(), 3);

  // 重新生成 on the voided row says why not.
  w.Table->setCurrentCell(2, 0);
  {
    ModalAnswers answers;
    w.RemakeButton->click();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.boxes[0].text.contains("不能重新生成")) << answers.boxes[0].text.toStdString();
  }
  // Its title under its number is no revision, and "auto" goes on after it.
  GenerationWindows windows;
  windows.mainWindow = &mainWindow;
  try {
    RunGenerationFromWindow(session, WindowRequest(R"({"title": "误发的通知", "agencyCode": "示政", "serialNumber": "3"})"),
                            windows);
    ADD_FAILURE() << "a voided number was made again";
  } catch (const VmError& error) {
    EXPECT_NE(std::string(error.what()).find("已作废"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("下一个可用的序号是 4"), std::string::npos) << error.what();
  }
  const GenerationResult next =
      RunGenerationFromWindow(session, WindowRequest(R"({"title": "更正的通知", "agencyCode": "示政", "serialNumber": "auto"})"),
                              windows);
  EXPECT_EQ(next.serialNumber, "4");
}

}  // namespace
