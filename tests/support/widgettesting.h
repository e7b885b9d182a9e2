#pragma once
// Helpers for tests that drive windows: a temporary data folder, and an
// answerer for the modal windows that an operation opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/files.h"
#include "session/session.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << "{ \"" << list.join("\", \"").toStdString() << "\" }";
}

// Points $XDG_DATA_HOME at a fresh folder for the test's lifetime.
class TempDataHome : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    saved_ = qgetenv("XDG_DATA_HOME");
    hadSaved_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
  }
  void TearDown() override {
    if (hadSaved_) qputenv("XDG_DATA_HOME", saved_);
    else qunsetenv("XDG_DATA_HOME");
  }
  std::string Kvx() const { return (home_.path() + "/kvx").toStdString(); }
  std::string KvxFile(const std::string& name) const { return Kvx() + "/" + name; }
  // Puts a file into the data folder before the window starts.
  void Put(const std::string& name, std::string_view bytes) {
    QDir().mkpath(QString::fromStdString(Kvx()));
    ASSERT_EQ(ReplaceFileAtomically(KvxFile(name), bytes), 0);
  }
  // A template document already in place, so that start-up does not need
  // the carried one.
  void PutTemplate() { Put("free.kvx", "user template"); }

  QTemporaryDir home_;
  // The session a main window started here works in.
  Session session_;

 private:
  QByteArray saved_;
  bool hadSaved_ = false;
};

// While it lives, every modal window that opens is answered: message boxes
// are recorded and closed with their default button; other dialogs go to
// `answer` (which must close them), or are rejected.
class ModalAnswers {
 public:
  struct Box {
    QString caption, text;
    QMessageBox::Icon icon;
  };

  explicit ModalAnswers(std::function<void(QDialog*)> answer = {}) : answer_(std::move(answer)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }

  std::vector<Box> boxes;
  int dialogs = 0;

  QStringList Texts() const {
    QStringList texts;
    for (const auto& b : boxes) texts << b.text;
    return texts;
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_) return;
    last_ = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes.push_back({box->windowTitle(), box->text(), box->icon()});
      box->done(box->defaultButton() ? box->buttonRole(box->defaultButton()) : 0);
      if (box->isVisible()) box->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      ++dialogs;
      if (answer_) answer_(dialog);
      else dialog->reject();
    }
  }

  std::function<void(QDialog*)> answer_;
  QTimer timer_;
  QPointer<QWidget> last_;
};

// Presses the button captioned `caption` in the next message box that
// opens, keeping its text in `text`; a box without that button is closed.
inline void PressInNextMessageBox(const QString& caption, QString* text) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, caption, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    *text = box->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text() == caption) button->click();
    if (box->isVisible()) box->reject();
    poll->deleteLater();
  });
  poll->start();
}
