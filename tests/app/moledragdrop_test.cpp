// The drop component: synthetic drags sent to a real window, through Qt's
// own routing from the window to the widget under the pointer.
#include "widgets/dragdrop/moledragdrop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/gbk.h"

namespace {

// A window like the program's: a panel that fills it, with fields on it.
struct DropWindow {
  QWidget window;
  QFrame* panel;
  QLineEdit* edit;
  QComboBox* combo;
  QTextEdit* body;
  QLabel* label;
  TMOleDragDrop* drop;

  DropWindow() {
    window.resize(400, 300);
    panel = new QFrame(&window);
    panel->setGeometry(0, 0, 400, 300);
    edit = new QLineEdit(panel);
    edit->setGeometry(10, 10, 150, 24);
    combo = new QComboBox(panel);
    combo->setEditable(true);
    combo->setGeometry(10, 50, 150, 24);
    label = new QLabel(QStringLiteral("标题"), panel);
    label->setGeometry(10, 90, 150, 24);
    body = new QTextEdit(panel);
    body->setGeometry(200, 10, 190, 280);
    drop = new TMOleDragDrop(&window);
    drop->SetDropControl(panel);
    window.show();
  }
  QPoint OverEdit() const { return QPoint(40, 20); }
  QPoint OverCombo() const { return QPoint(40, 60); }
  QPoint OverLabel() const { return QPoint(40, 100); }
  QPoint OverBody() const { return QPoint(280, 150); }
  QPoint OverPanel() const { return QPoint(100, 250); }
};

struct DragOutcome {
  bool entered = false;
  bool dropped = false;
};

// One drag from outside: it enters the window at `at`, moves there and is
// dropped there.
DragOutcome DragAndDrop(QWidget& window, QPoint at, const QMimeData* data) {
  QWindow* handle = window.windowHandle();
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  DragOutcome outcome;
  QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &enter);
  outcome.entered = enter.isAccepted();
  QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &drop);
  outcome.dropped = drop.isAccepted();
  QCoreApplication::processEvents();
  return outcome;
}


// Every event of the component, recorded in the order raised.
struct Recorder {
  std::vector<std::string> events;
  std::vector<std::string> texts;
  std::vector<std::string> files;
  QImage image;

  void AssignAll(TMOleDragDrop& drop) {
    drop.OnTextDrop = [this](TMOleDropTarget*, const std::string& t) { Add("text", t); };
    drop.OnURLDrop = [this](TMOleDropTarget*, const std::string& t) { Add("url", t); };
    drop.OnHTMLDrop = [this](TMOleDropTarget*, const std::string& t) { Add("html", t); };
    drop.OnFileDrop = [this](TMOleDropTarget*, const std::vector<std::string>& f) {
      events.push_back("files");
      files = f;
    };
    drop.OnBitmapDrop = [this](TMOleDropTarget*, const QImage& i) {
      events.push_back("bitmap");
      image = i;
    };
  }
  void Add(const char* event, const std::string& text) {
    events.push_back(event);
    texts.push_back(text);
  }
};

QByteArray Utf16Le(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A packed device-independent bitmap of 2 x 2 pixels, written by hand:
// the 40-byte header, the colour table (or the three bit-field masks) and
// the rows, bottom row first, each padded to 4 bytes.
std::string PackedDib(int bitCount) {
  std::string dib;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) dib.push_back(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { dib.push_back(static_cast<char>(v & 0xFF)); dib.push_back(static_cast<char>(v >> 8)); };
  const uint32_t compression = bitCount == 32 ? 3 : 0;  // BI_BITFIELDS for 32 bits
  u32(40);
  u32(2);   // width
  u32(2);   // height: bottom-up
  u16(1);   // planes
  u16(static_cast<uint16_t>(bitCount));
  u32(compression);
  u32(0);   // image size
  u32(2835);
  u32(2835);
  u32(0);   // colours used: all
  u32(0);
  // Top row red, bottom row blue.
  if (bitCount == 8) {
    for (int i = 0; i < 256; ++i) u32(i == 1 ? 0x00FF0000u : i == 2 ? 0x000000FFu : 0u);
    dib += std::string("\x02\x02\0\0", 4);  // bottom row: index 2 (blue)
    dib += std::string("\x01\x01\0\0", 4);  // top row: index 1 (red)
  } else if (bitCount == 24) {
    dib += std::string("\xFF\0\0\xFF\0\0\0\0", 8);  // B G R: blue
    dib += std::string("\0\0\xFF\0\0\xFF\0\0", 8);  // red
  } else {
    u32(0x00FF0000u);
    u32(0x0000FF00u);
    u32(0x000000FFu);
    u32(0x000000FFu); u32(0x000000FFu);  // blue
    u32(0x00FF0000u); u32(0x00FF0000u);  // red
  }
  return dib;
}

}  // namespace

TEST(MOleDragDrop, EachFormatRaisesItsEvent) {
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(Qt::green);
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    std::string event;
    std::string text;                // the text delivered, code page 936
    std::vector<std::string> files;  // the paths delivered
  };
  const std::vector<Case> cases = {
      {"plain text", [](QMimeData& m) { m.setText(QStringLiteral("关于印发通知的函")); }, "text",
       G("关于印发通知的函"), {}},
      {"text with utf-8 charset",
       [](QMimeData& m) { m.setData("text/plain;charset=utf-8", QStringLiteral("公文").toUtf8()); }, "text",
       G("公文"), {}},
      {"unicode text (utf-16)",
       [](QMimeData& m) { m.setData("text/plain;charset=utf-16le", Utf16Le(QStringLiteral("紧急"))); }, "text",
       G("紧急"), {}},
      {"text in code page 936",
       [](QMimeData& m) { m.setData("text/plain;charset=GBK", QByteArray::fromStdString(G("秘密"))); }, "text",
       G("秘密"), {}},
      {"text cut at its first NUL", [](QMimeData& m) { m.setData("text/plain", QByteArray("abc\0def", 7)); }, "text",
       "abc", {}},
      {"mozilla url",
       [](QMimeData& m) { m.setData("text/x-moz-url", Utf16Le(QStringLiteral("https://example.org/a\n示例"))); },
       "url", "https://example.org/a", {}},
      {"one url in a uri-list",
       [](QMimeData& m) { m.setUrls({QUrl(QStringLiteral("https://example.org/b"))}); }, "url",
       "https://example.org/b", {}},
      {"html", [](QMimeData& m) { m.setHtml(QStringLiteral("<b>正文</b>")); }, "html", G("<b>正文</b>"), {}},
      {"files",
       [](QMimeData& m) {
         m.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/附件 1.docx")),
                    QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
       },
       "files", "", {"/tmp/附件 1.docx", "/tmp/b.txt"}},
      {"qt image", [picture](QMimeData& m) { m.setImageData(picture); }, "bitmap", "", {}},
      {"png", [png](QMimeData& m) { m.setData("image/png", png); }, "bitmap", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropWindow w;
    Recorder r;
    r.AssignAll(*w.drop);
    QMimeData data;
    c.fill(data);
    DragOutcome outcome = DragAndDrop(w.window, w.OverPanel(), &data);
    EXPECT_TRUE(outcome.entered);
    EXPECT_TRUE(outcome.dropped);
    ASSERT_EQ(r.events, std::vector<std::string>{c.event});
    if (c.event == "files") {
      EXPECT_EQ(r.files, c.files);
    } else if (c.event == "bitmap") {
      ASSERT_FALSE(r.image.isNull());
      EXPECT_EQ(r.image.size(), picture.size());
      EXPECT_EQ(QColor(r.image.pixel(1, 1)), QColor(Qt::green));
    } else {
      EXPECT_EQ(r.texts.front(), c.text);
    }
  }
}

TEST(MOleDragDrop, PackedBitmapWithoutFileHeaderIsRead) {
  for (int bitCount : {8, 24, 32}) {
    SCOPED_TRACE(bitCount);
    QImage image = ImageFromPackedDib(PackedDib(bitCount));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::blue));

    DropWindow w;
    Recorder r;
    r.AssignAll(*w.drop);
    QMimeData data;
    std::string dib = PackedDib(bitCount);
    data.setData("image/bmp", QByteArray(dib.data(), static_cast<qsizetype>(dib.size())));
    DragAndDrop(w.window, w.OverBody(), &data);
    ASSERT_EQ(r.events, std::vector<std::string>{"bitmap"});
    EXPECT_EQ(QColor(r.image.pixel(0, 0)), QColor(Qt::red));
  }
  EXPECT_TRUE(ImageFromPackedDib("too short").isNull());
  // Cut inside the colour table: no picture.
  std::string truncated = PackedDib(8).substr(0, 140);
  EXPECT_TRUE(ImageFromPackedDib(truncated).isNull());
}

TEST(MOleDragDrop, DisabledTargetRefusesEverything) {
  DropWindow w;
  Recorder r;
  r.AssignAll(*w.drop);
  int enters = 0;
  w.drop->EnabledTarget = false;
  QMimeData data;
  data.setText(QStringLiteral("文字"));
  data.setHtml(QStringLiteral("<p>x</p>"));
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
  data.setImageData(QImage(2, 2, QImage::Format_RGB32));
  for (QPoint at : {w.OverEdit(), w.OverBody(), w.OverPanel()}) {
    DragOutcome outcome = DragAndDrop(w.window, at, &data);
    EXPECT_FALSE(outcome.entered);
    EXPECT_FALSE(outcome.dropped);
  }
  // Even a handler of its own for the entry is not asked.
  w.drop->OnDragEnter = [&](TMOleDropTarget*, const QMimeData*, int, QPoint, int& effect, TFormatEtc&) {
    ++enters;
    effect = DROPEFFECT_COPY;
  };
  EXPECT_FALSE(DragAndDrop(w.window, w.OverPanel(), &data).entered);
  EXPECT_EQ(enters, 0);
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(w.edit->text(), QString());

  w.drop->EnabledTarget = true;
  w.drop->OnDragEnter = nullptr;
  EXPECT_TRUE(DragAndDrop(w.window, w.OverPanel(), &data).dropped);
  EXPECT_EQ(r.events.size(), 4u);
}

TEST(MOleDragDrop, FormatsAreWalkedInOfferedOrderRaisingEveryEvent) {
  const QByteArray url = Utf16Le(QStringLiteral("https://example.org/"));
  for (bool urlFirst : {true, false}) {
    SCOPED_TRACE(urlFirst);
    DropWindow w;
    Recorder r;
    r.AssignAll(*w.drop);
    QMimeData data;
    if (urlFirst) data.setData("text/x-moz-url", url);
    data.setText(QStringLiteral("示例"));
    if (!urlFirst) data.setData("text/x-moz-url", url);
    DragAndDrop(w.window, w.OverPanel(), &data);
    std::vector<std::string> expected =
        urlFirst ? std::vector<std::string>{"url", "text"} : std::vector<std::string>{"text", "url"};
    EXPECT_EQ(r.events, expected);
  }
  // The desktop offers one text in several charsets and one link in two
  // formats: each is delivered once, from the first format offering it.
  DropWindow w;
  Recorder r;
  r.AssignAll(*w.drop);
  QMimeData data;
  data.setData("text/plain;charset=utf-8", QStringLiteral("第一").toUtf8());
  data.setData("text/x-moz-url", url);
  data.setData("text/plain", QStringLiteral("第二").toUtf8());
  data.setData("text/uri-list", "https://example.org/\r\n");
  data.setData("text/html", "<i>h</i>");
  DragAndDrop(w.window, w.OverPanel(), &data);
  EXPECT_EQ(r.events, (std::vector<std::string>{"text", "url", "html"}));
  EXPECT_EQ(r.texts.front(), G("第一"));
}

TEST(MOleDragDrop, OnlyFormatsWithAnEventAreAccepted) {
  DropWindow w;
  Recorder r;
  w.drop->OnTextDrop = [&](TMOleDropTarget*, const std::string& t) { r.Add("text", t); };
  QMimeData picture;
  picture.setImageData(QImage(2, 2, QImage::Format_RGB32));
  DragOutcome outcome = DragAndDrop(w.window, w.OverPanel(), &picture);
  EXPECT_FALSE(outcome.entered);
  EXPECT_FALSE(outcome.dropped);

  // Several links in a uri-list are neither one URL nor files.
  w.drop->OnURLDrop = [&](TMOleDropTarget*, const std::string& t) { r.Add("url", t); };
  QMimeData links;
  links.setUrls({QUrl(QStringLiteral("https://a.example/")), QUrl(QStringLiteral("https://b.example/"))});
  EXPECT_FALSE(DragAndDrop(w.window, w.OverPanel(), &links).entered);
  // A file is not a URL.
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});
  EXPECT_FALSE(DragAndDrop(w.window, w.OverPanel(), &file).entered);
  EXPECT_TRUE(r.events.empty());
}

namespace {
// A data object that lists plain text but gives nothing when asked for it.
class FailingText : public QMimeData {
 public:
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& f) const override { return f == QLatin1String("text/plain"); }

 protected:
  QVariant retrieveData(const QString&, QMetaType) const override { return QVariant(); }
};
}  // namespace

TEST(MOleDragDrop, FailedTextRequestRaisesNoEvent) {
  DropWindow w;
  Recorder r;
  r.AssignAll(*w.drop);
  FailingText data;
  DragOutcome outcome = DragAndDrop(w.window, w.OverEdit(), &data);
  EXPECT_TRUE(outcome.entered);
  EXPECT_FALSE(outcome.dropped);
  EXPECT_TRUE(r.events.empty());
}

TEST(MOleDragDrop, OwnEntryAndDropHandlersReplaceTheComponents) {
  DropWindow w;
  Recorder r;
  r.AssignAll(*w.drop);
  QMimeData data;
  data.setText(QStringLiteral("x"));

  // The entry handler decides the effect: none refuses the drag.
  QStringList offered;
  w.drop->OnDragEnter = [&](TMOleDropTarget* sender, const QMimeData* d, int keys, QPoint, int& effect,
                            TFormatEtc& fe) {
    EXPECT_EQ(sender, w.drop->Target());
    EXPECT_EQ(keys & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(fe.cfFormat, QStringLiteral("text/plain"));
    offered = d->formats();
    effect = DROPEFFECT_NONE;
  };
  EXPECT_FALSE(DragAndDrop(w.window, w.OverPanel(), &data).entered);
  EXPECT_EQ(offered, QStringList{QStringLiteral("text/plain")});
  w.drop->OnDragEnter = [&](TMOleDropTarget*, const QMimeData*, int, QPoint, int& effect, TFormatEtc&) {
    effect = DROPEFFECT_LINK;
  };
  // The drop handler replaces the dispatch: no text event.
  int drops = 0;
  w.drop->OnDragDrop = [&](TMOleDropTarget*, const QMimeData*, int, QPoint, int& effect, TFormatEtc&) {
    ++drops;
    effect = DROPEFFECT_COPY;
  };
  DragOutcome outcome = DragAndDrop(w.window, w.OverPanel(), &data);
  EXPECT_TRUE(outcome.entered);
  EXPECT_TRUE(outcome.dropped);
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(r.events.empty());
}

TEST(MOleDragDrop, FieldsInsideTheDropControlAreOneTarget) {
  DropWindow w;
  Recorder r;
  r.AssignAll(*w.drop);
  int enters = 0, overs = 0, leaves = 0;
  w.drop->OnDragOver = [&](TMOleDropTarget*, int, QPoint, int&) { ++overs; };
  w.drop->OnDragLeave = [&](TMOleDropTarget*) { ++leaves; };
  QMimeData data;
  data.setText(QStringLiteral("正文"));
  QWindow* handle = w.window.windowHandle();
  const Qt::DropActions actions = Qt::CopyAction;
  auto enter = [&](QPoint at) {
    QDragEnterEvent e(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &e);
    ++enters;
    return e.isAccepted();
  };
  auto move = [&](QPoint at) {
    QDragMoveEvent e(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &e);
    QCoreApplication::processEvents();
    return e.isAccepted();
  };
  auto leave = [&] {
    QDragLeaveEvent e;
    QApplication::sendEvent(handle, &e);
    QCoreApplication::processEvents();
  };
  EXPECT_TRUE(enter(w.OverPanel()));
  // Over the edit field, the body editor and the combo box: the fields do
  // not take the drag for themselves, and it never leaves on the way.
  EXPECT_TRUE(move(w.OverEdit()));
  EXPECT_TRUE(move(w.OverBody()));
  EXPECT_TRUE(move(w.OverCombo()));
  EXPECT_TRUE(move(w.OverLabel()));
  EXPECT_EQ(leaves, 0);
  EXPECT_GE(overs, 4);
  leave();
  EXPECT_EQ(leaves, 1);

  // A drop on a field: the field's own drop handling does not run.
  DragAndDrop(w.window, w.OverEdit(), &data);
  DragAndDrop(w.window, w.OverBody(), &data);
  EXPECT_EQ(w.edit->text(), QString());
  EXPECT_EQ(w.body->toPlainText(), QString());
  EXPECT_EQ(r.events, (std::vector<std::string>{"text", "text"}));
  EXPECT_EQ(leaves, 1);
}

TEST(MOleDragDrop, DropControlCanChangeAndGoAway) {
  DropWindow w;
  Recorder r;
  r.AssignAll(*w.drop);
  QMimeData data;
  data.setText(QStringLiteral("x"));
  // A field created after the drop control was set is part of it too.
  auto* late = new QLineEdit(w.panel);
  late->setGeometry(10, 130, 150, 24);
  late->show();
  DragAndDrop(w.window, QPoint(40, 140), &data);
  EXPECT_EQ(late->text(), QString());
  EXPECT_EQ(r.events.size(), 1u);

  // Without a drop control nothing is a target; the fields take drops
  // their own way again.
  w.drop->SetDropControl(nullptr);
  EXPECT_EQ(w.drop->DropControl(), nullptr);
  EXPECT_FALSE(DragAndDrop(w.window, w.OverPanel(), &data).entered);
  DragAndDrop(w.window, w.OverEdit(), &data);
  EXPECT_EQ(r.events.size(), 1u);

  w.drop->SetDropControl(w.panel);
  EXPECT_TRUE(DragAndDrop(w.window, w.OverPanel(), &data).dropped);
  EXPECT_EQ(r.events.size(), 2u);

  delete w.panel;
  EXPECT_EQ(w.drop->DropControl(), nullptr);
}
