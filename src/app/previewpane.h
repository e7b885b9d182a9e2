#pragma once
// The page preview beside the main window's form: the document as it will
// print, made by a dry run (generation/previewrun.h) about 300 ms after the
// last change, on a worker thread, and shown with Qt PDF. The page and the
// scroll position stay across updates; a line under the pages gives their
// number, says when the office starts, or why the document could not be
// made.
#include <QByteArray>
#include <QWidget>
#include <functional>

#include "generation/documentrequest.h"
#include "session/session.h"

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QThread;
class QTimer;

class PreviewPane : public QWidget {
  Q_OBJECT
 public:
  using RequestSource = std::function<DocumentRequest()>;
  // `session` is copied at each run: the settings window may change it
  // meanwhile. `request` gives the form's request as it stands.
  PreviewPane(const Session& session, RequestSource request, QWidget* parent = nullptr);
  ~PreviewPane() override;

  // A field changed: the preview follows once the typing pauses.
  void Schedule();
  // Starts an update now (at start, and when the pane is shown again).
  void UpdateNow();

  int PageCount() const;
  QString StatusText() const;
  QPdfView* View() const { return view_; }
  // How many updates have been shown (made or failed); tests wait on it.
  int UpdatesShown() const { return updatesShown_; }

 signals:
  void updated();

 private:
  void Start();
  void Show(const std::string& pdf, const std::string& message);
  void RestorePosition();

  const Session& session_;
  RequestSource request_;
  QTimer* timer_;
  QLabel* status_;
  QPdfView* view_;
  QPdfDocument* document_;
  QBuffer* buffer_ = nullptr;
  QByteArray bytes_;
  QThread* worker_ = nullptr;
  bool again_ = false;  // a change came while a run was working
  int updatesShown_ = 0;
  // Where the reader was, put back once the new pages are laid out.
  int keptPage_ = 0, keptVertical_ = 0, keptHorizontal_ = 0;
  bool restorePending_ = false;
};
