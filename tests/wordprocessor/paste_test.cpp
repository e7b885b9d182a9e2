// The clipboard's picture pasted at the end of the document and made a
// floating shape, as the barcode is placed in the colophon.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "wordprocessor/wordprocessor.h"
#include "support/wptest.h"

using namespace wptest;

namespace {

// Columns 0, 3, 6 and so on get colour index 0 and every other pixel index 1, which makes vertical
// bars; 290 columns give 97 bars.
QImage Barcode(int width, int height) {
  QImage image(width, height, QImage::Format_Mono);
  image.fill(1);
  for (int x = 0; x < width; x += 3) {
    for (int y = 0; y < height; ++y) image.setPixel(x, y, 0);
  }
  return image;
}

// The clipboard image is set before the application starts, and Paste reads it from there.
TEST(Paste, PutsTheClipboardPictureAtTheEndAndConvertsItToTheLastShape) {
  QGuiApplication::clipboard()->setImage(Barcode(290, 36));
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  // The selection is moved to the end of the whole story, so the picture goes in after the
  // template's last paragraph.
  app.Selection().EndKey(wp::wdStory);
  app.Selection().Paste();
  ASSERT_EQ(doc.InlineShapes().Count(), 1);
  // Each pixel counts as 0.75 point: 290 × 0.75 = 217.5 and 36 × 0.75 = 27.
  EXPECT_DOUBLE_EQ(doc.InlineShapes().Item(1).Width(), 290 * 0.75);
  EXPECT_DOUBLE_EQ(doc.InlineShapes().Item(1).Height(), 36 * 0.75);
  // The picture's paragraph is the 19th, which is the index that InsertBefore uses below.
  EXPECT_EQ(doc.Paragraphs().Count(), 19);

  // Item takes a 1-based index, so the index given by Count picks the last inline shape, which is
  // the pasted picture.
  doc.InlineShapes().Item(doc.InlineShapes().Count()).ConvertToShape();
  EXPECT_EQ(doc.InlineShapes().Count(), 0);
  // Converting it moves it from InlineShapes to Shapes, at the end of the list.
  ASSERT_EQ(doc.Shapes().Count(), 7);
  wp::Shape picture = doc.Shapes().Item(doc.Shapes().Count());
  picture.SetLockAnchor(true);
  picture.SetRelativeVerticalPosition(wp::wdRelativeVerticalPositionPage);
  picture.SetLeft(360);
  // In the file, positions are in EMU at 12700 per point: 751.25 × 12700 = 9540875 and 360 × 12700
  // = 4572000, which are the offsets checked below.
  picture.SetTop(751.25);
  EXPECT_TRUE(picture.LockAnchor());
  EXPECT_DOUBLE_EQ(picture.Left(), 360);
  EXPECT_DOUBLE_EQ(picture.Top(), 751.25);
  EXPECT_EQ(picture.RelativeVerticalPosition(), wp::wdRelativeVerticalPositionPage);
  // The mark text box is still the shape before it.
  EXPECT_TRUE(doc.Shapes().Item(doc.Shapes().Count() - 1).TextFrame().HasText());
  EXPECT_FALSE(doc.Shapes().Item(1).TextFrame().HasText());

  // The colophon is then written in front of paragraph 19: the picture stays
  // anchored in the printing line's paragraph, behind its text.
  doc.Paragraphs().Item(19).Range().InsertBefore(G("印发机关"));
  std::string bytes = doc.SaveToBytes();
  pugi::xml_document dom, types, rels;
  ASSERT_TRUE(LoadPart(bytes, "word/document.xml", dom));
  pugi::xml_node last;
  // The last w:p child of the body is the paragraph that holds both the text and the picture.
  for (pugi::xml_node p : dom.child("w:document").child("w:body").children("w:p")) last = p;
  EXPECT_EQ(last.select_nodes(".//pic:pic").size(), 1u);
  EXPECT_STREQ(last.child("w:r").child("w:t").text().get(), "印发机关");
  // The XPath climbs from the picture to its floating anchor. A match shows that the picture is no
  // longer inline.
  pugi::xml_node anchor = last.select_node(".//pic:pic/ancestor::wp:anchor").node();
  ASSERT_TRUE(anchor);
  EXPECT_STREQ(anchor.child("wp:positionV").attribute("relativeFrom").value(), "page");
  EXPECT_STREQ(anchor.child("wp:positionV").child("wp:posOffset").text().get(), "9540875");
  EXPECT_STREQ(anchor.child("wp:positionH").child("wp:posOffset").text().get(), "4572000");
  EXPECT_TRUE(anchor.child("wp:wrapNone"));
  // The picture is a PNG part with its relationship and content type.
  std::string id = anchor.select_node(".//a:blip").node().attribute("r:embed").value();
  ASSERT_TRUE(LoadPart(bytes, "word/_rels/document.xml.rels", rels));
  pugi::xml_node rel = rels.child("Relationships").find_child_by_attribute("Relationship", "Id", id.c_str());
  EXPECT_STREQ(rel.attribute("Target").value(), "media/image1.png");
  ASSERT_TRUE(LoadPart(bytes, "[Content_Types].xml", types));
  EXPECT_TRUE(types.child("Types").find_child_by_attribute("Default", "Extension", "png"));
  // Reads the saved bytes back as a package, to get at the image part itself.
  wp::Package package = wp::Package::FromZip(bytes, "pasted");
  QImage png = QImage::fromData(QByteArray::fromStdString(package.Get("word/media/image1.png")), "PNG");
  EXPECT_EQ(png.size(), QSize(290, 36));
  // A depth of 1 shows that the monochrome format survives the paste and the save.
  EXPECT_EQ(png.depth(), 1);
}

TEST(Paste, APreviewDocumentHoldsTheTextInFrontOfThePicture) {
  QGuiApplication::clipboard()->setImage(Barcode(120, 9));
  wp::Application app;
  // The test sets the application to not visible before it adds the new blank document.
  app.SetVisible(false);
  wp::Document doc = app.Documents().Add();
  // In a new empty document the picture goes into the only paragraph, which makes it the last one
  // after the insert below.
  app.Selection().Paste();
  // The expectations count each \n as the end of a paragraph as well, so "\n\r" leaves an empty
  // paragraph: title, empty, two field lines, empty, and the picture's paragraph.
  doc.Paragraphs().Item(1).Range().InsertBefore(G("公文二维条码信息字段表\n\r条码版本标识：GB0626-2005\r自定义字段：\n\r"));
  doc.Paragraphs().Item(1).Range().Font().SetBold(true);
  std::vector<std::string> texts = ParagraphTexts(doc);
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "公文二维条码信息字段表");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[5], "");
  // Only the title paragraph is bold; bold applied through Item(1) does not spread to the lines
  // inserted after it.
  EXPECT_TRUE(doc.Paragraphs().Item(1).Range().Font().Bold());
  EXPECT_FALSE(doc.Paragraphs().Item(3).Range().Font().Bold());
  // The picture stands alone in the last paragraph.
  pugi::xml_document dom;
  ASSERT_TRUE(LoadPart(doc.SaveToBytes(), "word/document.xml", dom));
  pugi::xml_node last;
  for (pugi::xml_node p : dom.child("w:document").child("w:body").children("w:p")) last = p;
  EXPECT_EQ(last.select_nodes(".//wp:inline").size(), 1u);
  // No w:t in the last paragraph means the inserted text all went before the picture's paragraph.
  EXPECT_FALSE(last.select_node(".//w:t"));
}

TEST(Paste, WithoutAPictureThereIsNothingToPasteOrConvert) {
  QGuiApplication::clipboard()->setText("no picture");
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  app.Selection().EndKey(wp::wdStory);
  // A clipboard holding only text is refused, and nothing is inserted.
  EXPECT_THROW(app.Selection().Paste(), VmError);
  EXPECT_EQ(doc.InlineShapes().Count(), 0);
  // The count is 0, so Item(0) is out of range; indexes start at 1.
  EXPECT_THROW(doc.InlineShapes().Item(doc.InlineShapes().Count()), VmError);
  // An application with no document open also refuses to paste.
  wp::Application empty;
  EXPECT_THROW(empty.Selection().Paste(), VmError);
}

}  // namespace

namespace {

TEST(Handles, StayValidWhenWhatTheyStandForChanges) {
  QGuiApplication::clipboard()->setImage(Barcode(100, 9));
  QTemporaryDir dir;
  wp::Application app;
  wp::Document doc = app.Documents().Add(WriteTemplate(dir));
  // A font held across a change of the text box's text (which leaves one paragraph).
  wp::Font font = doc.Shapes().Item(6).TextFrame().TextRange().Font();
  wp::ParagraphFormat format = doc.Shapes().Item(6).TextFrame().TextRange().ParagraphFormat();
  doc.Shapes().Item(6).TextFrame().TextRange().SetText(G("示例市人民政府文件"));
  // These changes have to reach the new single paragraph, or the values read back would not match.
  font.SetSize(30);
  format.SetAlignment(wp::wdAlignParagraphDistribute);
  EXPECT_DOUBLE_EQ(font.Size(), 30);
  EXPECT_EQ(format.Alignment(), wp::wdAlignParagraphDistribute);
  // The far-east font name from the template survives the replacement of the text.
  EXPECT_EQ(U(font.NameFarEast()), "方正小标宋简体");
  // A picture held twice: converting it through one handle leaves the other on the shape.
  app.Selection().EndKey(wp::wdStory);
  app.Selection().Paste();
  wp::InlineShape picture = doc.InlineShapes().Item(1);
  // Copying a handle gives a second handle to the same picture, not a new picture.
  wp::InlineShape same = picture;
  wp::Shape shape = picture.ConvertToShape();
  // After the conversion both handles report the same width, 100 × 0.75 = 75 points.
  EXPECT_DOUBLE_EQ(same.Width(), 75);
  EXPECT_DOUBLE_EQ(shape.Width(), 75);
  // The picture is already a floating shape, so a second conversion through the copy is refused.
  EXPECT_THROW(same.ConvertToShape(), VmError);
}

}  // namespace
