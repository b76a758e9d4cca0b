/*
 * Simulates the device's word store and lock behind the HID interfaces, so tests can run the
 * transfer code and then inspect what reached the device. A test gets a shared FakeStore from
 * FakeBackend, sets its faults and reads its record; Open puts a fresh FakeDevice on that same
 * store. A command goes in through SetFeature, which prepares a reply for queries, and GetFeature
 * hands that reply out. Words, faults and counters live in the store and outlast a single opened
 * device, while the pending reply belongs to the device object.
 */
#pragma once
// A strict stand-in for the HID layer: a 64-word device that understands exactly the
// configuration commands and fails the test on anything else (unknown command, wrong report
// size, a get-feature with no query before it, opening a path nobody listed).

#include "platform/hid/HidAccess.h"
#include "platform/sys/Clock.h"
#include "quillon/device/Protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace device::testing {

struct FakeStore {
  std::array<std::uint16_t, 64> words{};
  int battery = 5;
  int profile = 1;
  // Faults.
  std::function<bool(const Report&)> rejectSet;  // true: this set-feature fails
  int failGets = 0;                              // the next N get-features fail
  int wrongEchoes = 0;                           // the next N replies carry a wrong echo
  std::map<int, std::uint16_t> readBackXor;      // word -> bits flipped when read
  int heldElsewhere = 0;                         // the next N lock attempts find another holder
  // Record.
  std::vector<Report> sets;  // every set-feature that arrived
  int gets = 0;
  int fullCommits = 0;
  int plainCommits = 0;
  std::vector<int> writtenWords;  // addresses, in order, successful writes only
  bool locked = false;            // held by this program now
};

class FakeDevice final : public hid::Device {
public:
  explicit FakeDevice(std::shared_ptr<FakeStore> store) : store_(std::move(store)) {}

  bool SetFeature(std::span<const std::uint8_t> data) override {
    EXPECT_EQ(data.size(), kReportSize);
    Report r{};
    std::copy_n(data.begin(), std::min(data.size(), kReportSize), r.begin());
    // Recorded before the fault check, so attempts refused by rejectSet are in the list too; tests
    // count retries this way.
    store_->sets.push_back(r);
    EXPECT_EQ(r[0], kReportId);
    if (store_->rejectSet && store_->rejectSet(r)) {
      error_ = "ioctl(HIDIOCSFEATURE): Broken pipe";
      return false;
    }
    // A new command drops the reply of the one before it, so a get after a write or a commit finds
    // nothing to fetch. A rejected command has already returned and leaves the old reply in place.
    pending_.reset();
    switch (r[kRequestCommand]) {
      case kCmdReadWord:
        EXPECT_LT(r[2], 64);
        if (r[2] < 64) {
          std::uint16_t v = store_->words[r[2]];
          // The flip touches only the value sent back: a stored 0x1133 with 0x0100 flipped reads
          // as 0x1033 while the store still holds 0x1133.
          if (auto it = store_->readBackXor.find(r[2]); it != store_->readBackXor.end()) v ^= it->second;
          pending_ = Reply(v >> 8, v & 0xFF, r[1]);
        }
        break;
      case kCmdWriteWord:
        EXPECT_LT(r[2], 64);
        // Words travel high byte first: bytes 0x5A and 0x3C are stored as 0x5A3C.
        if (r[2] < 64) store_->words[r[2]] = static_cast<std::uint16_t>(r[3] << 8 | r[4]);
        store_->writtenWords.push_back(r[2]);
        break;
      case kCmdBattery: pending_ = Reply(0, store_->battery, r[1]); break;
      case kCmdProfile:
        EXPECT_EQ(r[2], kProfileSelector);
        pending_ = Reply(0, store_->profile, r[1]);
        break;
      case kCmdFullCommit:
        EXPECT_EQ(r[2], kCommitGuard[0]);
        EXPECT_EQ(r[3], kCommitGuard[1]);
        EXPECT_EQ(r[4], kCommitGuard[2]);
        ++store_->fullCommits;
        break;
      case kCmdPlainCommit: ++store_->plainCommits; break;
      default: ADD_FAILURE() << "unexpected command " << int(r[1]);
    }
    return true;
  }

  bool GetFeature(std::span<std::uint8_t> data) override {
    EXPECT_EQ(data.size(), kReportSize);
    ++store_->gets;
    // Checked before the fault counters, so a get without a query does not use up a failGets or
    // wrongEchoes fault.
    if (!pending_) {
      ADD_FAILURE() << "get-feature without a query before it";
      return false;
    }
    if (store_->failGets > 0) {
      --store_->failGets;
      error_ = "ioctl(HIDIOCGFEATURE): Broken pipe";
      return false;
    }
    // The echo fault is applied to a copy and the pending reply is not cleared, so a repeated get
    // without a new query returns the right echo once wrongEchoes has run out.
    Report reply = *pending_;
    if (store_->wrongEchoes > 0) {
      --store_->wrongEchoes;
      reply[kReplyEcho] ^= 0x80;
    }
    std::copy(reply.begin(), reply.end(), data.begin());
    return true;
  }

  const std::string& LastError() const override { return error_; }

  bool TryLock() override {
    // Locking twice from this program fails the test, while a lock held elsewhere is an ordinary
    // false that the caller has to handle.
    EXPECT_FALSE(store_->locked) << "locked twice";
    if (store_->heldElsewhere > 0) {
      --store_->heldElsewhere;
      return false;
    }
    store_->locked = true;
    return true;
  }
  void Unlock() override {
    EXPECT_TRUE(store_->locked) << "unlocked without a lock";
    store_->locked = false;
  }

private:
  static Report Reply(int high, int low, int echo) {
    return {static_cast<std::uint8_t>(high),
            static_cast<std::uint8_t>(low),
            static_cast<std::uint8_t>(echo),
            0,
            0,
            0,
            0,
            0};
  }
  std::shared_ptr<FakeStore> store_;
  std::optional<Report> pending_;
  std::string error_;
};

class FakeBackend final : public hid::Backend {
public:
  struct Entry {
    hid::InterfaceInfo info;
    std::shared_ptr<FakeStore> store;  // null: the open fails (no permission)
  };
  std::vector<Entry> entries;
  std::vector<std::string> opened;

  std::shared_ptr<FakeStore> Add(std::string path, std::uint16_t product, std::uint16_t release,
                                 std::uint16_t featureLength = 9, bool openable = true) {
    // With openable false the caller gets the null store as well and must not dereference it.
    auto store = openable ? std::make_shared<FakeStore>() : nullptr;
    entries.push_back({{std::move(path), 0x2C4E, product, release, featureLength}, store});
    return store;
  }
  std::shared_ptr<FakeStore> AddMouse(std::string path = "/dev/hidraw-tx") {
    return Add(std::move(path), 0x0B61, 0x0591);
  }
  std::shared_ptr<FakeStore> AddReceiver(std::string path = "/dev/hidraw-rx") {
    return Add(std::move(path), 0x0B62, 0x0601);
  }

  std::vector<hid::InterfaceInfo> Enumerate() override {
    std::vector<hid::InterfaceInfo> list;
    for (auto& e : entries) list.push_back(e.info);
    return list;
  }

  hid::OpenResult Open(const std::string& path) override {
    // Logged before the lookup, so refused and unknown paths are recorded too.
    opened.push_back(path);
    for (auto& e : entries) {
      if (e.info.path != path) continue;
      if (!e.store) return {nullptr, hid::OpenError::PermissionDenied, "open: Permission denied"};
      return {std::make_unique<FakeDevice>(e.store), hid::OpenError::None, {}};
    }
    ADD_FAILURE() << "open of an unknown path " << path;
    return {nullptr, hid::OpenError::NotFound, "open: No such file or directory"};
  }
};

}  // namespace device::testing
