// A fast, read-only JSON reader that parses a writable text buffer in place.
//
// Strings are decoded over their own source bytes and referenced, never
// copied; the tree is made of 64-bit values and small list nodes taken from a
// block arena, so parsing a large document costs a few heap calls in all. The
// parsed tree points into both the text and the arena: keep both alive while
// the tree is in use.
//
// A value is a double unless its bits, read as a signed 64-bit integer, lie
// above the canonical quiet NaN; then bits 47-50 hold a tag and bits 0-46 a
// payload (a pointer or 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/json/json_text.h"

namespace Arvenne::Core::Json {

enum ValueTag : uint32_t {
  VT_Number = 0,
  VT_String = 1,
  VT_Array = 2,
  VT_Object = 3,
  VT_True = 4,
  VT_False = 5,
  VT_Null = 15,
};

struct Element;
struct Member;

class Value {
 public:
  Value() : m_uiBits(Box(VT_Null, nullptr)) {}
  explicit Value(double number);
  Value(ValueTag tag, const void* payload) : m_uiBits(Box(tag, payload)) {}

  ValueTag GetTag() const {
    return IsNumber() ? VT_Number : ValueTag((m_uiBits >> c_iTagShift) & 0xF);
  }
  bool IsNumber() const { return int64_t(m_uiBits) <= int64_t(c_uiNanBits); }
  double GetNumber() const;
  const char* GetString() const { return static_cast<const char*>(Payload()); }
  // First node of an array or object; null when it is empty.
  Element* GetFirstElement() const { return static_cast<Element*>(Payload()); }
  Member* GetFirstMember() const { return static_cast<Member*>(Payload()); }
  // The member of an object with that key (the first one when repeated).
  const Member* FindMember(const char* key) const;
  uint64_t GetBits() const { return m_uiBits; }

 private:
  static constexpr uint64_t c_uiNanBits = 0x7FF8000000000000ull;
  static constexpr int c_iTagShift = 47;
  static constexpr uint64_t c_uiPayloadMask = (1ull << c_iTagShift) - 1;

  static uint64_t Box(ValueTag tag, const void* payload) {
    return c_uiNanBits | (uint64_t(tag) << c_iTagShift) |
           (reinterpret_cast<uintptr_t>(payload) & c_uiPayloadMask);
  }
  void* Payload() const { return reinterpret_cast<void*>(uintptr_t(m_uiBits & c_uiPayloadMask)); }

  uint64_t m_uiBits;
};

// Array element and object member, in document order.
struct Element {
  Value value;
  Element* pNext;
};
struct Member {
  Value value;
  Member* pNext;
  const char* pKey;
};
static_assert(sizeof(Value) == 8 && sizeof(Element) == 16 && sizeof(Member) == 24);

// A chain of blocks, each starting with a 16-byte header. The first block is
// 4 KiB and each next one twice the last, up to c_uiMaxBlockSize: a small
// document costs one small block, a large one few heap calls, its blocks
// growing with it. Requests that would not fit in a first block get a block
// of their own.
class Arena {
 public:
  static constexpr size_t c_uiBlockSize = 4096;
  static constexpr size_t c_uiMaxBlockSize = 64 * 1024;

  Arena() = default;
  ~Arena() { Free(); }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // 8-aligned; null when the heap refuses. The common case, a request that
  // fits the block being filled, is a bump of its used count in place.
  void* Allocate(size_t size) {
    size = (size + 7) & ~size_t(7);
    if (m_pHead && m_pHead->uiUsed + size <= m_uiHeadSize) [[likely]] {
      void* p = reinterpret_cast<uint8_t*>(m_pHead) + m_pHead->uiUsed;
      m_pHead->uiUsed += size;
      return p;
    }
    return AllocateInNewBlock(size);
  }
  // Gives every block back; the next block is again of 4 KiB.
  void Free();

 private:
  struct BlockHeader {
    BlockHeader* pNext;
    size_t uiUsed;
  };
  static_assert(sizeof(BlockHeader) == 16);

  // `size` is already rounded up to 8 and does not fit the head block.
  void* AllocateInNewBlock(size_t size);

  BlockHeader* m_pHead = nullptr;
  size_t m_uiHeadSize = 0;                  // bytes of the head block, header included
  size_t m_uiNextSize = c_uiBlockSize;      // bytes of the next regular block
};

enum ParseError : int {
  PE_Ok = 0,
  PE_BadNumber = 1,
  PE_BadString = 2,
  PE_BadIdentifier = 3,
  PE_StackOverflow = 4,
  PE_StackUnderflow = 5,
  PE_MismatchBracket = 6,
  PE_UnexpectedCharacter = 7,
  PE_UnquotedKey = 8,
  PE_TextEnded = 9,
  PE_OutOfMemory = 10,
};

// The grammar a parse follows. The lenient rules are the reader's own: white
// space is 0x09 to 0x0D and space, a comma may stand before a closing
// bracket, a minus may be followed directly by the fraction ("-.5"), a raw
// tab may stand in a string and a raw 0x7F may not. The strict rules are RFC
// 8259's: none of those leniencies, and 0x7F is an ordinary character.
enum ParseRules : int { PR_Lenient = 0, PR_Strict = 1 };

// Parses the zero-terminated `text`, overwriting it as strings are decoded.
// On success `*root` is the first value of the text and `*end` points just
// after it (text after it is not looked at). On failure `*end` points at the
// failing character; the nodes made so far stay in the arena until it is
// freed.
int ParseInPlace(char* text, char** end, Value* root, Arena& arena, ParseRules rules = PR_Lenient);

// Constant text of an error code; "unknown" for any other number.
const char* GetErrorText(int error);

}  // namespace Arvenne::Core::Json
