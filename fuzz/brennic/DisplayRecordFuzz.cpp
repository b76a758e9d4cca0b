// WM_COPYDATA from any program: a record of any length and content gives the display's text
// only when it is exactly 151 bytes, and that text lies within the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brennic/core/OsdLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the received length, so reading past it is caught.
  std::vector<std::uint8_t> record(data, data + size);
  COPYDATASTRUCT cds{0, static_cast<DWORD>(size), record.empty() ? nullptr : record.data()};
  const std::optional<std::string> text = brennic::DisplayMessageText(cds);
  if (text.has_value() != (size == brennic::kDisplayMessageRecordBytes)) std::abort();
  if (text && (text->size() >= size || text->find('\0') != std::string::npos)) std::abort();
  return 0;
}
