/*
 * Turns Qt drag-and-drop events on one widget, and on every widget inside it, into the DragEnter,
 * DragOver, DragLeave and Drop calls of TMOleDropTarget and the typed drop events of
 * TMOleDragDrop. TMOleDragDrop owns the target and binds it to the drop control. The target's
 * event filter converts Qt's events into MK_ key states, DROPEFFECT_ effects and S_OK or E_FAIL
 * results, and Answer reports the outcome back to Qt. The result and effect of DragEnter are kept
 * and reused by later moves and by Drop, so a drop counts only after an accepted enter. Without an
 * OnDragDrop handler, DispatchDrop classifies each offered MIME format with DropFormatOf. It
 * converts that format's data into code page 936 text, URLs, UTF-8 file paths or an image.
 */
#include "widgets/dragdrop/moledragdrop.h"

#include <QBuffer>
#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"
#include "platform/qtext.h"

namespace {

std::string_view View(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Keeps only the text before the first NUL, so a terminating NUL or padding sent by the source
// never reaches the handlers.
std::string CutAtNul(std::string text) {
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// The MIME type without parameters, and the value of its charset, both in
// lower case.
QString BaseType(const QString& mimeFormat) {
  // Example: "text/plain; charset=UTF-8" gives "text/plain" here, and "utf-8" from Charset.
  return mimeFormat.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

QString Charset(const QString& mimeFormat) {
  const QStringList parts = mimeFormat.split(QLatin1Char(';'));
  for (qsizetype i = 1; i < parts.size(); ++i) {
    QString parameter = parts[i].trimmed();
    // Only the first charset parameter counts. mid(8) drops the eight characters of "charset=",
    // and a quoted value loses its quotes, so charset="UTF-8" becomes utf-8.
    if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
      QString value = parameter.mid(8).trimmed();
      if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
      return value.toLower();
    }
  }
  return QString();
}

bool HasUtf16Bom(const QByteArray& bytes) {
  // A byte order mark in either order, FF FE or FE FF, in the first two bytes.
  return bytes.size() >= 2 && ((static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) ||
                               (static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF));
}

// Text in some charset to code page 936 bytes. Without a charset the bytes
// are UTF-8 when they are valid UTF-8, else code page 936.
std::string TextToGbk(const QByteArray& bytes, const QString& charset) {
  // Charsets of the GBK family are already code page 936 bytes and pass through unchanged.
  if (charset == QLatin1String("gbk") || charset == QLatin1String("gb2312") ||
      charset == QLatin1String("gb18030") || charset == QLatin1String("cp936") ||
      charset == QLatin1String("x-gbk"))
    return std::string(View(bytes));
  // With no declared charset, a byte order mark selects UTF-16. The Utf16 decoder reads the mark
  // itself to choose the byte order.
  if (charset.isEmpty() && HasUtf16Bom(bytes)) {
    QStringDecoder decoder(QStringDecoder::Utf16);
    return ToGbk(decoder(bytes));
  }
  if (charset.isEmpty() || charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
    return cp936::FromFileText(View(bytes));
  // Qt decodes any other named charset. A name Qt does not know falls back to the UTF-8-or-936
  // rule.
  QStringDecoder decoder(charset.toLatin1().constData());
  if (!decoder.isValid()) return cp936::FromFileText(View(bytes));
  return ToGbk(decoder(bytes));
}

// The entries of a text/uri-list: one URL a line, "#" starts a comment.
QStringList UriListEntries(const QByteArray& bytes) {
  QStringList entries;
  for (const QByteArray& line : bytes.split('\n')) {
    // Trimming also removes a trailing carriage return, so lines that end in CR LF are read
    // correctly.
    QByteArray entry = line.trimmed();
    if (entry.isEmpty() || entry.startsWith('#')) continue;
    entries.append(QString::fromUtf8(entry));
  }
  return entries;
}

bool IsFileUrl(const QString& entry) {
  return entry.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// The local path of a file: URL; empty for a file on another host.
QString LocalPath(const QString& entry) {
  QUrl url(entry);
  if (!url.isValid() || !url.isLocalFile()) return QString();
  if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return QString();
  return url.toLocalFile();
}

// The one non-file URL of a uri-list, or an empty text.
QString SingleUrl(const QStringList& entries) {
  // Exactly one entry is required. Several links, or a file: entry, give no URL, and the single
  // entry must parse and carry a scheme.
  if (entries.size() != 1 || IsFileUrl(entries[0])) return QString();
  QUrl url(entries[0]);
  if (!url.isValid() || url.scheme().isEmpty()) return QString();
  return entries[0];
}

QString MozUrl(const QByteArray& bytes) {
  QString text;
  // The data is read as UTF-16 when it starts with a byte order mark. It is also read as UTF-16
  // when its length is even and its second byte is NUL, the pattern of ASCII text in UTF-16LE.
  // Otherwise it is read as UTF-8.
  if (HasUtf16Bom(bytes) || (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0')) {
    QStringDecoder decoder(QStringDecoder::Utf16LE);
    // With a mark, the Utf16 decoder picks the byte order from it; without one, little-endian is
    // assumed.
    if (HasUtf16Bom(bytes)) decoder = QStringDecoder(QStringDecoder::Utf16);
    text = decoder(bytes);
  } else {
    text = QString::fromUtf8(bytes);
  }
  // Only the first line is kept, and anything after an embedded NUL is dropped. A file: URL yields
  // nothing, so this format never reports a URL for a file.
  text = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  if (text.isEmpty() || IsFileUrl(text)) return QString();
  return text;
}

bool IsBmpType(const QString& type) {
  return type == QLatin1String("image/bmp") || type == QLatin1String("image/x-bmp") ||
         type == QLatin1String("image/x-ms-bmp") || type == QLatin1String("image/x-win-bitmap");
}

uint32_t ReadU32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  // Little-endian: the bytes 28 00 00 00 at `at` give 40. The caller must ensure four bytes are
  // present.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

uint16_t ReadU16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

void PutU32(std::string& out, uint32_t value) {
  // Writes the value low byte first, the same order that ReadU32 reads.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QImage DroppedImage(const QMimeData& data, const QString& mimeFormat) {
  const QString type = BaseType(mimeFormat);
  // Qt's own image format carries a QImage rather than bytes, so it is read through imageData.
  if (type == QLatin1String("application/x-qt-image")) {
    QVariant image = data.imageData();
    if (image.canConvert<QImage>()) return image.value<QImage>();
    return QImage();
  }
  QByteArray bytes = data.data(mimeFormat);
  if (bytes.isEmpty()) return QImage();
  // A BMP type whose bytes lack the "BM" file header is taken as a packed DIB, and
  // ImageFromPackedDib prepends a header. Any other image is decoded by Qt from its bytes.
  if (IsBmpType(type) && !bytes.startsWith("BM")) return ImageFromPackedDib(View(bytes));
  return QImage::fromData(bytes);
}

int KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  // Maps Qt's buttons and modifiers onto the MK_ bits that handlers receive as keyState. Buttons
  // and modifiers without a matching flag are dropped.
  int state = 0;
  if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) state |= MK_ALT;
  return state;
}

// Tells Qt what the target decided: the effect becomes the drop action, and
// a refused drag (failure or no effect) is ignored.
void Answer(QDropEvent* event, long result, int effect) {
  Qt::DropAction action = Qt::IgnoreAction;
  // When several effects are set, copy wins over move, and move wins over link.
  if (effect & DROPEFFECT_COPY)
    action = Qt::CopyAction;
  else if (effect & DROPEFFECT_MOVE)
    action = Qt::MoveAction;
  else if (effect & DROPEFFECT_LINK)
    action = Qt::LinkAction;
  if (result == S_OK && action != Qt::IgnoreAction) {
    event->setDropAction(action);
    event->accept();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
}

}  // namespace

TDropFormat DropFormatOf(const QMimeData& data, const QString& mimeFormat) {
  const QString type = BaseType(mimeFormat);
  // Text and HTML are recognised by base type alone, whatever their charset. A URL format counts
  // only if it actually yields a usable URL.
  if (type == QLatin1String("text/plain")) return TDropFormat::Text;
  if (type == QLatin1String("text/html")) return TDropFormat::HTML;
  if (type == QLatin1String("text/x-moz-url"))
    return MozUrl(data.data(mimeFormat)).isEmpty() ? TDropFormat::None : TDropFormat::URL;
  // A uri-list with at least one local file is Files, even if it also holds other links. Otherwise
  // it is a URL only when it holds a single non-file link.
  if (type == QLatin1String("text/uri-list")) {
    const QStringList entries = UriListEntries(data.data(mimeFormat));
    for (const QString& entry : entries)
      if (IsFileUrl(entry) && !LocalPath(entry).isEmpty()) return TDropFormat::Files;
    return SingleUrl(entries).isEmpty() ? TDropFormat::None : TDropFormat::URL;
  }
  if (type == QLatin1String("application/x-qt-image") || type.startsWith(QLatin1String("image/")))
    return TDropFormat::Bitmap;
  return TDropFormat::None;
}

std::string DroppedText(const QMimeData& data, const QString& mimeFormat) {
  QByteArray bytes = data.data(mimeFormat);
  QString charset = Charset(mimeFormat);
  // The charset parameter of the format chooses the decoding. For example,
  // "text/plain;charset=utf-16" is decoded as UTF-16 before conversion to code page 936.
  return CutAtNul(TextToGbk(bytes, charset));
}

std::string DroppedURL(const QMimeData& data, const QString& mimeFormat) {
  const QString type = BaseType(mimeFormat);
  QString url;
  if (type == QLatin1String("text/x-moz-url"))
    url = MozUrl(data.data(mimeFormat));
  else if (type == QLatin1String("text/uri-list"))
    url = SingleUrl(UriListEntries(data.data(mimeFormat)));
  // An empty result means no URL was found, and DispatchDrop then raises no URL event.
  return CutAtNul(ToGbk(url));
}

std::vector<std::string> DroppedFiles(const QMimeData& data) {
  std::vector<std::string> files;
  // Files are always read from text/uri-list, whatever format triggered the dispatch. Non-file
  // entries and files on other hosts are skipped, and the paths are passed on as UTF-8, not code
  // page 936.
  for (const QString& entry : UriListEntries(data.data(QStringLiteral("text/uri-list")))) {
    if (!IsFileUrl(entry)) continue;
    QString path = LocalPath(entry);
    if (path.isEmpty()) continue;
    QByteArray utf8 = path.toUtf8();
    files.emplace_back(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  return files;
}

QImage ImageFromPackedDib(std::string_view dib) {
  constexpr size_t kFileHeaderSize = 14;
  constexpr size_t kInfoHeaderSize = 40;
  // Data shorter than an information header cannot be a DIB.
  if (dib.size() < kInfoHeaderSize) return QImage();
  // The pixels follow the information header and the colour table. The
  // header is 40 bytes; the later, longer versions give their own size.
  size_t headerSize = std::max<size_t>(kInfoHeaderSize, ReadU32(dib, 0));
  // A header size field below 40 is treated as 40. A header longer than the data is refused.
  if (headerSize > dib.size()) return QImage();
  uint16_t bitCount = ReadU16(dib, 14);
  uint32_t compression = ReadU32(dib, 16);
  size_t colourTable = 0;
  // Up to 8 bits per pixel, the colour table has 2^bitCount four-byte entries: 8 bits give 4 << 8
  // = 1024 bytes, and 1 bit gives 8. Above 8 bits, a compression value with either low bit set
  // adds 12 bytes before the pixels.
  if (bitCount <= 8)
    colourTable = size_t{4} << bitCount;
  else if (compression & 3)
    colourTable = 12;
  if (headerSize + colourTable > dib.size()) return QImage();

  std::string file;
  file.reserve(kFileHeaderSize + dib.size());
  // The prepended file header holds "BM", the total file size, two reserved words, then the pixel
  // offset. Example: a 40-byte header at 8 bits per pixel puts the pixels at 14 + 40 + 1024 =
  // 1078.
  file += "BM";
  PutU32(file, static_cast<uint32_t>(dib.size() + kFileHeaderSize));
  PutU32(file, 0);  // both reserved words
  PutU32(file, static_cast<uint32_t>(kFileHeaderSize + headerSize + colourTable));
  file.append(dib);

  QByteArray bytes(file.data(), static_cast<qsizetype>(file.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // A read failure gives a null image, which DispatchDrop treats as no bitmap.
  QImageReader reader(&buffer, "BMP");
  return reader.read();
}

// ---------------------------------------------------------------------------
// TMOleDropTarget

bool TMOleDropTarget::IsOwnDrag(const QDropEvent* event, const QWidget* watched) {
  // A drag is this window's own only when its source is a widget in the same top-level window as
  // the watched widget. A drag with no source widget never counts as own.
  auto* source = qobject_cast<QWidget*>(event->source());
  return source && watched && source->window() == watched->window();
}

TMOleDropTarget::TMOleDropTarget(TMOleDragDrop* owner) : QObject(owner), owner_(owner) {}

TMOleDropTarget::~TMOleDropTarget() {
  // Revoking restores the control's earlier acceptDrops setting and removes the filters from its
  // widget tree.
  if (registered_) Revoke(registered_);
}

long TMOleDropTarget::DragEnter(const QMimeData* data, int keyState, QPoint pt, int& effect) {
  // result_ starts as a failure. Only an enabled target that finds something acceptable sets it to
  // S_OK.
  result_ = E_FAIL;
  lastPoint_ = pt;
  // A disabled target still records the refusal, so later moves and the drop are refused as well.
  if (!owner_->EnabledTarget) {
    effect = DROPEFFECT_NONE;
    lastEnterResult_ = result_;
    lastEffect_ = effect;
    return result_;
  }
  effect = DROPEFFECT_NONE;
  if (owner_->OnDragEnter) {
    owner_->OnDragEnter(this, data, keyState, pt, effect, formatEtc_);
    // The handler decides: any effect but none accepts the drag.
    if (effect != DROPEFFECT_NONE) result_ = S_OK;
  } else if (data) {
    for (const QString& format : data->formats()) {
      if (!owner_->Serves(DropFormatOf(*data, format))) continue;
      if (data->hasFormat(format)) {
        result_ = S_OK;
        effect = DROPEFFECT_COPY;
      }
      break;
    }
  }
  // Stored for later use: moves start from lastEffect_, and Drop requires lastEnterResult_ to be
  // S_OK.
  lastEnterResult_ = result_;
  lastEffect_ = effect;
  return result_;
}

long TMOleDropTarget::DragOver(int keyState, QPoint pt, int& effect) {
  lastPoint_ = pt;
  // Always returns S_OK. Acceptance was settled at enter, and the filter combines this result with
  // lastEnterResult_. The handler may still change the effect.
  if (owner_->OnDragOver) owner_->OnDragOver(this, keyState, pt, effect);
  return S_OK;
}

long TMOleDropTarget::DragLeave() {
  if (owner_->OnDragLeave) owner_->OnDragLeave(this);
  return S_OK;
}

long TMOleDropTarget::Drop(const QMimeData* data, int keyState, QPoint pt, int& effect) {
  result_ = E_FAIL;
  lastPoint_ = pt;
  // A drop requires an enabled target, an accepted DragEnter and non-null data.
  if (!owner_->EnabledTarget || lastEnterResult_ != S_OK || !data) {
    effect = DROPEFFECT_NONE;
    return result_;
  }
  // An OnDragDrop handler replaces the typed events entirely, and its effect alone decides
  // success.
  if (owner_->OnDragDrop) {
    owner_->OnDragDrop(this, data, keyState, pt, effect, formatEtc_);
    if (effect != DROPEFFECT_NONE) result_ = S_OK;
    return result_;
  }
  // result_ becomes S_OK only when DispatchDrop delivers something.
  DispatchDrop(*data);
  return result_;
}

// Walks the offered formats in their order and raises the event of every
// format that has one. Each kind of data is delivered once per drop, from
// the first format that offers it: the desktop often offers the same text
// in several charsets, or a link both as text/x-moz-url and text/uri-list.
void TMOleDropTarget::DispatchDrop(const QMimeData& data) {
  // One flag per TDropFormat value, indexed by the enum's integer value.
  bool done[6] = {};
  for (const QString& format : data.formats()) {
    TDropFormat kind = DropFormatOf(data, format);
    if (kind == TDropFormat::None || done[static_cast<int>(kind)] || !owner_->Serves(kind)) continue;
    switch (kind) {
      case TDropFormat::Text:
      case TDropFormat::HTML: {
        if (data.data(format).isEmpty()) break;  // the request gave nothing
        done[static_cast<int>(kind)] = true;
        result_ = S_OK;
        std::string text = DroppedText(data, format);
        if (kind == TDropFormat::Text)
          owner_->OnTextDrop(this, text);
        else
          owner_->OnHTMLDrop(this, text);
        break;
      }
      case TDropFormat::URL: {
        std::string url = DroppedURL(data, format);
        if (url.empty()) break;
        done[static_cast<int>(kind)] = true;
        result_ = S_OK;
        owner_->OnURLDrop(this, url);
        break;
      }
      case TDropFormat::Files: {
        std::vector<std::string> files = DroppedFiles(data);
        done[static_cast<int>(kind)] = true;
        result_ = S_OK;
        // Files count as delivered even when every entry was skipped. The drop then succeeds
        // without OnFileDrop being called.
        if (!files.empty()) owner_->OnFileDrop(this, files);
        break;
      }
      case TDropFormat::Bitmap: {
        QImage image = DroppedImage(data, format);
        if (image.isNull()) break;
        done[static_cast<int>(kind)] = true;
        result_ = S_OK;
        owner_->OnBitmapDrop(this, image);
        break;
      }
      case TDropFormat::None:
        break;
    }
    // An event handler may have freed the component's window; stop then.
    if (!owner_->DropControl()) break;
  }
}

void TMOleDropTarget::RaiseLeave() {
  // Clearing leavePending_ first turns any other queued leave for this drag into a no-op.
  leavePending_ = false;
  // A leave that comes after a drop, or with no prior enter, is not reported.
  if (!inside_) return;
  inside_ = false;
  DragLeave();
}

void TMOleDropTarget::Register(QWidget* control) {
  // Only one control is registered at a time; registering a new one releases the old.
  if (registered_) Revoke(registered_);
  registered_ = control;
  // Remembered so that Revoke can restore the control's own setting.
  hadAcceptDrops_ = control->acceptDrops();
  control->setAcceptDrops(true);
  Watch(control);
}

void TMOleDropTarget::Revoke(QWidget* control) {
  if (!control) return;
  Unwatch(control);
  control->setAcceptDrops(hadAcceptDrops_);
  if (registered_ == control) registered_ = nullptr;
  inside_ = false;
  leavePending_ = false;
}

void TMOleDropTarget::Watch(QWidget* widget) {
  // The filter covers the control's whole widget tree, so a drag over any child reaches this
  // target. The ChildAdded case in eventFilter extends the filter to widgets added later.
  widget->installEventFilter(this);
  for (QObject* child : widget->children())
    if (child && child->isWidgetType()) Watch(static_cast<QWidget*>(child));
}

void TMOleDropTarget::Unwatch(QWidget* widget) {
  widget->removeEventFilter(this);
  for (QObject* child : widget->children())
    if (child && child->isWidgetType()) Unwatch(static_cast<QWidget*>(child));
}

// The drop control and every widget inside it come here: a drag over any
// field of the drop control is a drag over the drop control, and the
// fields' own drop handling (inserting text at the caret) never runs.
//
// A drag that starts in a field of the same window (moving a selected word
// inside the body editor) is not a drop from another program: it is left to
// the fields, so that it moves the selection as the user expects instead of
// replacing a whole field with it.
bool TMOleDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // Returning false for the window's own drags lets the field under the mouse handle them as
      // usual.
      if (IsOwnDrag(static_cast<QDropEvent*>(event), static_cast<QWidget*>(watched))) return false;
      break;
    default:
      break;
  }
  switch (event->type()) {
    case QEvent::ChildAdded: {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child && child->isWidgetType()) Watch(static_cast<QWidget*>(child));
      return false;
    }
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      QWidget* widget = static_cast<QWidget*>(watched);
      QPoint pt = widget->mapToGlobal(drag->position().toPoint());
      int keyState = KeyState(drag->buttons(), drag->modifiers());
      // Qt sends a leave for the old field before the enter for the new one. While that leave is
      // pending, this enter is a move within the control: the pending leave is cancelled and no
      // second DragEnter is raised.
      if (inside_ && leavePending_) {
        // From one field of the drop control to the next: still over it.
        leavePending_ = false;
        int effect = lastEffect_;
        long result = DragOver(keyState, pt, effect);
        Answer(drag, lastEnterResult_ == S_OK ? result : E_FAIL, effect);
        return true;
      }
      int effect = DROPEFFECT_NONE;
      long result = DragEnter(drag->mimeData(), keyState, pt, effect);
      // Any other enter starts a new drag over the control.
      inside_ = true;
      leavePending_ = false;
      Answer(drag, result, effect);
      return true;
    }
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      QWidget* widget = static_cast<QWidget*>(watched);
      QPoint pt = widget->mapToGlobal(drag->position().toPoint());
      // Each move starts from the effect chosen at enter. A refused enter makes every move
      // refused, whatever the handler sets.
      int effect = lastEffect_;
      long result = DragOver(KeyState(drag->buttons(), drag->modifiers()), pt, effect);
      Answer(drag, lastEnterResult_ == S_OK ? result : E_FAIL, effect);
      return true;
    }
    case QEvent::DragLeave: {
      // Qt also reports leaving one field for the next; the leave counts
      // only when no field of the drop control is entered right after it.
      if (!inside_) return false;  // not ours: a drag of the window's own
      // The leave is queued rather than raised at once. If an enter from another field arrives
      // before the queued call runs, it clears leavePending_ and the call does nothing. Example:
      // dragging from one field into a neighbouring field of the control raises no DragLeave.
      if (leavePending_) return true;
      leavePending_ = true;
      QMetaObject::invokeMethod(
          this, [this] { if (leavePending_) RaiseLeave(); }, Qt::QueuedConnection);
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      QWidget* widget = static_cast<QWidget*>(watched);
      QPoint pt = widget->mapToGlobal(drop->position().toPoint());
      // The drag ends here, so no leave is reported after it.
      inside_ = false;
      leavePending_ = false;
      int effect = lastEffect_;
      long result = Drop(drop->mimeData(), KeyState(drop->buttons(), drop->modifiers()), pt, effect);
      Answer(drop, result, effect);
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// TMOleDragDrop

TMOleDragDrop::TMOleDragDrop(QObject* owner) : QObject(owner), target_(new TMOleDropTarget(this)) {}

// Releases the control, which gets its earlier acceptDrops back and loses the filters.
TMOleDragDrop::~TMOleDragDrop() { SetDropControl(nullptr); }

void TMOleDragDrop::SetDropControl(QWidget* control) {
  // Setting the same control again does nothing. Otherwise the old control is revoked and its
  // destroyed connection is dropped.
  if (control == dropControl_) return;
  if (dropControl_) target_->Revoke(dropControl_);
  QObject::disconnect(destroyedConnection_);
  dropControl_ = control;
  if (!control) return;
  // When the control is destroyed, only the pointer is cleared, so a later SetDropControl(nullptr)
  // revokes nothing.
  destroyedConnection_ = connect(control, &QObject::destroyed, this, [this] { dropControl_ = nullptr; });
  target_->Register(control);
}

bool TMOleDragDrop::Serves(TDropFormat format) const {
  // A kind is served exactly when its drop event has a handler. DragEnter and DispatchDrop skip
  // every other kind.
  switch (format) {
    case TDropFormat::Text:
      return static_cast<bool>(OnTextDrop);
    case TDropFormat::URL:
      return static_cast<bool>(OnURLDrop);
    case TDropFormat::HTML:
      return static_cast<bool>(OnHTMLDrop);
    case TDropFormat::Files:
      return static_cast<bool>(OnFileDrop);
    case TDropFormat::Bitmap:
      return static_cast<bool>(OnBitmapDrop);
    case TDropFormat::None:
      return false;
  }
  return false;
}
