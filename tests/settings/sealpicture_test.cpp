// A seal's picture told by its first bytes, an SVG's references outside
// itself, and the copy kept in the data folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "settings/sealpicture.h"
#include "support/sealpictures.h"

namespace {

// A PNG is told by its eight-byte signature and an SVG by an svg root element found past a
// byte-order mark, blanks, an XML declaration, comments and a doctype. An svg element inside
// another root gives no format, and so do other picture formats and empty input.
TEST(SealPicture, KindByFirstBytes) {
  const struct {
    std::string bytes;
    std::optional<seal::Format> kind;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8) + "rest", seal::Format::Png},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", seal::Format::Svg},
      {"\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<!-- seal <b> -->\n<svg/>", seal::Format::Svg},
      {"<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
       "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\"><svg/>",
       seal::Format::Svg},
      {"<html><svg/></html>", std::nullopt},
      {"GIF89a", std::nullopt},
      {"\xFF\xD8\xFF\xE0 JFIF", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(seal::FormatOfBytes(c.bytes), c.kind) << c.bytes;
}

// A non-empty result marks a reference that leaves the document. Links to ids inside it and data:
// URLs stay inside. A relative file, a URL, a file named in a style's url(), @import, a stylesheet
// instruction and an external entity all leave.
TEST(SealPicture, AnSvgMayReferToItselfOnly) {
  const struct {
    const char* svg;
    bool external;
  } cases[] = {
      {R"x(<svg><use xlink:href="#ring"/><rect fill="url(#red)"/></svg>)x", false},
      {R"x(<svg><image href="data:image/png;base64,AAAA"/></svg>)x", false},
      {R"x(<svg><image xlink:href="seal.png"/></svg>)x", true},
      {R"x(<svg><image href = 'https://example.com/seal.png'/></svg>)x", true},
      {R"x(<svg><rect style="fill: url(other.svg#red)"/></svg>)x", true},
      {R"x(<svg><style>@import "x.css";</style></svg>)x", true},
      {R"x(<?xml-stylesheet href="x.css"?><svg/>)x", true},
      {R"x(<!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]><svg>&x;</svg>)x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(!seal::ExternalReference(c.svg).empty(), c.external) << c.svg;
  // A scheme before the colon makes a URL; a colon later in a path does not, nor does a bare file
  // name.
  EXPECT_TRUE(seal::IsUrl("http://example.com/a.png"));
  EXPECT_TRUE(seal::IsUrl("file:/tmp/a.png"));
  EXPECT_FALSE(seal::IsUrl("/tmp/a:b.png"));
  EXPECT_FALSE(seal::IsUrl("seal.png"));
}

TEST(SealPicture, DecodedAsAPngWithTransparencyAndKeptInTheDataFolder) {
  QTemporaryDir dir;
  const QString png = dir.filePath("seal.png"), svg = dir.filePath("seal.svg");
  // The source is drawn at 1500 pixels, so reading must scale it down to kMaxPixels.
  ASSERT_TRUE(WriteSealPng(png, 1500));
  ASSERT_TRUE(WriteFileBytes(svg, SealSvg()));
  for (const QString& path : {png, svg}) {
    SCOPED_TRACE(path.toStdString());
    // Both formats come back as PNG bytes with their width, the longest side at kMaxPixels.
    const seal::Picture picture = seal::ReadSealPicture(path.toStdString());
    const QImage image = QImage::fromData(QByteArray::fromStdString(picture.png), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), picture.widthPixels);
    EXPECT_EQ(std::max(image.width(), image.height()), seal::kMaxPixels);
    // Clear in the corner, red in the ring's top.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    bool red = false;
    for (int y = 0; y < image.height() / 10 && !red; ++y) {
      const QRgb c = image.pixel(image.width() / 2, y);
      red = qAlpha(c) > 200 && qRed(c) > 180 && qGreen(c) < 60;
    }
    EXPECT_TRUE(red);

    // The copy in seals/ is the file as it was, under a name of its own;
    // the original may go.
    const std::string stored = seal::StoreSealPicture(dir.filePath("data").toStdString(), path.toStdString());
    EXPECT_EQ(stored.rfind("seals/seal-", 0), 0u) << stored;
    EXPECT_EQ(stored.substr(stored.size() - 4), path.endsWith(".png") ? ".png" : ".svg");
    const std::string copy = seal::StoredSealPath(dir.filePath("data").toStdString(), stored);
    QFile original(path), kept(QString::fromStdString(copy));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original.readAll());
    original.close();
    // Removing the source shows the copy can be read without it.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_NO_THROW(seal::ReadSealPicture(copy));
  }
  // A picture that cannot be used is not copied.
  ASSERT_TRUE(WriteFileBytes(dir.filePath("bad.png"), "not a picture"));
  // The picture is checked before anything is copied, so no seals folder is made.
  EXPECT_THROW(seal::StoreSealPicture(dir.filePath("data2").toStdString(), dir.filePath("bad.png").toStdString()),
               VmError);
  EXPECT_FALSE(QFile::exists(dir.filePath("data2/seals")));
}

TEST(SealPicture, DiameterFromTheProfile) {
  // An empty value means the default of 42; only whole numbers from 30 to 60 written without
  // leading zeros are accepted.
  EXPECT_EQ(seal::DiameterOf(""), 42);
  EXPECT_EQ(seal::DiameterOf("30"), 30);
  EXPECT_EQ(seal::DiameterOf("60"), 60);
  for (const char* bad : {"29", "61", "4.5", "-40", "abc", "0042"}) EXPECT_EQ(seal::DiameterOf(bad), std::nullopt) << bad;
}

}  // namespace
