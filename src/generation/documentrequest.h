#pragma once
// The values that one generation run takes from the main window at the
// moment "输出到Word >>" is pressed (or from a request file on the command
// line). Texts are code page 936 bytes, exactly as the controls hold them.
#include <array>
#include <string>
#include <vector>

#include "generation/documentkind.h"

// A signer of an order: the title (职务, in full) and the name, code page
// 936.
struct OrderSigner {
  std::string title, name;
  bool operator==(const OrderSigner&) const = default;
};

struct DocumentRequest {
  // The kind of document (文种格式): the 文件 format or a special format.
  gen::Kind kind = gen::Kind::Document;
  std::string secrecyLevel;   // ComboBox13
  std::string secrecyPeriod;  // ComboBox14
  std::string urgency;        // ComboBox15
  std::string agencyCode;     // ComboBox1
  std::string numberYear;     // Edit1
  std::string serialNumber;   // Edit4
  // Date of writing as the three boxes' texts (ComboBox10..12), and their
  // selected item positions (-1 when the text was typed), which the barcode
  // record takes.
  std::string dateYear, dateMonth, dateDay;
  int dateYearIndex = -1, dateMonthIndex = -1, dateDayIndex = -1;
  std::string title;           // Edit7
  std::string mainRecipients;  // Edit11
  std::string copyRecipients;  // Edit9
  std::vector<std::string> attachmentNames;     // lines of fj
  std::array<std::string, 10> attachmentPaths;  // lines 1..10 of fj2, file-system bytes (UTF-8)
  std::string note;                // Edit5
  std::vector<std::string> bodyLines;  // Memo2's lines after body-line trimming
  std::string printingDate;        // Edit12
  std::string copies;              // Edit10
  bool barcode = false;            // CheckBox1
  // The copy number (份号) as typed: empty, or one to six digits.
  std::string copyNumber;
  // The signers (签发人) of a document to a higher authority, in order
  // (qfbox, its names separated by "、"); none for other documents.
  std::vector<std::string> signers;
  // The authorities issuing the document jointly with the active profile's,
  // in order after it (one a line in the window's 联合发文机关 field).
  std::vector<std::string> jointAuthorities;
  // An order's number (digits), its word ("令" when empty, or "命令"), and
  // its signer's title (职务) and name.
  std::string orderNumber, orderWord, signerTitle, signerName;
  // A joint order's further signers, one a row under the first, in order.
  std::vector<OrderSigner> jointSigners;
  // The minutes' meeting name, and the units and names present, on leave
  // and attending, as typed.
  std::string meetingName, present, onLeave, attending;
  // Seals (加盖印章): the active profile's seal on its signature; the joint
  // authorities' seal pictures, one for each, in their order (file-system
  // paths); an order's signer's signature seal picture.
  bool seal = false;
  std::vector<std::string> jointSeals;
  std::string signatureSeal;
};
