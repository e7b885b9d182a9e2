// Seal pictures that a run cannot use: each stops the run before any number
// is taken, with a message that names the picture and says why, and no
// document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "settings/sealpicture.h"
#include "support/generationtesthost.h"
#include "support/sealpictures.h"

namespace {

// The tests below call Path, WriteFile, SetKey, Generate and Ini without qualification, through
// this fixture's bases.
class SealRefusals : public ::testing::Test, public GenerationFixture {};

TEST_F(SealRefusals, AnUnusableSealStopsTheRunBeforeAnyNumberIsTaken) {
  // The eight-byte PNG signature: broken.png passes a signature check and fails later as damaged
  // data, while large.png adds (4 << 20) + 1 = 4,194,305 bytes, one byte over 4 MiB.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
  WriteFile("broken.png", png + std::string(200, 'x'));
  WriteFile("large.png", png + std::string((4 << 20) + 1, '\0'));
  WriteFile("text.png", "这不是图片\n");
  // linked.svg points through xlink:href at a file outside itself, and entity.svg declares a DTD
  // entity; both are expected to give the same refusal.
  WriteFile("linked.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
      <image xlink:href="file:///etc/passwd" width="10" height="10"/></svg>)");
  WriteFile("entity.svg", R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaa">]><svg xmlns="http://www.w3.org/2000/svg">&a;</svg>)");
  WriteFile("notsvg.svg", "<html><body><svg/></body></html>");
  ASSERT_TRUE(WriteSealPng(QString::fromStdString(Path("good.png"))));
  // The folder and the FIFO carry a .png name, so only their file type can refuse them; mkfifo
  // returns 0 on success.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("folder.png"))));
  ASSERT_EQ(::mkfifo(Path("fifo.png").c_str(), 0600), 0);
  const std::string order = R"({"kind": "order", "orderNumber": "1", "signerTitle": "市长", "signerName": "张三", )";
  const std::string document = R"({"seal": true, "agencyCode": "示政发", "serialNumber": "7", )";
  const struct {
    const char* name;
    std::string picture, diameter;  // the profile's seal and its diameter
    std::string request;
    const char* says;
  } cases[] = {
      {"no seal in the profile", "", "", document + R"("body": "正文。"})", "还没有印章图片"},
      {"missing file", "gone.png", "", document + R"("body": "正文。"})", "文件不存在"},
      {"broken PNG", "broken.png", "", document + R"("body": "正文。"})", "PNG 图片已损坏"},
      {"over the size limit", "large.png", "", document + R"("body": "正文。"})", "大于 4 MB"},
      {"not a picture", "text.png", "", document + R"("body": "正文。"})", "不是 PNG 或 SVG"},
      {"SVG that links a file", "linked.svg", "", document + R"("body": "正文。"})", "引用了文件以外的内容"},
      {"SVG that declares an entity", "entity.svg", "", document + R"("body": "正文。"})", "引用了文件以外的内容"},
      {"HTML named .svg", "notsvg.svg", "", document + R"("body": "正文。"})", "不是 PNG 或 SVG"},
      {"a folder", "folder.png", "", document + R"("body": "正文。"})", "文件夹"},
      {"a FIFO", "fifo.png", "", document + R"("body": "正文。"})", "不是普通文件"},
      {"diameter out of range", "good.png", "70", document + R"("body": "正文。"})", "印章直径应为 30 至 60"},
      {"joint issuing without the joint authorities' seals", "good.png", "",
       document + R"("jointAuthorities": ["示例市财政局"], "body": "正文。"})", "须为每个联合发文机关给出印章图片"},
      {"signature seal from a URL", "", "", order + R"("signatureSeal": "http://example.com/seal.png", "body": "正文。"})",
       "不能是网址"},
  };
  // Both profile keys are set again for every case, so an empty string clears the previous case's
  // picture or diameter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetKey(seal::kPictureKey, c.picture);
    SetKey(seal::kDiameterKey, c.diameter);
    const auto r = Generate(c.request);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // Every refusal must add 文档未生成, leave no docx in memory or on disk, and leave serial 7
    // unstored; this shows the seal checks run before numbering.
    EXPECT_NE(r.error.find("文档未生成"), std::string::npos) << r.error;
    EXPECT_EQ(r.docx, nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("out.docx"))));
    // No serial number stored for the agency code.
    EXPECT_EQ(Ini().ReadString("jg", G("示政发"), ""), "");
  }
  // The good picture passes the same way.
  SetKey(seal::kPictureKey, "good.png");
  // An empty diameter leaves the key out, so the default diameter is used, and the run then stores
  // serial 7.
  SetKey(seal::kDiameterKey, "");
  EXPECT_EQ(Generate(document + R"("body": "正文。"})").error, "");
  EXPECT_EQ(Ini().ReadString("jg", G("示政发"), ""), "7");
}

}  // namespace

namespace {

// The request file's seal fields: pictures beside the request, one per
// joint authority, only with the kinds that print them, and read back as
// written.
TEST(SealRequestFields, ParsedCheckedAndWrittenBack) {
  const gen::CalendarDate today{2026, 3, 5};
  const RequestFile joint = ParseRequestFile(
      R"({"seal": true, "jointAuthorities": ["示例市财政局", "示例市教育局"], "jointSeals": ["a.png", "/srv/b.svg"]})",
      "/data/requests/r.json", today);
  EXPECT_TRUE(joint.request.seal);
  // a.png is resolved against the request file's folder /data/requests, and the absolute
  // /srv/b.svg is kept.
  EXPECT_EQ(joint.request.jointSeals, (std::vector<std::string>{"/data/requests/a.png", "/srv/b.svg"}));
  // The written request is read back from another folder, yet the paths stay the same, because
  // they were written out already resolved.
  const RequestFile again = ParseRequestFile(RequestFileJson(joint.request, nullptr), "/elsewhere/r.json", today);
  EXPECT_TRUE(again.request.seal);
  EXPECT_EQ(again.request.jointSeals, joint.request.jointSeals);
  const RequestFile order =
      ParseRequestFile(R"({"kind": "order", "orderNumber": "3", "signatureSeal": "sig.png"})", "/r/o.json", today);
  // sig.png is resolved against /r; reading it back from /x below still gives /r/sig.png.
  EXPECT_EQ(order.request.signatureSeal, "/r/sig.png");
  EXPECT_EQ(ParseRequestFile(RequestFileJson(order.request, nullptr), "/x/o.json", today).request.signatureSeal,
            "/r/sig.png");

  const struct {
    const char* json;
    const char* refusal;
  } refused[] = {
      {R"({"seal": true, "jointAuthorities": ["示例市财政局"], "jointSeals": ["a.png", "b.png"]})", "one picture for each"},
      {R"({"jointAuthorities": ["示例市财政局"], "jointSeals": ["a.png"]})", "needs \"seal\": true"},
      {R"({"seal": "yes"})", "must be true or false"},
      {R"({"seal": true, "jointAuthorities": ["示例市财政局"], "jointSeals": [""]})", "must name a picture"},
      {R"({"kind": "minutes", "meetingName": "常务会议", "seal": true})", "is not used by the kind"},
      {R"({"kind": "order", "orderNumber": "3", "seal": true})", "is not used by the kind"},
      {R"({"signatureSeal": "sig.png"})", "is not used by the kind"},
      {R"({"kind": "order", "orderNumber": "3", "signatureSeal": 5})", "must be a picture's path"},
  };
  // ADD_FAILURE is used instead of FAIL so that an accepted case does not stop the rest of the
  // loop.
  for (const auto& c : refused) {
    try {
      ParseRequestFile(c.json, "/r/x.json", today);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const VmError& error) {
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
  }
}

}  // namespace
