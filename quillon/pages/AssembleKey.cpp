#include "quillon/pages/AssembleKey.h"

#include "platform/ui/PaintDC.h"
#include "quillon/res/Dialogs.h"
#include "quillon/settings/ButtonFunctions.h"

namespace pages {

using namespace res::assemble;

namespace {

// The bit goes into modifiers_, and the name is both the caption inserted in the text and the
// string searched for when the box is unticked.
struct ModifierBox {
  int id;
  std::uint8_t bit;
  std::string_view name;
  int width;  // pixels: the picture and the whole caption, up to the next box
};
// The order is shared with boxes_ and with the indexes returned by ModifierBoxOfKey, so all three
// must change together.
constexpr ModifierBox kModifiers[4] = {
    {kCtrlBox, 0x01, "Ctrl", 52},
    {kShiftBox, 0x02, "Shift", 58},
    {kAltBox, 0x04, "Alt", 50},
    {kWinBox, 0x08, "Win", 54},
};

constexpr COLORREF kTextColor = RGB(255, 255, 0);
constexpr COLORREF kTextFill = RGB(0, 0, 0);

// The keys of one side of the keyboard that stand for a modifier (left and right Shift, Ctrl,
// Alt and the two Win keys). Their key codes would be the modifier's bit, which as a key is
// another key altogether (Win would type E), so they tick their box instead.
std::optional<size_t> ModifierBoxOfKey(UINT virtualKey) {
  switch (virtualKey & 0xFF) {
    case VK_LCONTROL:
    case VK_RCONTROL: return 0;
    case VK_LSHIFT:
    case VK_RSHIFT: return 1;
    case VK_LMENU:
    case VK_RMENU: return 2;
    case VK_LWIN:
    case VK_RWIN: return 3;
    default: return std::nullopt;
  }
}

void EraseAll(std::string& text, std::string_view part) {
  // The search resumes where the last piece was cut out, and the text shrinks each time, so the
  // loop ends. The part must not be empty, or it would match forever.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

constexpr CPoint kTitleAt(10, 8);

}  // namespace

AssembleKey::AssembleKey(CWnd* parent) : CDialogEx(res::kAssembleKeyDialogId, parent) {
  // The size is in tenths of a point, so 150 is 15 points.
  titleFont_.CreatePointFont(150, "楷体");
  textBrush_.CreateSolidBrush(kTextFill);
}

void AssembleKey::DoDataExchange(CDataExchange* dx) {
  CDialogEx::DoDataExchange(dx);
  for (size_t i = 0; i < boxes_.size(); ++i) DDX_Control(dx, kModifiers[i].id, boxes_[i]);
  DDX_Control(dx, kOkButton, okButton_);
  DDX_Control(dx, kClearButton, clearButton_);
  DDX_Control(dx, kCloseButton, closeButton_);
}

BOOL AssembleKey::OnInitDialog() {
  CDialogEx::OnInitDialog();
  background_.LoadBitmap(res::kDialogBitmapId);
  // Only the captions show, over the button places of the background picture.
  for (controls::CAlphaButton* button : {&okButton_, &clearButton_}) {
    button->fillAlpha = 0;
    button->frameAlpha = 0;
    button->ShowWindow(SW_SHOW);
  }
  closeButton_.SetNormalImage(186, "PNG");
  closeButton_.SetHoverImage(185, "PNG");
  closeButton_.SetPressedImage(187, "PNG");
  closeButton_.SetDisabledImage(184, "PNG");
  for (size_t i = 0; i < boxes_.size(); ++i) {
    controls::PNGCheckRadio& box = boxes_[i];
    box.UseSkinPictures();
    CRect placed;
    box.GetWindowRect(&placed);
    // GetWindowRect gives screen coordinates while MoveWindow expects the dialog's client
    // coordinates. Position and height are kept; only the width changes, to fit the caption.
    ScreenToClient(&placed);
    box.MoveWindow(placed.left, placed.top, kModifiers[i].width, placed.Height());
  }
  return TRUE;
}

void AssembleKey::OnPaint() {
  CPaintDC dc(this);
  if (background_.IsCreated()) {
    CDC source;
    source.CreateCompatibleDC(&dc);
    CBitmap* old = source.SelectObject(&background_);
    const CSize size = background_.GetSize();
    dc.BitBlt(0, 0, size.cx, size.cy, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
  }
  CRect client;
  GetClientRect(&client);
  client.left += kTitleAt.x;
  client.top += kTitleAt.y;
  CFont* old = dc.SelectObject(&titleFont_);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.DrawText(sys::Translate(kAssembleKeyTitle), &client, DT_SINGLELINE | DT_END_ELLIPSIS);
  dc.SelectObject(old);
}

CBrush* AssembleKey::OnCtlColor(CDC* dc, CWnd* control, UINT ctlType) {
  if (control && control->GetDlgCtrlID() == kTextEdit) {
    dc->SetTextColor(kTextColor);
    dc->SetBkMode(TRANSPARENT);
    return &textBrush_;
  }
  return CDialogEx::OnCtlColor(dc, control, ctlType);
}

BOOL AssembleKey::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->hwnd == m_hWnd || IsChild(FromHandle(msg->hwnd)))) {
    // The message still goes on to the base class afterwards; capturing does not consume the key.
    CaptureKey(static_cast<UINT>(msg->wParam));
  }
  return CDialogEx::PreTranslateMessage(msg);
}

BOOL AssembleKey::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    for (size_t i = 0; i < boxes_.size(); ++i) {
      if (id == kModifiers[i].id) {
        OnModifierBox(i);
        return TRUE;
      }
    }
    switch (id) {
      case kOkButton: OnConfirm(); return TRUE;
      case kClearButton: OnClear(); return TRUE;
      case kCloseButton: OnClose(); return TRUE;
      default: break;
    }
  }
  return CDialogEx::OnCommand(wParam, lParam);
}

std::string AssembleKey::Text() const {
  CWnd* edit = GetDlgItem(kTextEdit);
  return edit ? edit->GetWindowText() : std::string();
}

void AssembleKey::SetText(const std::string& text) {
  if (CWnd* edit = GetDlgItem(kTextEdit)) edit->SetWindowText(text);
}

void AssembleKey::CaptureKey(UINT virtualKey) {
  std::string text = Text();
  const settings::KeyUsage usage = settings::VirtualKeyToUsage(virtualKey);
  lastKeyCode_ = usage.code;
  lastKeyName_ = usage.name;

  if (const auto box = ModifierBoxOfKey(virtualKey)) {
    controls::PNGCheckRadio& control = boxes_[*box];
    if (control.state != controls::PNGCheckRadio::kChecked) {
      control.state = controls::PNGCheckRadio::kChecked;
      control.Invalidate(FALSE);
      OnModifierBox(*box);
    }
    return;
  }

  if (keyCount_ == 0) {
    text = text.empty() ? std::string(usage.name) : text + "+" + std::string(usage.name);
    firstKey_ = usage.code;
    keyCount_ = 1;
  } else if (keyCount_ == 1) {
    if (!usage.name.empty()) {
      text += "+" + std::string(usage.name);
      secondKey_ = usage.code;
    }
    keyCount_ = 2;
  }
  SetText(text);
}

void AssembleKey::OnModifierBox(size_t box) {
  const ModifierBox& m = kModifiers[box];
  std::string text = Text();
  const std::string name(m.name);
  if (boxes_[box].state == controls::PNGCheckRadio::kChecked) {
    if (text.empty()) {
      text = name;
      // An empty text means no modifier is shown, so the bits are assigned afresh and not added
      // to.
      modifiers_ = m.bit;
    } else if (!(modifiers_ & m.bit)) {
      // Ticking Ctrl and then Shift gives "Shift+Ctrl". The bit test above keeps a name from being
      // added twice.
      text = name + "+" + text;
      modifiers_ |= m.bit;
    }
  } else if (!text.empty()) {
    // The separator has to go with the name. A leading name takes the "+" after it, so
    // "Ctrl+Shift+C" becomes "Shift+C"; a later one takes the "+" before it, so "Shift+Ctrl+C"
    // also becomes "Shift+C". A name standing alone has no "+" to match, so the text is cleared.
    if (text.starts_with(name)) {
      if (text == name) {
        text.clear();
      } else {
        EraseAll(text, name + "+");
      }
    } else {
      EraseAll(text, "+" + name);
    }
    modifiers_ &= static_cast<std::uint8_t>(~m.bit);
  }
  SetText(text);
}

void AssembleKey::OnConfirm() {
  const std::string text = Text();
  // From the top byte down: 0x02, the modifier bits, the first key and the second key. Ctrl and
  // Alt (0x01 | 0x04) with first key code 0x04 and no second key give 0x02050400.
  resultCode_ = 0x02000000u | std::uint32_t{modifiers_} << 16 | std::uint32_t{firstKey_} << 8 | secondKey_;
  resultText_ = text;
  // Reset empties the text and zeroes the key fields, so both results must be taken before it. It
  // leaves the results themselves alone.
  Reset();
  EndDialog(IDOK);
}

void AssembleKey::OnClear() {
  // Also drops a result left from an earlier confirmation, while the dialog stays open for a new
  // combination.
  Reset();
  ResetResult();
}

void AssembleKey::OnClose() {
  Reset();
  // Leaves code 0, which tells the caller that there is nothing to apply.
  ResetResult();
  EndDialog(IDCANCEL);
}

void AssembleKey::Reset() {
  SetText("");
  for (controls::PNGCheckRadio& box : boxes_) {
    // Box states are set directly, without OnModifierBox, so the modifier bits have to be cleared
    // separately below.
    box.state = controls::PNGCheckRadio::kUnchecked;
    box.Invalidate(FALSE);
  }
  modifiers_ = 0;
  firstKey_ = 0;
  secondKey_ = 0;
  keyCount_ = 0;
}

}  // namespace pages
