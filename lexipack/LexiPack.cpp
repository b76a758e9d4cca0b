#include "lexipack/lexipack.h"

#include "BuildVersion.h"

#include <cstring>
#include <string_view>

#include "platform/sys/SessionLanguage.h"

namespace {

struct Text {
  unsigned id;
  const char* chinese;
  const char* english;
};

constexpr Text kTexts[] = {
    {1002, "打开鼠标设置", "Open mouse settings"},
    {1003, "退出", "Exit"},
    {1004, "VX-2741 游戏鼠标", "VX-2741 Gaming Mouse"},
    {1005, "无法打开鼠标设置：%2 中没有程序“%1”。", "Cannot open the mouse settings: there is no program \"%1\" in %2"},
    {1006, "无权打开鼠标 %1：请安装 %2", "No permission to open the mouse %1: install %2"},
    {1007, "监视程序正在运行，等待鼠标连接；连接后通知区域中会出现它的图标。",
     "The monitor runs and waits for the mouse; its icon shows in the notification area once the mouse is connected."},
};

// The one language rule of the programs: English where the session asks for it, the Chinese
// texts everywhere else.
bool EnglishSession() { return sys::IsEnglish(sys::SessionLanguage()); }

}  // namespace

extern "C" int LexiPack_LoadString(unsigned id, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  buffer[0] = '\0';
  for (const Text& t : kTexts) {
    if (t.id != id) continue;
    const std::string_view text = EnglishSession() ? t.english : t.chinese;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // Never end inside a UTF-8 sequence: back up over continuation bytes.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
  }
  return 0;
}

extern "C" const char* LexiPack_Version(void) { return build_info::kVersion; }
