#include "platform/gdi/Font.h"

bool CFont::CreatePointFont(int pointSizeTenths, std::string_view faceName, CDC* dc) { return false; }
bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, std::uint8_t italic,
                       std::uint8_t underline, std::uint8_t strikeOut, std::uint8_t charSet, std::uint8_t outPrecision,
                       std::uint8_t clipPrecision, std::uint8_t quality, std::uint8_t pitchAndFamily,
                       std::string_view faceName) { return false; }
bool CFont::CreateFontIndirect(const LOGFONT* description) { return false; }
bool CFont::GetLogFont(LOGFONT* description) const { return false; }
bool CFont::DeleteObject() { font_.reset(); return true; }
