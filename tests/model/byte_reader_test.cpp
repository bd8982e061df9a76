// The one variable-length quantity rule, its writer and the big-endian fields, on small byte
// fixtures: every walk of the program reads through these.
#include "model/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "model/byte_writer.h"

namespace cantorelle::smf {
namespace {

using ByteList = std::vector<uint8_t>;

struct QuantityCase {
  const char* Name;
  ByteList Bytes;
  uint32_t Value;
};

// Well-formed quantities of one to five bytes, the largest value a walk accepts among them.
const std::vector<QuantityCase>& WholeQuantities() {
  static const std::vector<QuantityCase> cases = {
      {"zero", {0x00}, 0},
      {"largest of one byte", {0x7F}, 0x7F},
      {"smallest of two bytes", {0x81, 0x00}, 0x80},
      {"480", {0x83, 0x60}, 480},
      {"largest of two bytes", {0xFF, 0x7F}, 0x3FFF},
      {"smallest of three bytes", {0x81, 0x80, 0x00}, 0x4000},
      {"largest of three bytes", {0xFF, 0xFF, 0x7F}, 0x1FFFFF},
      {"smallest of four bytes", {0x81, 0x80, 0x80, 0x00}, 0x200000},
      {"largest of four bytes", {0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
      {"largest value", {0x87, 0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF},
      {"leading 0x80 bytes add nothing", {0x80, 0x80, 0x80, 0x80, 0x80, 0x05}, 5},
  };
  return cases;
}

TEST(VlqReaderTest, ReadsWholeQuantitiesAloneAndAmongOtherBytes) {
  for (const QuantityCase& c : WholeQuantities()) {
    SCOPED_TRACE(c.Name);
    // Alone (the last bytes of the buffer) and followed by more bytes: the one- and two-byte
    // quantities are decoded apart from the longer ones only when a second byte is there.
    for (const bool followed : {false, true}) {
      ByteList bytes = c.Bytes;
      if (followed) {
        bytes.push_back(0x90);
      }
      uint32_t value = 0xDEADBEEF;
      const uint8_t* behind = ReadVlq(bytes.data(), bytes.data() + bytes.size(), value);
      ASSERT_NE(behind, nullptr);
      EXPECT_EQ(value, c.Value);
      EXPECT_EQ(behind - bytes.data(), static_cast<std::ptrdiff_t>(c.Bytes.size()));

      const Vlq at = ReadVlqAt(bytes, 0);
      EXPECT_EQ(at.Status, VlqStatus::Ok);
      EXPECT_EQ(at.Value, c.Value);
      EXPECT_EQ(at.Next, c.Bytes.size());
    }
  }
}

TEST(VlqReaderTest, AQuantityCutShortAtAnyByteIsCutShort) {
  for (const QuantityCase& c : WholeQuantities()) {
    for (std::size_t kept = 0; kept < c.Bytes.size(); ++kept) {
      SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(kept) + " bytes kept");
      // The bytes behind the cut lie in memory but outside the span: they are never read.
      const std::span<const uint8_t> cut(c.Bytes.data(), kept);
      uint32_t value = 0;
      EXPECT_EQ(ReadVlq(cut.data(), cut.data() + cut.size(), value), nullptr);
      EXPECT_EQ(ReadVlqAt(cut, 0).Status, VlqStatus::CutShort);
    }
  }
}

TEST(VlqReaderTest, AValueAboveTheSigned32BitRangeIsTooLargeOnceReadWhole) {
  const struct {
    const char* Name;
    ByteList Bytes;
    VlqStatus Status;
  } cases[] = {
      {"just above", {0x88, 0x80, 0x80, 0x80, 0x00}, VlqStatus::TooLarge},
      {"largest of five bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, VlqStatus::TooLarge},
      {"seven bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, VlqStatus::TooLarge},
      // Cut short decides before the value: the quantity has no end to walk on from.
      {"too large and cut short", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, VlqStatus::CutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ByteList bytes = c.Bytes;
    bytes.push_back(0x42);  // the next event's byte
    const Vlq at = ReadVlqAt(std::span<const uint8_t>(bytes).first(c.Bytes.size()), 0);
    EXPECT_EQ(at.Status, c.Status);
    if (c.Status == VlqStatus::TooLarge) {
      EXPECT_EQ(at.Value, kTooLarge);
      EXPECT_EQ(at.Next, c.Bytes.size()) << "the walk goes on behind the whole quantity";
      uint32_t value = 0;
      EXPECT_EQ(ReadVlq(bytes.data(), bytes.data() + bytes.size(), value),
                bytes.data() + c.Bytes.size());
      EXPECT_EQ(value, kTooLarge);
    }
  }
}

TEST(VlqReaderTest, AnOffsetAtOrPastTheEndIsCutShort) {
  const ByteList bytes = {0x00, 0x40};
  EXPECT_EQ(ReadVlqAt(bytes, 1).Value, 0x40u);
  for (const uint64_t offset : {uint64_t{2}, uint64_t{3}, std::numeric_limits<uint64_t>::max()}) {
    EXPECT_EQ(ReadVlqAt(bytes, offset).Status, VlqStatus::CutShort) << offset;
  }
  EXPECT_EQ(ReadVlqAt({}, 0).Status, VlqStatus::CutShort);
}

TEST(VlqWriterTest, WritesTheShortestFormThatReadsBack) {
  for (const QuantityCase& c : WholeQuantities()) {
    if (c.Bytes.front() == 0x80) {
      continue;  // a padded form; the writer never writes one
    }
    SCOPED_TRACE(c.Name);
    ByteList appended;
    AppendVlq(appended, c.Value);
    EXPECT_EQ(appended, c.Bytes);
    uint8_t put[kLongestVlq] = {};
    EXPECT_EQ(ByteList(put, PutVlq(put, c.Value)), c.Bytes);
    EXPECT_EQ(ByteList(put, PutLongVlq(put, c.Value)), c.Bytes);
  }
}

TEST(VlqWriterTest, SixtyFourBitValuesTakeUpToTenBytes) {
  const struct {
    uint64_t Value;
    ByteList Bytes;
  } cases[] = {
      {0x80000000u, {0x88, 0x80, 0x80, 0x80, 0x00}},
      {std::numeric_limits<uint64_t>::max(),
       {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    ByteList appended;
    AppendVlq(appended, c.Value);
    EXPECT_EQ(appended, c.Bytes) << c.Value;
  }
}

TEST(BigEndianTest, FieldsInsideTheBytesOnly) {
  const ByteList bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(ReadU16(bytes, 0), 0x1234u);
  EXPECT_EQ(ReadU16(bytes, 3), 0x789Au);
  EXPECT_EQ(ReadU24(bytes, 2), 0x56789Au);
  EXPECT_EQ(ReadU32(bytes, 1), 0x3456789Au);
  EXPECT_EQ(ReadU16(bytes, 4), std::nullopt);
  EXPECT_EQ(ReadU24(bytes, 3), std::nullopt);
  EXPECT_EQ(ReadU32(bytes, 2), std::nullopt);
  EXPECT_EQ(ReadU32(bytes, std::numeric_limits<uint64_t>::max()), std::nullopt);
  EXPECT_TRUE(HasTag(bytes, 1, "\x34\x56"));
  EXPECT_FALSE(HasTag(bytes, 4, std::string_view("\x9A\x00", 2)));  // runs past the end
}

TEST(BigEndianTest, WrittenFieldsReadBack) {
  ByteList out;
  AppendText(out, "MThd");
  AppendU32(out, 6);
  AppendU16(out, 0xBEEF);
  EXPECT_EQ(out, (ByteList{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0xBE, 0xEF}));
  EXPECT_TRUE(HasTag(out, 0, "MThd"));
  EXPECT_EQ(ReadU32(out, 4), 6u);
  EXPECT_EQ(ReadU16(out, 8), 0xBEEFu);
}

}  // namespace
}  // namespace cantorelle::smf
