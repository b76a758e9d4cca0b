/*
 * Builds the menu of functions a button can be given, as a tree of named commands and submenus.
 * Command() makes the leaves, Popup() the branches, and Build() nests them into one template.
 * FunctionMenu() keeps that single template and lends it out read-only, with its texts in the
 * source language, so a caller who wants them translated works on a copy.
 */
#include "quillon/res/Menu144.h"

#include "platform/sys/MessageCatalog.h"

namespace res {

namespace {

using Item = ui::MenuItemTemplate;

// A leaf: it has an id to report, no flags and no children.
Item Command(const char* text, UINT id) { return Item{text, id, 0, {}}; }
// A branch: MF_POPUP marks it as a submenu, and its id is 0 because opening it issues no command.
// The children are taken by value and moved in, so nested calls can be written in place.
Item Popup(const char* text, std::vector<Item> children) { return Item{text, 0, MF_POPUP, std::move(children)}; }

ui::MenuTemplate Build() {
  ui::MenuTemplate menu;
  menu.id = kFunctionMenuId;
  // The top level holds a single item, KeyMenu, and the choices begin one level below it, so code
  // that pops up the list needs that submenu and not the menu itself. Ids are written out because
  // they do not follow the order shown: 中键 is 32869 but stands before 右键, 32868, and 音量加 is 32856
  // before 音量减, 32855. The run also has a gap at 32854. Take a choice by its id, never by its
  // position; for example CPI上切 is 32830, three submenus down.
  menu.items = {Popup(
      "KeyMenu", {
                     Command(N_("左键"), 32867),
                     Command(N_("中键"), 32869),
                     Command(N_("右键"), 32868),
                     Command(N_("前进"), 32870),
                     Command(N_("后退"), 32871),
                     Popup(N_("特殊按键"),
                           {
                               Command(N_("火力键"), 32825),
                               Command(N_("一键上网"), 32826),
                               Command(N_("瞄准键"), 32827),
                               Command(N_("飞梭滚轮"), 32828),
                               Popup("CPI",
                                     {
                                         Command(N_("CPI切换"), 32829),
                                         Command(N_("CPI上切"), 32830),
                                         Command(N_("CPI下切"), 32831),
                                     }),
                               Popup(N_("左右摇摆"),
                                     {
                                         Command(N_("左摇摆"), 32832),
                                         Command(N_("右摇摆"), 32833),
                                     }),
                               Popup(N_("电源键"),
                                     {
                                         Command(N_("关机"), 32834),
                                         Command(N_("睡眠"), 32835),
                                     }),
                           }),
                     Popup(N_("办公功能键"),
                           {
                               Command(N_("剪切"), 32836),
                               Command(N_("复制"), 32837),
                               Command(N_("粘贴"), 32838),
                               Command(N_("全选"), 32839),
                               Command(N_("查找"), 32840),
                               Command(N_("新建"), 32841),
                               Command(N_("打印"), 32842),
                               Command(N_("保存"), 32843),
                           }),
                     Popup(N_("Windows键"),
                           {
                               Command(N_("切换窗口"), 32844),
                               Command(N_("关闭窗口"), 32845),
                               Command(N_("资源管理器"), 32846),
                               Command(N_("运行"), 32847),
                               Command(N_("显示桌面"), 32848),
                               Command(N_("锁定电脑"), 32849),
                           }),
                     Popup(N_("多媒体键"),
                           {
                               Command(N_("播放/暂停"), 32850),
                               Command(N_("停止"), 32851),
                               Command(N_("上一首"), 32852),
                               Command(N_("下一首"), 32853),
                               Command(N_("音量加"), 32856),
                               Command(N_("音量减"), 32855),
                               Command(N_("静音"), 32857),
                           }),
                     Popup(N_("浏览器"),
                           {
                               Command(N_("浏览器主页"), 32858),
                               Command(N_("浏览器搜寻"), 32859),
                               Command(N_("浏览器前进"), 32860),
                               Command(N_("浏览器后退"), 32861),
                               Command(N_("浏览器停止"), 32862),
                               Command(N_("浏览器刷新"), 32863),
                               Command(N_("浏览器收藏夹"), 32864),
                           }),
                     Command(N_("组合键"), 32865),
                     Command(N_("按键关"), 32866),
                 })};
  return menu;
}

}  // namespace

const ui::MenuTemplate& FunctionMenu() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and each caller sees the same object.
  static const ui::MenuTemplate menu = Build();
  return menu;
}

}  // namespace res
