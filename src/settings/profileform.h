#pragma once
// The profile operations of the settings window, on the values that its
// fields hold: loading a profile from the settings file, the value sets of
// "恢复默认配置" and of a new issuing authority, the mark scaling rule, the
// 23 writes of a save, the delete with its choice of the next active profile,
// and the template folder that "确定" chooses.
//
// Texts are code page 936 bytes; paths are UTF-8. The four standard font
// names are the session's, which loading a profile changes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/fonts.h"
#include "settings/inifile.h"

namespace profileform {

// The authority nature: 行政 (administrative) or 党委 (party committee).
enum class Nature { Administrative, Party };

// The values of the settings window's fields (visible and hidden).
struct Fields {
  std::string name;          // Edit1: the printing authority (印发机关)
  std::string markFont;      // ComboBox1 (fwzt)
  bool markBold = false;     // CheckBox1 "粗体" (fwbold)
  bool markBlue = false;     // CheckBox3 "蓝色" (fwblue)
  std::string markWidth;     // Edit4 (wtkd)
  std::string markSize;      // Edit2 (fontsize)
  std::string markScaling;   // Edit5 (fontbl)
  int thickness = 7;         // ComboBox9's selected index (hxcx); -1 for none
  std::string titleFont;     // ComboBox2, hidden (btzt, loaded only)
  std::string titleSize;     // Edit6, hidden (btsize)
  std::string bodyFont;      // ComboBox3, hidden (zwzt, loaded only)
  std::string bodySize;      // Edit7, hidden (zwsize)
  std::string top, foot, left, right;  // Edit8 to Edit11, hidden
  bool wps = false;          // RadioButton2 "WPS" checked, else RadioButton1 "Word"
  Nature nature = Nature::Administrative;  // RadioButton4 "行政" / RadioButton3 "党委", hidden
  bool barcode = false;      // CheckBox2 "添加到版记" (dytm)
  bool layout2012 = false;   // ComboBox10 "版式": "GB/T 9704-2012" (bs=2012), else "模板版式"
  bool partyStar = false;    // CheckBox4 "分隔线加五角星" (wjx=1)
  bool preprinted = false;   // CheckBox5 "红头纸套印" (tyzd=1)
  // "印章…": the seal's copy in the data folder (yz, "seals/…") and its
  // diameter in millimetres (yzzj, SealDiameter).
  std::string seal, sealDiameter;
  // ComboBox4 to ComboBox7: the standard-font boxes, which show the
  // standard names of 小标宋, 黑体, 仿宋 and 楷体.
  std::string xiaobiaosongBox, heitiBox, fangsongBox, kaitiBox;
};

// The values the window's fields carry when it is created.
Fields DesignValues();

// Sets the nature; a change of nature first gives the body size and the top
// and bottom margins that nature's defaults.
void SetNature(Fields& fields, Nature nature);

// Shows the four standard font names in the standard-font boxes.
void ShowStandardFonts(Fields& fields, const fonts::StandardFontNames& fontNames);

// "恢复默认配置": the Restore value set.
void Restore(Fields& fields, const fonts::StandardFontNames& fontNames);

// Adding an issuing authority: the New value set, the mark scaling rule last.
void NewAuthority(Fields& fields, std::string_view authority, const fonts::StandardFontNames& fontNames);

// The note under the layout box (UTF-8): the layout the profile uses and,
// for the template's own layout, what it does differently from GB/T
// 9704-2012.
const char* LayoutNote(bool layout2012);

// The mark scaling rule: the proposed scaling for a name of `bytes` bytes, or
// nothing for the lengths that keep the current value.
std::optional<std::string> MarkScaling(size_t bytes);

// The name typed into the input box without the blanks around it (the
// settings file could not tell them apart from the section line's own).
std::string TrimBlanks(std::string_view name);
// Why a profile name cannot be used, or nothing when it can: a name the
// settings file cannot hold as a section name, or the name of one of its
// reserved sections ("kvx", "jg"), whose keys a delete would erase.
std::optional<std::string> AuthorityNameProblem(std::string_view authority);

// The section names that are profiles, in file order.
std::vector<std::string> ProfileNames(const IniFile& ini);

// The profile box's text at the opening: the active profile's name, or empty
// when none is set. `section` receives the section the opening loads from.
std::string OpeningProfile(const IniFile& ini, std::string* section);
// The four standard font names a profile stores (empty where it stores none).
fonts::StandardFontNames StoredStandardFonts(const IniFile& ini, std::string_view section);

enum class LoadKind {
  Opening,      // fontbl defaults to "75"; the nature is not read
  Choice,       // a choice in the profile box: fontbl defaults to "0", then the mark scaling rule
  AfterDelete,  // fontbl defaults to "75"; no mark scaling rule
};

// Reads the profile's keys into the fields and the four standard font names
// (each with its current value as default), then shows those in the boxes.
// `boxText` is the profile box's text, for the mark scaling rule.
void Load(const IniFile& ini, std::string_view section, LoadKind kind, std::string_view boxText, Fields& fields,
          fonts::StandardFontNames& fontNames);

// The 23 writes of a save, in order: 22 profile keys into `section` and the
// active profile's name into "kvx"; then the page layout `bs` ("2012", or
// the key removed for the template's own), the party star `wjx` and
// pre-printed head paper `tyzd` ("1", or the key removed when off). A failed write stops the save with the
// error "Unable to write to %s"; the keys written before stay written.
void Save(IniFile& ini, std::string_view section, const Fields& fields, const fonts::StandardFontNames& fontNames);

// Whether "确定" saves under the profile box's text.
bool SavesOnConfirm(std::string_view boxText);

struct DeleteOutcome {
  std::vector<std::string> profiles;  // the profile box's new list
  std::string shown;                  // the profile box's new text
  bool loaded = false;                // whether the fields were loaded from `shown`
};

// "删除当前配置" after the user's confirmation: erases the section, lists the
// profiles again, and makes the active profile the one shown (the last one in
// file order when the deleted profile was active); with no profile left the
// active profile's key is deleted and `Edit1` is emptied.
DeleteOutcome Delete(IniFile& ini, std::string_view section, Fields& fields, fonts::StandardFontNames& fontNames);

// The question that asks to confirm a delete, and its caption.
std::string DeleteQuestion(std::string_view profile);
std::string DeleteCaption();

// The folder "确定" makes the template folder: the data folder for 行政, its
// "dang" folder for 党委.
std::string TemplateFolderFor(const std::string& dataFolder, Nature nature);

}  // namespace profileform
