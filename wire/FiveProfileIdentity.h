#pragma once
// Which HID interface is the five-profile mouse: one of the maker's (the wireless set's vendor
// id) that declares feature reports and is neither the wireless mouse nor its receiver, which
// have a configuration program of their own. The mouse has no product id of its own to go by.
// The bridge finds the mouse with it; quillonctl's doctor says which node the bridge would take.

#include "wire/TxRxReports.h"

#include <cstdint>

namespace wire::five {

constexpr bool IsFiveProfileInterface(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t featureLength) {
  return vendorId == txrx::kVendorId && productId != txrx::kMouseProductId &&
         productId != txrx::kReceiverProductId && featureLength > 0;
}

static_assert(!IsFiveProfileInterface(txrx::kVendorId, txrx::kMouseProductId, 8));
static_assert(!IsFiveProfileInterface(txrx::kVendorId, 0x0A10, 0));

}  // namespace wire::five
