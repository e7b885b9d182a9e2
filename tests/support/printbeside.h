#pragma once
// Documents printed in one LibreOffice run, each PDF kept beside its
// document (x.docx → x.pdf) for a person to look at.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "wordprocessor/desktop.h"

// Fills `pdfs` with each document's PDF, by the document's path.
inline void PrintBesideEachDocument(const std::vector<std::string>& documents,
                                    std::map<std::string, std::string>& pdfs) {
  const wp::ConversionResult printed = wp::ConvertWithLibreOffice(documents, "pdf");
  ASSERT_EQ(printed.failure, wp::ConversionFailure::None) << "LibreOffice is needed to print the documents";
  for (size_t i = 0; i < documents.size(); ++i) {
    pdfs[documents[i]] = printed.outputs[i];
    const std::string& path = documents[i];
    ASSERT_EQ(ReplaceFileAtomically(path.substr(0, path.size() - 4) + "pdf", printed.outputs[i]), 0);
  }
}
