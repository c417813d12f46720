// The PPMd context model (variant G) that drives the range coder of the PPM streams.
//
// Contexts — the last 0 .. maxOrder symbols — form a tree through suffix links; each keeps its
// symbols with adaptive frequencies and the successor context after each symbol. A symbol is coded
// in the longest context the model holds; when that context has not seen it, an escape is coded and
// the search goes on in the suffix, with the symbols already refused masked out. The end of the data
// is an escape out of the empty context. Escapes after the first context are estimated adaptively
// from a table of secondary contexts (SEE); contexts with a single symbol use a separate table of
// probabilities indexed by the symbol's frequency and the recent history. New contexts inherit a
// first frequency from their suffix. Contexts are built lazily: a symbol's successor first points
// into the stored text, and the chain of contexts is built when that symbol is met again. When the
// memory runs out the model starts afresh.
//
// Encoder and decoder run the same model with the same steps, so it only ever sees the symbol
// sequence: a corrupt stream yields wrong symbols or a part of a split that no symbol owns, never a
// model in a state the encoder could not reach.
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/blobs/ppm_memory.h"
#include "engine/storage/blobs/ppm_records.h"

namespace dud::ppm {

class RangeEncoder;
class RangeDecoder;

inline constexpr int kEndOfStream = -1;
inline constexpr int kCodingFailed = -2;

class Model {
 public:
  static constexpr int kMaxOrder = 16;

  // Allocates the model memory and sets up the initial model (maxOrder 2 .. kMaxOrder). False when
  // the memory cannot be allocated.
  bool Start(int maxOrder, uint32_t memoryBytes);

  // Encodes a symbol (0..255) or, for kEndOfStream, the end mark. False only when one of the
  // model's consistency checks fails (for a sound model never; the checks keep a fault from
  // reaching outside the model).
  bool Encode(RangeEncoder& coder, int symbol);
  // Decodes a symbol (0..255), the end mark (kEndOfStream), or kCodingFailed for a corrupt stream.
  int Decode(RangeDecoder& coder);

 private:
  // Secondary escape estimation for a context entered after an escape: an adaptive mean of the
  // escape frequency, kept as a sum scaled by 2^shift; the period doubles until 2^kPeriodBits.
  struct SeeContext {
    uint16_t summ;
    uint8_t shift;
    uint8_t count;
    unsigned Mean();
    void Update();
  };

  template <class Side>
  int CodeSymbol(Side& side);
  template <class Side>
  int CodeInBinaryContext(Side& side);
  template <class Side>
  int CodeInFirstContext(Side& side);
  template <class Side>
  int CodeAfterEscape(Side& side);

  void Restart();
  void StartSymbol();
  bool IsMasked(uint8_t symbol) const { return masks_[symbol] == maskStamp_; }
  void Mask(uint8_t symbol) { masks_[symbol] = maskStamp_; }
  void MaskAll(Context context);
  uint16_t& BinaryProbability(Context context, State state);
  unsigned EscapeFrequency(Context context, unsigned unmasked, SeeContext*& see);
  void CountSuccess();

  int FoundInFirstContext(State state, unsigned index);
  int FoundAfterEscape(State state);
  void HalveFrequencies(Context context);
  void Rescale();
  void NextContext();
  void UpdateModel();
  bool AddToEscapedContexts(uint8_t symbol, unsigned freq, uint32_t successor);
  uint32_t CreateSuccessors(bool skipFound, State suffixState);
  State FindSymbol(Context context, uint8_t symbol);
  // A consistency check failed: the symbol being coded ends in kCodingFailed.
  void Fail() { failed_ = true; }
  // Fail() for functions that return a context reference: returns none.
  uint32_t Failed() {
    Fail();
    return 0;
  }

  Context ContextAt(uint32_t ref) { return Context(memory_.At(ref)); }
  State StatsOf(Context context) { return State(memory_.At(context.Stats())); }
  uint32_t RefOf(State state) const { return memory_.RefOf(state.At()); }

  Memory memory_;
  int maxOrder_ = 0;
  bool failed_ = false;

  uint32_t minContext_ = 0;  // where the current symbol is being coded
  uint32_t maxContext_ = 0;  // where its coding began
  State foundState_;         // the state of the symbol just coded
  // How many orders the model lies below the maximum; 0 when the current context has the maximum order.
  int orderFall_ = 0;
  // Counts up with each confident prediction and drops back to initRunLength_ (negative) when a
  // symbol needed an escape; its sign tells the single-symbol contexts whether a run is going on.
  int runLength_ = 0;
  int initRunLength_ = 0;
  // The escape share a single-symbol context brings into the list it grows into, taken from the
  // last escape out of such a context.
  unsigned initEscape_ = 0;
  // 1 when the previous symbol was the likely one of its first context, else 0.
  unsigned prevSuccess_ = 0;
  // kTables.hiBitsFlag of the previous symbol.
  unsigned hiBitsFlag_ = 0;
  uint8_t prevSymbol_ = 0;

  // A symbol is masked (refused by a longer context) while its entry equals the stamp of the
  // current symbol; a new stamp per symbol clears all masks at once.
  std::array<uint8_t, 256> masks_{};
  uint8_t maskStamp_ = 0;
  unsigned numMasked_ = 0;

  std::array<std::array<SeeContext, 16>, 25> see_{};
  std::array<std::array<uint16_t, 64>, 128> binSumm_{};
};

}  // namespace dud::ppm
