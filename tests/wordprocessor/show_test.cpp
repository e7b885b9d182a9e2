// Showing documents: written as new template-typed files in the folder kept
// for them, never over an earlier one, and handed to the desktop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/showndocuments.h"
#include "wordprocessor/desktop.h"
#include "wordprocessor/ooxml.h"
#include "wordprocessor/wordprocessor.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

class Showing : public ::testing::Test {
 protected:
  // Each test points the shown-documents folder at a "documents" subfolder of its own temporary
  // directory. Nothing creates that subfolder here, so a later test can check that it never
  // appears when nothing is shown.
  void SetUp() override { wp::SetShownDocumentsFolder(folder_.filePath("documents").toStdString()); }
  // TearDown runs before the members are destroyed, so ReleaseShownDocuments is called while
  // folder_ still exists.
  void TearDown() override { ReleaseShownDocuments(); }
  // An application whose shown documents are recorded in `opened_`.
  wp::Application App() { return wp::Application(RecordingOpener(&opened_)); }
  QTemporaryDir folder_;
  // Kept apart from folder_ so that the documents folder holds only the files Show writes and
  // never the template written by WriteTemplate.
  QTemporaryDir templateDir_;
  // Paths in the order the recording opener received them, one entry per document handed to the
  // desktop.
  std::vector<std::string> opened_;
};

TEST_F(Showing, WritesANewTemplateTypedFileNamedAfterTheTitle) {
  wp::Application app = App();
  wp::Document doc = app.Documents().Add(WriteTemplate(templateDir_));
  std::string first = doc.Show(G("关于/示例:工作*的通知"));
  // The same title twice gives a second file with " (2)" added rather than overwriting the first.
  // The characters '/', ':' and '*' each become a space in the file name.
  std::string second = doc.Show(G("关于/示例:工作*的通知"));
  EXPECT_EQ(QFileInfo(QString::fromStdString(first)).fileName().toStdString(), "关于 示例 工作 的通知.dotx");
  EXPECT_EQ(QFileInfo(QString::fromStdString(second)).fileName().toStdString(), "关于 示例 工作 的通知 (2).dotx");
  EXPECT_EQ(QFileInfo(QString::fromStdString(first)).absolutePath(), folder_.filePath("documents"));
  // Shows are handed to the opener right away, one call per Show, in the order they were made.
  EXPECT_EQ(opened_, (std::vector<std::string>{first, second}));

  std::ifstream in(first, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  pugi::xml_document types;
  ASSERT_TRUE(LoadPart(bytes, "[Content_Types].xml", types));
  // Show writes the template content type, while SaveAs below writes the ordinary document type
  // for the same document.
  EXPECT_TRUE(types.find_node([](pugi::xml_node n) {
    return std::string(n.attribute("ContentType").value()) == wp::ooxml::kTypeTemplate;
  }));
  // The command line's SaveAs writes an ordinary document.
  std::string docx = folder_.filePath("out.docx").toStdString();
  doc.SaveAs(docx);
  std::ifstream in2(docx, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in2)), {});
  ASSERT_TRUE(LoadPart(saved, "[Content_Types].xml", types));
  EXPECT_TRUE(types.find_node([](pugi::xml_node n) {
    return std::string(n.attribute("ContentType").value()) == wp::ooxml::kTypeDocument;
  }));
}

TEST_F(Showing, ANameComesFromTheFirstTextWhenNoTitleIsGiven) {
  wp::Application app = App();
  wp::Document doc = app.Documents().Add(WriteTemplate(templateDir_));
  // An empty document falls back to the name "文档". Once text is inserted, its leading spaces are
  // dropped from the name.
  EXPECT_EQ(QFileInfo(QString::fromStdString(doc.Show())).fileName().toStdString(), "文档.dotx");
  doc.Paragraphs().Item(10).Range().InsertBefore(G("  关于示例工作的通知"));
  EXPECT_EQ(QFileInfo(QString::fromStdString(doc.Show())).fileName().toStdString(), "关于示例工作的通知.dotx");
}

TEST_F(Showing, AVisibleApplicationShowsItsDocumentsWhenLetGo) {
  wp::Application app = App();
  app.SetVisible(true);
  wp::Document doc = app.Documents().Add(WriteTemplate(templateDir_));
  app.Documents().Open(WriteTemplate(templateDir_), true, false);  // an unseen reader
  // Nothing reaches the desktop before Release, even though the application is visible.
  EXPECT_TRUE(opened_.empty());
  std::vector<std::string> shown = app.Release();
  // Only the added document is shown; the one opened with the reader flags is not.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(opened_, shown);
}

TEST_F(Showing, NothingIsShownAfterQuitOrWhenInvisible) {
  {
    wp::Application app = App();
    app.SetVisible(true);
    app.Documents().Add(WriteTemplate(templateDir_));
    app.Quit(wp::wdDoNotSaveChanges);
    // Quit with wdDoNotSaveChanges leaves nothing for Release to show.
    EXPECT_TRUE(app.Release().empty());
  }
  {
    wp::Application app = App();
    // This application is never made visible, so its document is not shown either.
    app.Documents().Add(WriteTemplate(templateDir_));
    EXPECT_TRUE(app.Release().empty());
  }
  EXPECT_TRUE(opened_.empty());
  // When nothing is shown, the documents folder is not even created.
  EXPECT_FALSE(QDir(folder_.filePath("documents")).exists());
}

TEST_F(Showing, ADesktopThatCannotOpenItIsReported) {
  // An opener returning false makes Show throw VmError, but the file it already wrote is kept.
  wp::Application app([](const std::string&) { return false; });
  wp::Document doc = app.Documents().Add(WriteTemplate(templateDir_));
  EXPECT_THROW(doc.Show(G("标题")), VmError);
  // The file stays for the user.
  EXPECT_TRUE(QFileInfo::exists(folder_.filePath("documents/标题.dotx")));
}

}  // namespace
