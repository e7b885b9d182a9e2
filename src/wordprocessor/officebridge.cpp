// The module vellumark-office.so: the UNO side of the converter. Built with
// the headers that cppumaker makes from LibreOffice's type libraries and
// linked with LibreOffice's UNO runtime (CMakeLists.txt).
#include "wordprocessor/officebridge.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <mutex>
#include <rtl/bootstrap.hxx>

#include "platform/modules.h"

using namespace css;
using css::uno::Reference;
using rtl::OUString;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

std::mutex gMutex;
// Held for the life of the process and never destroyed: releasing remote
// references while the process ends would call into a bridge whose
// threads are going.
Reference<uno::XComponentContext>& gLocal = *new Reference<uno::XComponentContext>;
std::string& gConnectedPipe = *new std::string;
Reference<frame::XDesktop2>& gDesktop = *new Reference<frame::XDesktop2>;

OUString Ou(const std::string& utf8) { return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8); }
std::string Utf8(const OUString& s) { return OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr(); }

beans::PropertyValue Property(const char* name, const uno::Any& value) {
  beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

// This process's own UNO runtime, bootstrapped once from LibreOffice's
// fundamental settings (the folder found at build time).
Reference<uno::XComponentContext> LocalContext() {
  if (!gLocal.is()) {
    rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                        OUString("vnd.sun.star.pathname:" VELLUMARK_OFFICE_PROGRAM_DIR "/fundamentalrc"));
    gLocal = cppu::defaultBootstrap_InitialComponentContext();
  }
  return gLocal;
}

void Forget() {
  gDesktop.clear();
  gConnectedPipe.clear();
}

wp::OfficeCall Connect(const std::string& pipeName, std::string* detail) {
  if (gDesktop.is() && gConnectedPipe == pipeName) return wp::OfficeCall::Done;
  Forget();
  try {
    Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(LocalContext());
    Reference<uno::XComponentContext> remote(
        resolver->resolve(Ou("uno:pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext")), UNO_QUERY_THROW);
    gDesktop = frame::Desktop::create(remote);
    gConnectedPipe = pipeName;
    return wp::OfficeCall::Done;
  } catch (const uno::Exception& e) {
    if (detail) *detail = Utf8(e.Message);
  }
  Forget();
  return wp::OfficeCall::NotReached;
}

// After a failed call: the office still answering means the document was
// at fault; otherwise the office is gone.
wp::OfficeCall Classify() {
  try {
    if (gDesktop.is()) {
      gDesktop->getCurrentComponent();
      return wp::OfficeCall::DocumentFailed;
    }
  } catch (const uno::Exception&) {
  }
  Forget();
  return wp::OfficeCall::NotReached;
}

void CloseDocument(const Reference<lang::XComponent>& document) {
  if (!document.is()) return;
  try {
    Reference<util::XCloseable> closeable(document, UNO_QUERY);
    if (closeable.is()) {
      closeable->close(true);
    } else {
      document->dispose();
    }
  } catch (const uno::Exception&) {
  }
}

}  // namespace

VELLUMARK_MODULE_ENTRY wp::OfficeCall VellumarkOfficeConnect(const std::string& pipeName, std::string* detail) {
  std::lock_guard<std::mutex> lock(gMutex);
  try {
    return Connect(pipeName, detail);
  } catch (const uno::Exception& e) {
    // The local runtime could not be set up.
    if (detail) *detail = Utf8(e.Message);
    return wp::OfficeCall::NotReached;
  }
}

VELLUMARK_MODULE_ENTRY wp::OfficeCall VellumarkOfficeConvert(const std::string& pipeName, const std::string& inputUrl,
                                                             const std::string& outputUrl,
                                                             const std::string& filterName,
                                                             const std::string& titleUtf8, std::string* detail) {
  std::lock_guard<std::mutex> lock(gMutex);
  const wp::OfficeCall connected = Connect(pipeName, detail);
  if (connected != wp::OfficeCall::Done) return connected;
  Reference<lang::XComponent> document;
  try {
    uno::Sequence<beans::PropertyValue> load(4);
    beans::PropertyValue* l = load.getArray();
    l[0] = Property("Hidden", uno::Any(true));
    l[1] = Property("ReadOnly", uno::Any(true));
    l[2] = Property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE));
    l[3] = Property("UpdateDocMode", uno::Any(document::UpdateDocMode::NO_UPDATE));
    Reference<frame::XComponentLoader> loader(gDesktop, UNO_QUERY_THROW);
    document = loader->loadComponentFromURL(Ou(inputUrl), "_blank", 0, load);
    if (!document.is()) {
      if (detail) *detail = "the office loaded nothing";
      return Classify();
    }
    if (!titleUtf8.empty()) {
      Reference<document::XDocumentPropertiesSupplier> properties(document, UNO_QUERY);
      if (properties.is()) properties->getDocumentProperties()->setTitle(Ou(titleUtf8));
    }
    uno::Sequence<beans::PropertyValue> store(2);
    beans::PropertyValue* s = store.getArray();
    s[0] = Property("FilterName", uno::Any(Ou(filterName)));
    s[1] = Property("Overwrite", uno::Any(true));
    Reference<frame::XStorable>(document, UNO_QUERY_THROW)->storeToURL(Ou(outputUrl), store);
    CloseDocument(document);
    return wp::OfficeCall::Done;
  } catch (const uno::Exception& e) {
    if (detail) *detail = Utf8(e.Message);
  }
  CloseDocument(document);
  return Classify();
}

VELLUMARK_MODULE_ENTRY void VellumarkOfficeTerminate(const std::string& pipeName) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (Connect(pipeName, nullptr) == wp::OfficeCall::Done) {
    try {
      gDesktop->terminate();
    } catch (const uno::Exception&) {
      // The office ends as it terminates: the bridge goes with it.
    }
  }
  Forget();
}
