#pragma once
// The worked example of the barcode record, as the barcode window receives
// it and as the record it confirms, with the payload it gives.
#include <string>

#include "barcode/barcoderecord.h"
#include "platform/codepage.h"

// The example's payload in UTF-8; in code page 936 it is 139 bytes.
inline constexpr char kExampleBarcodePayload[] =
    "GB0626-2005^ZX000124^示例市人民政府^通知^示政〔2013〕5号^各区人民政府^关于示例工作的通知^无^特急^"
    "20130305^^示例市人民政府办公厅^20130306^^|";

inline BarcodePrefill ExampleBarcodePrefill() {
  BarcodePrefill p;
  p.number = "ZX000124";
  p.issuer = cp936::FromUtf8("示例市人民政府");
  p.kind = cp936::FromUtf8("通知");
  p.documentNumber = cp936::FromUtf8("示政〔2013〕5号");
  p.recipients = cp936::FromUtf8("各区人民政府");
  p.title = cp936::FromUtf8("关于示例工作的通知");
  p.secrecy = cp936::FromUtf8("无");
  p.period = "";
  p.urgency = cp936::FromUtf8("特急");
  p.date = "20130305";
  p.printingAuthority = cp936::FromUtf8("示例市人民政府办公厅");
  p.today = "20130306";
  return p;
}

// The record of the example: the prefill's texts, the printing authority
// as the maker, no release level and no custom field.
inline BarcodeRecord ExampleBarcodeRecord() {
  const BarcodePrefill p = ExampleBarcodePrefill();
  BarcodeRecord r;
  r.number = p.number;
  r.issuer = p.issuer;
  r.kind = p.kind;
  r.documentNumber = p.documentNumber;
  r.recipients = p.recipients;
  r.title = p.title;
  r.secrecy = p.secrecy;
  r.period = p.period;
  r.urgency = p.urgency;
  r.date = p.date;
  r.maker = p.printingAuthority;
  r.makeDate = p.today;
  return r;
}
