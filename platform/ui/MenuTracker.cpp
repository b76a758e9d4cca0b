#include "platform/ui/Menu.h"

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) { return FALSE; }
