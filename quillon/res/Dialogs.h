#pragma once
// The configuration program's dialog templates, string table and the ids of the pictures the
// windows draw themselves. Control ids are grouped by the dialog that holds them; the pages
// and windows lay their controls out again in pixels when they initialise, so the template
// positions only matter for a control a window leaves where it is.

#include "platform/ui/Resources.h"

namespace res {

// Dialog templates.
constexpr int kAboutDialogId = 100;
constexpr int kMainDialogId = 102;
constexpr int kKeyPageId = 130;
constexpr int kAdvancedPageId = 131;
constexpr int kSystemPageId = 132;
constexpr int kSensitivityPageId = 133;
constexpr int kAssembleKeyDialogId = 145;
constexpr int kWarnDialogId = 214;

// Strings.
constexpr int kAboutMenuStringId = 101;  // "关于 Quillon(&A)..."

// Pictures.
constexpr unsigned kIconId = 147;              // "ICON": the program icon
constexpr unsigned kBackgroundBitmapId = 129;  // "BITMAP": the main window's skin
constexpr unsigned kMaskBitmapId = 178;        // "BITMAP": its shape, white outside
constexpr unsigned kDialogBitmapId = 183;      // "BITMAP": background of the small dialogs

// Main window (template 102).
namespace mainwnd {
constexpr int kKeyPageButton = 1000;
constexpr int kAdvancedPageButton = 1001;
constexpr int kSystemPageButton = 1002;
constexpr int kSensitivityPageButton = 1003;
constexpr int kProfile1Button = 1005;
constexpr int kProfile2Button = 1006;
constexpr int kApplyButton = 1010;
constexpr int kCancelButton = 1017;
constexpr int kOkButton = 1018;
constexpr int kUsbGrey = 1084;
constexpr int kWirelessGrey = 1085;
constexpr int kBatteryEmpty = 1086;
constexpr int kUsbGreen = 1087;
constexpr int kWirelessGreen = 1088;
constexpr int kBatteryUnknown = 1089;
constexpr int kBatteryRed = 1090;
constexpr int kBatteryYellow = 1091;
constexpr int kBatteryGreen1 = 1092;
constexpr int kBatteryGreen2 = 1093;
constexpr int kBatteryGreen3 = 1094;
constexpr int kBatteryGreen4 = 1095;
constexpr int kProgress = 1096;
// Not in the template: the window makes it (the status line in the progress bar's place).
constexpr int kStatusLine = 1097;
}  // namespace mainwnd

// Button assignment page (template 130).
namespace keypage {
constexpr int kFirstAssignButton = 1001;  // 1001..1012
// The six the page shows.
constexpr int kLeftButton = 1001;
constexpr int kRightButton = 1002;
constexpr int kMiddleButton = 1003;
constexpr int kCpiButton = 1004;
constexpr int kForwardButton = 1005;
constexpr int kBackButton = 1006;
constexpr int kLastAssignButton = 1012;
constexpr int kSaveButton = 1013;
constexpr int kModifyButton = 1014;
constexpr int kOpenButton = 1015;
constexpr int kNewButton = 1016;
}  // namespace keypage

// Advanced page (template 131).
namespace advanced {
constexpr int kResetButton = 1005;
constexpr int kBreathingBox = 1006;
constexpr int kProductEdit = 1026;
constexpr int kAddressEdit = 1033;
constexpr int kProductLabel = 1035;
constexpr int kAddressLabel = 1037;
constexpr int kProductHint = 1038;
constexpr int kAddressHint = 1039;
}  // namespace advanced

// System page (template 132).
namespace systempage {
constexpr int kSpeedSlider = 1041;
constexpr int kPrecisionBox = 1042;
constexpr int kVerticalSlider = 1044;
constexpr int kHorizontalSlider = 1045;
constexpr int kPageScrollBox = 1047;
constexpr int kDoubleClickSlider = 1049;
}  // namespace systempage

// Sensitivity page (template 133); level i (0..3) uses the i-th entry of each array.
namespace sensitivity {
constexpr int kRate125 = 1019;
constexpr int kRate500 = 1021;
constexpr int kRate1000 = 1022;
constexpr int kLevelBoxes[4] = {1006, 1007, 1008, 1009};
constexpr int kLevelSliders[4] = {1004, 1010, 1011, 1012};
constexpr int kLevelGroups[4] = {1075, 1076, 1077, 1078};
constexpr int kLevelValues[4] = {1079, 1080, 1081, 1029};
}  // namespace sensitivity

// Combination-key dialog (template 145).
namespace assemble {
constexpr int kTextEdit = 1026;
constexpr int kAltBox = 1027;
constexpr int kCtrlBox = 1028;
constexpr int kShiftBox = 1029;
constexpr int kWinBox = 1030;
constexpr int kClearButton = 1031;
constexpr int kOkButton = 1032;
constexpr int kCloseButton = 1074;
}  // namespace assemble

// Warning dialog (template 214).
namespace warn {
constexpr int kCancelButton = 1082;
constexpr int kOkButton = 1083;
}  // namespace warn

// Every template, the string table and menu 144, for a program's resource table, their texts
// translated by the program's message catalog when one is open.
void RegisterResources(ui::ResourceTable& table);
// One template by id; null for an id that is not a template of this program.
const ui::DialogTemplate* DialogTemplate(int id);

}  // namespace res
