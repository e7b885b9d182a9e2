#pragma once
// A generation set-up for the tests: a data folder of its own with the
// template document and a profile, the command-line host with its messages
// collected, and the saved document read back.
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/gbk.h"
#include "support/docxreader.h"
#include "generation/commandlinehost.h"
#include "generation/generationrun.h"
#include "generation/requestfile.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "settings/inifile.h"
#include "support/testsession.h"
#include "wordprocessor/wordprocessor.h"


class TestHost : public CommandLineHost {
 public:
  TestHost(const Session& session, const RequestFile& request, std::string outPath, std::string stoppedPath)
      : CommandLineHost(session, request, std::move(outPath)), stoppedPath_(std::move(stoppedPath)) {}
  void ReportNoProfile() override {
    noProfile = true;
    CommandLineHost::ReportNoProfile();
  }
  bool ConfirmBarcode(const gen::BarcodePrefill& prefill) override {
    barcodeAsked = true;
    lastPrefill = prefill;
    return CommandLineHost::ConfirmBarcode(prefill);
  }
  // The preflight's warnings, kept; the run goes on as the command line's
  // does unless `goOnDespiteWarnings` is false (取消).
  bool ConfirmWarnings(const std::vector<std::string>& warnings) override {
    askedWarnings.push_back(warnings);
    return goOnDespiteWarnings && CommandLineHost::ConfirmWarnings(warnings);
  }
  void RunStopped(wp::Application&, wp::Document* document) override {
    stoppedWithDocument = document != nullptr;
    if (document) document->SaveAs(stoppedPath_);
  }
  std::vector<std::string> printed;
  std::vector<std::vector<std::string>> askedWarnings;
  bool goOnDespiteWarnings = true;
  bool noProfile = false, barcodeAsked = false, stoppedWithDocument = false;
  gen::BarcodePrefill lastPrefill;

 protected:
  void Print(const std::string& message) override { printed.push_back(message); }

 private:
  std::string stoppedPath_;
};

// A data folder with the template and the profile 示例市人民政府, and the
// session in it.
class GenerationFixture {
 public:
  GenerationFixture() : session(SessionIn(dir.path().toStdString())) {
    ReplaceFileAtomically(Path("free.kvx"), wp::EmbeddedTemplateBytes());
    session.fontNames.heiti = G("黑体");
    session.fontNames.kaiti = G("楷体_GB2312");
    session.fontNames.fangsong = G("仿宋_GB2312");
    session.fontNames.xiaobiaosong = G("方正小标宋简体");
    SetProfile("示例市人民政府");
    Ini().WriteString(profileName, "name", G("示例市人民政府办公厅"));
  }

  std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
  IniFile Ini() const { return IniFile(session.settingsPath); }
  void SetProfile(const std::string& utf8Name) {
    profileName = G(utf8Name);
    Ini().WriteString("kvx", "fwjg", profileName);
  }
  void SetKey(const char* key, const std::string& utf8Value) { Ini().WriteString(profileName, key, G(utf8Value)); }
  void WriteFile(const std::string& name, const std::string& bytes) const { ReplaceFileAtomically(Path(name), bytes); }

  // The request a window hands over for a request in JSON of 5 March 2026:
  // the request's own barcode switch, else `barcode`; a body line when the
  // JSON gives none, as a form that is filled in has (an empty body is
  // warned about before the run).
  DocumentRequest WindowRequest(const std::string& json, bool barcode = false) const {
    RequestFile file = ParseRequestFile(json, Path("request.json"), {2026, 3, 5});
    file.request.barcode = file.barcode.value_or(barcode);
    if (file.request.bodyLines.empty()) file.request.bodyLines = {G("现将有关事项通知如下。")};
    return file.request;
  }

  // Runs the generation for a request in JSON (attachment paths from the
  // data folder); the finished document, when there is one, in `docx`.
  struct Result {
    GenerationOutcome outcome = GenerationOutcome::NoProfile;
    std::string error;  // the message of the error that stopped the run
    std::unique_ptr<Docx> docx;
    std::unique_ptr<Docx> stopped;  // the document as the error left it
    std::unique_ptr<TestHost> host;
    RequestFile request;
  };
  Result Generate(const std::string& json, bool barcode = false, gen::CalendarDate today = {2026, 3, 5},
                  reg::Register* documentRegister = nullptr) {
    Result result;
    result.request = ParseRequestFile(json, Path("request.json"), today);
    result.request.request.barcode = result.request.barcode.value_or(barcode);
    if (adjustRequest) adjustRequest(result.request.request);
    const std::string out = Path("out.docx"), stopped = Path("stopped.docx");
    std::remove(out.c_str());
    std::remove(stopped.c_str());
    result.host = std::make_unique<TestHost>(session, result.request, out, stopped);
    result.host->goOnDespiteWarnings = goOnDespiteWarnings;
    try {
      result.outcome = RunGeneration(session, result.request.request, *result.host, today, documentRegister);
    } catch (const VmError& error) {
      result.error = error.what();
    }
    if (result.outcome == GenerationOutcome::Completed && result.error.empty()) result.docx = std::make_unique<Docx>(out);
    if (result.host->stoppedWithDocument) result.stopped = std::make_unique<Docx>(stopped);
    return result;
  }

  QTemporaryDir dir;
  Session session;
  std::string profileName;
  // Changes the parsed request before the run: values that the window can
  // hold but a request file refuses.
  std::function<void(DocumentRequest&)> adjustRequest;
  // The answer to the preflight's warnings: go on (继续生成) or cancel.
  bool goOnDespiteWarnings = true;
};
