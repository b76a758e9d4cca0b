// Text output of the device context (filled in with the font engine).
#include "platform/gdi/DC.h"

int CDC::DrawText(std::string_view text, LPRECT rect, unsigned format) { return 0; }
bool CDC::TextOut(int x, int y, std::string_view text) { return false; }
CSize CDC::GetTextExtent(std::string_view text) const { return {}; }
bool CDC::GetTextMetrics(TEXTMETRIC* metrics) const { return false; }
bool CDC::DrawTextLine(std::string_view text, int x, int baseline, const CRect& clip) { return false; }
