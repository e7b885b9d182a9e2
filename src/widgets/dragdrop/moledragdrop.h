#pragma once
// MOleDragDrop: the drop component. It makes one widget of a window (and
// every field inside it) a drop target and turns the dropped data into
// simple events: text, URL, HTML, file list or bitmap.
//
// The desktop offers dropped data as MIME formats; they map onto the
// component's formats so:
//   text/plain, with or without a charset    text    OnTextDrop (code page 936)
//   text/x-moz-url                           URL     OnURLDrop  (code page 936)
//   text/uri-list holding one non-file URL   URL     OnURLDrop
//   text/uri-list holding file: URLs         files   OnFileDrop (local paths, UTF-8)
//   text/html                                HTML    OnHTMLDrop (code page 936)
//   application/x-qt-image, image/*          bitmap  OnBitmapDrop
// A bitmap offered as image/bmp (or image/x-bmp, image/x-ms-bmp) without
// its 14-byte file header, that is as a packed device-independent bitmap,
// is read with the file header put in front of it.
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QDropEvent;
class TMOleDragDrop;

// Drop effects, as the drag source and the target agree on them.
constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
constexpr int DROPEFFECT_LINK = 4;

// Key and button state of a drag (grfKeyState).
constexpr int MK_LBUTTON = 0x01;
constexpr int MK_RBUTTON = 0x02;
constexpr int MK_SHIFT = 0x04;
constexpr int MK_CONTROL = 0x08;
constexpr int MK_MBUTTON = 0x10;
constexpr int MK_ALT = 0x20;

// Results of the target's operations.
constexpr long S_OK = 0;
constexpr long E_FAIL = static_cast<long>(0x80004005L);

// Aspect and medium of a format description.
constexpr int DVASPECT_CONTENT = 1;
constexpr int TYMED_HGLOBAL = 1;
constexpr int TYMED_GDI = 16;

// One format description: the format asked for (its MIME name), the aspect,
// the index and the medium.
struct TFormatEtc {
  QString cfFormat = QStringLiteral("text/plain");
  int dwAspect = DVASPECT_CONTENT;
  int lindex = -1;
  int tymed = TYMED_HGLOBAL;
};

// The formats the component serves.
enum class TDropFormat { None, Text, URL, HTML, Files, Bitmap };

// The format that one offered MIME format stands for. text/uri-list is the
// URL format or the file list depending on what it holds, so the data
// object is needed.
TDropFormat DropFormatOf(const QMimeData& data, const QString& mimeFormat);

// The text of a dropped text format as code page 936 bytes, cut at its
// first NUL character. text/plain without a charset and text/html are read
// as UTF-8 when they are valid UTF-8, else as code page 936.
std::string DroppedText(const QMimeData& data, const QString& mimeFormat);

// The URL of text/x-moz-url (its first line) or of a text/uri-list holding
// one non-file URL, as code page 936 bytes; empty when there is none.
std::string DroppedURL(const QMimeData& data, const QString& mimeFormat);

// The local paths (UTF-8) of the file: URLs of a text/uri-list.
std::vector<std::string> DroppedFiles(const QMimeData& data);

// Reads a packed device-independent bitmap (a BITMAPINFOHEADER, the colour
// table and the pixels, without file header). Returns a null image when the
// bytes are not a readable bitmap.
QImage ImageFromPackedDib(std::string_view dib);

// The worker object: the drop target proper, an event filter on the drop
// control and every widget inside it. Sender of every event.
class TMOleDropTarget : public QObject {
  Q_OBJECT
 public:
  explicit TMOleDropTarget(TMOleDragDrop* owner);
  ~TMOleDropTarget() override;

  TMOleDragDrop* Owner() const { return owner_; }
  // The format description passed to OnDragEnter and OnDragDrop.
  TFormatEtc& FormatEtc() { return formatEtc_; }
  // The result of the last drag entry and of the operation in progress.
  long LastEnterResult() const { return lastEnterResult_; }
  long Result() const { return result_; }
  // Where the pointer was at the last drag event, in screen coordinates.
  QPoint LastPoint() const { return lastPoint_; }

  // The drop target's operations.
  long DragEnter(const QMimeData* data, int keyState, QPoint pt, int& effect);
  long DragOver(int keyState, QPoint pt, int& effect);
  long DragLeave();
  long Drop(const QMimeData* data, int keyState, QPoint pt, int& effect);

  // Makes `control` and the widgets inside it drop targets of this worker,
  // or stops that.
  void Register(QWidget* control);
  void Revoke(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool IsOwnDrag(const QDropEvent* event, const QWidget* watched);
  void Watch(QWidget* widget);
  void Unwatch(QWidget* widget);
  void RaiseLeave();
  void DispatchDrop(const QMimeData& data);

  TMOleDragDrop* owner_;
  TFormatEtc formatEtc_;
  long lastEnterResult_ = E_FAIL;
  long result_ = E_FAIL;
  int lastEffect_ = DROPEFFECT_NONE;
  QPoint lastPoint_;
  bool inside_ = false;        // a drag is over the drop control
  bool leavePending_ = false;  // left one field; maybe entering the next
  QPointer<QWidget> registered_;
  bool hadAcceptDrops_ = false;
};

// The drop component, owned by the window that places it.
class TMOleDragDrop : public QObject {
  Q_OBJECT
 public:
  using TDragEnterEvent = std::function<void(TMOleDropTarget* Sender, const QMimeData* aDataObj, int grfKeyState,
                                             QPoint pt, int& dwEffect, TFormatEtc& feFormat)>;
  using TDragOverEvent = std::function<void(TMOleDropTarget* Sender, int grfKeyState, QPoint pt, int& dwEffect)>;
  using TDragLeaveEvent = std::function<void(TMOleDropTarget* Sender)>;
  using TDragDropEvent = TDragEnterEvent;
  using TTextDropEvent = std::function<void(TMOleDropTarget* Sender, const std::string& aText)>;
  using TFileDropEvent = std::function<void(TMOleDropTarget* Sender, const std::vector<std::string>& aFiles)>;
  using TBitmapDropEvent = std::function<void(TMOleDropTarget* Sender, const QImage& aBitmap)>;

  explicit TMOleDragDrop(QObject* owner = nullptr);
  ~TMOleDragDrop() override;

  QWidget* DropControl() const { return dropControl_; }
  void SetDropControl(QWidget* control);

  bool EnabledTarget = true;
  TDragEnterEvent OnDragEnter;
  TDragOverEvent OnDragOver;
  TDragLeaveEvent OnDragLeave;
  TDragDropEvent OnDragDrop;
  TTextDropEvent OnTextDrop;
  TFileDropEvent OnFileDrop;
  TTextDropEvent OnURLDrop;
  TTextDropEvent OnHTMLDrop;
  TBitmapDropEvent OnBitmapDrop;

  TMOleDropTarget* Target() const { return target_; }

  // True when the format has an assigned event.
  bool Serves(TDropFormat format) const;

 private:
  QPointer<QWidget> dropControl_;
  QMetaObject::Connection destroyedConnection_;
  TMOleDropTarget* target_;
};
