// The window "发文登记" over a register that real runs filled: the table,
// search, agency code, date range, sorting, CSV of what is shown, and
// "重新生成" making the chosen document again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "support/generationtesthost.h"
#include "app/windowhost.h"
#include "register/registerlocation.h"
#include "register/registerwindow.h"
#include "support/showndocuments.h"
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
  RegisterWindow w(nullptr, std::move(documentRegister), [&](const reg::Entry& e) { remade.push_back(e); });
  EXPECT_EQ(w.Table->rowCount(), 11);
  EXPECT_EQ(w.CountLabel->text(), "共 11 件");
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
  // The CSV holds the rows as shown.
  w.ExportCsv(Path("shown.csv"));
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

}  // namespace
