#pragma once
// The simulated HID backend: the mouse and its receiver as TxRxModels behind the same
// interface as hidraw. With a state file, the file is read at start and written back after
// every change, so a second program (or a test) can plan faults and inspect the words.

#include "platform/hid/HidAccess.h"
#include "sim/StateFile.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

struct TxRxFirmware {
    std::uint16_t vendorId = 0;
    std::uint16_t txProduct = 0;
    std::uint16_t rxProduct = 0;
    std::array<std::uint8_t, 3> commitGuard{};
    TxRxDefaults defaults;
};

inline constexpr const char* kSimTxPath = "sim:tx";
inline constexpr const char* kSimRxPath = "sim:rx";

class TxRxBackend final : public hid::Backend {
public:
    // A backend whose state lives only in memory.
    TxRxBackend(const TxRxFirmware& firmware, TxRxState state);
    // Loads `statePath` (a missing file is the default state); none with `error` set when the
    // file is not a state file.
    static std::unique_ptr<TxRxBackend> Open(const TxRxFirmware& firmware, const std::string& statePath,
                                             std::string* error);

    std::vector<hid::InterfaceInfo> Enumerate() override;
    hid::OpenResult Open(const std::string& path) override;

    TxRxState State() const;
    // Replaces the state (a test changing plans between steps); written to the file too.
    void SetState(const TxRxState& state);
    // The last failure to write the state file, if any.
    std::string SaveError() const;

private:
    class SimDevice;
    bool Exchange(bool tx, bool set, std::span<std::uint8_t> report, std::string& error);
    void SaveLocked();

    TxRxFirmware firmware_;
    std::string statePath_;  // empty: memory only
    mutable std::mutex mutex_;
    TxRxState state_;
    TxRxModel txModel_{state_.tx, firmware_.commitGuard};
    TxRxModel rxModel_{state_.rx, firmware_.commitGuard};
    std::string saveError_;
};

}  // namespace sim
