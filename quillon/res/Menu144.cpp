/*
 * Builds one menu template as a tree in which plain entries carry a command id and popups carry
 * children. Command and Popup make the two sorts of item, Build nests them into the finished tree,
 * and FunctionMenu hands out a single shared copy of it. Entries appear in the order they are
 * written, and the ids do not follow that order, so neither can be worked out from the other.
 */
#include "quillon/res/Menu144.h"

namespace res {

namespace {

using Item = ui::MenuItemTemplate;

// A leaf: flags 0 and no children. Its id must differ from that of every other entry, because the
// id is what tells one choice from another.
Item Command(const char* text, UINT id) { return Item{text, id, 0, {}}; }
// The id stays 0 because opening a submenu chooses no command; MF_POPUP marks the item as one that
// has children. The vector is taken by value and moved into the item, which saves a deep copy of
// the subtree at each level.
Item Popup(const char* text, std::vector<Item> children) { return Item{text, 0, MF_POPUP, std::move(children)}; }

ui::MenuTemplate Build() {
  ui::MenuTemplate menu;
  menu.id = kFunctionMenuId;
  // The outer list has one entry, so the functions are children of that first item, not top-level
  // items. Keep each id with its text when moving entries: the middle button (32869) is listed
  // before the right one (32868), and volume up (32856) before volume down (32855). 32854 is not
  // used.
  menu.items = {
      Popup("KeyMenu", {
                           Command("左键", 32867),
                           Command("中键", 32869),
                           Command("右键", 32868),
                           Command("前进", 32870),
                           Command("后退", 32871),
                           Popup("特殊按键",
                                 {
                                     Command("火力键", 32825),
                                     Command("一键上网", 32826),
                                     Command("瞄准键", 32827),
                                     Command("飞梭滚轮", 32828),
                                     Popup("CPI",
                                           {
                                               Command("CPI切换", 32829),
                                               Command("CPI上切", 32830),
                                               Command("CPI下切", 32831),
                                           }),
                                     Popup("左右摇摆",
                                           {
                                               Command("左摇摆", 32832),
                                               Command("右摇摆", 32833),
                                           }),
                                     Popup("电源键",
                                           {
                                               Command("关机", 32834),
                                               Command("睡眠", 32835),
                                           }),
                                 }),
                           Popup("办公功能键",
                                 {
                                     Command("剪切", 32836),
                                     Command("复制", 32837),
                                     Command("粘贴", 32838),
                                     Command("全选", 32839),
                                     Command("查找", 32840),
                                     Command("新建", 32841),
                                     Command("打印", 32842),
                                     Command("保存", 32843),
                                 }),
                           Popup("Windows键",
                                 {
                                     Command("切换窗口", 32844),
                                     Command("关闭窗口", 32845),
                                     Command("资源管理器", 32846),
                                     Command("运行", 32847),
                                     Command("显示桌面", 32848),
                                     Command("锁定电脑", 32849),
                                 }),
                           Popup("多媒体键",
                                 {
                                     Command("播放/暂停", 32850),
                                     Command("停止", 32851),
                                     Command("上一首", 32852),
                                     Command("下一首", 32853),
                                     Command("音量加", 32856),
                                     Command("音量减", 32855),
                                     Command("静音", 32857),
                                 }),
                           Popup("浏览器",
                                 {
                                     Command("浏览器主页", 32858),
                                     Command("浏览器搜寻", 32859),
                                     Command("浏览器前进", 32860),
                                     Command("浏览器后退", 32861),
                                     Command("浏览器停止", 32862),
                                     Command("浏览器刷新", 32863),
                                     Command("浏览器收藏夹", 32864),
                                 }),
                           Command("组合键", 32865),
                           Command("按键关", 32866),
                       })};
  return menu;
}

}  // namespace

const ui::MenuTemplate& FunctionMenu() {
  // Built on the first call, and only once even if threads race for it, so the returned reference
  // stays valid until the program's static objects are destroyed.
  static const ui::MenuTemplate menu = Build();
  return menu;
}

}  // namespace res
