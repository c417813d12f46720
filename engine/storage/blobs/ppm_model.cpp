// Coding one symbol through the context model: the first context (a single-symbol context or a
// symbol list), then the suffixes after escapes. The model's growth after each symbol lives in
// ppm_model_update.cpp.
#include "engine/storage/blobs/ppm_model.h"

#include <algorithm>

#include "engine/storage/blobs/ppm_model_constants.h"
#include "engine/storage/blobs/ppm_range_coder.h"

namespace dud::ppm {
namespace {

// The two ways through the model. Each step divides the coder's interval among the candidates, offers
// them in ascending order of parts until one is picked (or none: an escape), and takes that part.
// Encoding picks the known symbol; decoding picks the candidate whose parts hold the code.
class EncodingSide {
 public:
  EncodingSide(RangeEncoder& coder, int symbol) : coder_(coder), symbol_(symbol) {}
  bool Split(uint32_t total) {
    coder_.Split(total);
    return true;
  }
  bool SplitBits(int bits) {
    coder_.SplitBits(bits);
    return true;
  }
  // Encoding knows its symbol, so the bounds of each part do not matter.
  bool Picks(uint8_t symbol, uint32_t, uint32_t) const { return symbol == symbol_; }
  void Take(uint32_t first, uint32_t count) { coder_.Encode(first, count); }

 private:
  RangeEncoder& coder_;
  int symbol_;
};

class DecodingSide {
 public:
  explicit DecodingSide(RangeDecoder& coder) : coder_(coder) {}
  bool Split(uint32_t total) {
    part_ = coder_.Split(total);
    // When the code lies outside the total, no part can hold it, and the stream is damaged.
    return part_ < total;
  }
  bool SplitBits(int bits) {
    part_ = coder_.SplitBits(bits);
    return part_ < (1u << bits);
  }
  // The candidates come in ascending order and each earlier one was refused, so part_ >= first
  // already holds, and only the upper bound needs checking.
  bool Picks(uint8_t, uint32_t first, uint32_t count) const { return part_ < first + count; }
  void Take(uint32_t first, uint32_t count) { coder_.Decode(first, count); }

 private:
  RangeDecoder& coder_;
  uint32_t part_ = 0;
};

// Mean of a single-symbol context's probability, the amount it moves by per step.
unsigned BinaryMean(unsigned probability) {
  // A quarter of a step is added before the shift, which rounds the result.
  return (probability + (1u << (kPeriodBits - 2))) >> kPeriodBits;
}

}  // namespace

unsigned Model::SeeContext::Mean() {
  const unsigned mean = summ >> shift;
  summ = static_cast<uint16_t>(summ - mean);
  // The sum tracks the escape count scaled by 2^shift. Each use takes one mean back out, and the
  // result is at least 1, so an escape always gets a nonzero part of the interval.
  return mean + (mean == 0);
}

void Model::SeeContext::Update() {
  // Doubling the sum while raising shift keeps the mean, but it lengthens the averaging window.
  // The next period is 3 << shift uses, so 12 uses once shift has gone from 2 to 3.
  if (shift < kPeriodBits && --count == 0) {
    summ = static_cast<uint16_t>(summ << 1);
    count = static_cast<uint8_t>(3 << shift++);
  }
}

template <class Side>
int Model::CodeSymbol(Side& side) {
  StartSymbol();
  int result = ContextAt(minContext_).NumStats() == 1 ? CodeInBinaryContext(side) : CodeInFirstContext(side);
  if (result == kEscaped) result = CodeAfterEscape(side);
  // A failed Split returns kCodingFailed directly. Damage found inside the model sets failed_,
  // which overrides any symbol decoded so far.
  return failed_ ? kCodingFailed : result;
}

void Model::StartSymbol() {
  // There is a fresh stamp for each symbol. When the stamp wraps to 0, the array is cleared and
  // the stamp restarts at 1, so no entry left from an earlier round matches it.
  if (++maskStamp_ == 0) {
    masks_.fill(0);
    maskStamp_ = 1;
  }
  hiBitsFlag_ = kTables.hiBitsFlag[prevSymbol_];
}

template <class Side>
int Model::CodeInBinaryContext(Side& side) {
  const Context context = ContextAt(minContext_);
  const State state = context.OneState();
  uint16_t& probability = BinaryProbability(context, state);
  // The symbol owns [0, probability) out of 2^kBinTotalBits, and the escape owns the rest.
  if (!side.SplitBits(kBinTotalBits)) return kCodingFailed;
  if (side.Picks(state.Symbol(), 0, probability)) {
    side.Take(0, probability);
    probability = static_cast<uint16_t>(probability + kInterval - BinaryMean(probability));
    state.SetFreq(state.Freq() + (state.Freq() < kMaxBinaryFreq));
    prevSuccess_ = 1;
    CountSuccess();
    foundState_ = state;
    prevSymbol_ = state.Symbol();
    NextContext();
    return prevSymbol_;
  }
  side.Take(probability, kBinTotal - probability);
  probability = static_cast<uint16_t>(probability - BinaryMean(probability));
  // The escape in the suffixes starts from a value picked by the new probability's top bits.
  initEscape_ = kExpEscape[probability >> 10];
  Mask(state.Symbol());
  numMasked_ = 1;
  prevSuccess_ = 0;
  return kEscaped;
}

uint16_t& Model::BinaryProbability(Context context, State state) {
  const unsigned suffixSymbols = ContextAt(context.Suffix()).NumStats();
  // The row is the symbol's frequency. The column combines the last outcome, the suffix's size
  // class, the hi-bit flags of the previous symbol and of this one, and a 32 offset while
  // runLength_ is negative.
  return binSumm_[state.Freq() - 1][prevSuccess_ + kTables.suffixSizeFlags[suffixSymbols - 1] + hiBitsFlag_ +
                                    2 * kTables.hiBitsFlag[state.Symbol()] + (runLength_ < 0 ? 32 : 0)];
}

template <class Side>
int Model::CodeInFirstContext(Side& side) {
  const Context context = ContextAt(minContext_);
  if (context.SummFreq() > kMaxTotal) HalveFrequencies(context);
  const unsigned total = context.SummFreq();
  const unsigned numStats = context.NumStats();
  // A zero total would leave nothing to divide, and can only come from damaged state.
  if (total == 0) {
    Fail();
    return kCodingFailed;
  }
  if (!side.Split(total)) return kCodingFailed;
  State state = StatsOf(context);
  uint32_t first = 0;
  for (unsigned i = 0; i < numStats; ++i, state = state + 1) {
    if (side.Picks(state.Symbol(), first, state.Freq())) {
      side.Take(first, state.Freq());
      if (i == 0) {
        // The first symbol counts as a success only when it holds over half of the total.
        prevSuccess_ = 2 * state.Freq() > total;
        if (prevSuccess_) CountSuccess();
      } else {
        prevSuccess_ = 0;
      }
      return FoundInFirstContext(state, i);
    }
    first += state.Freq();
  }
  // The escape gets what the symbols leave of the total. For example, frequencies 10, 6 and 4 with
  // a total of 24 give it [20, 24). With no room left, the state is damaged.
  if (first >= total) {
    Fail();
    return kCodingFailed;
  }
  side.Take(first, total - first);
  MaskAll(context);
  numMasked_ = numStats;
  prevSuccess_ = 0;
  return kEscaped;
}

int Model::FoundInFirstContext(State state, unsigned index) {
  const Context context = ContextAt(minContext_);
  const uint8_t symbol = state.Symbol();
  state.SetFreq(state.Freq() + 4);
  context.SetSummFreq(context.SummFreq() + 4);
  // Keep the list roughly sorted by frequency: a symbol that overtakes its neighbour swaps with it.
  if (index > 0 && state.Freq() > (state - 1).Freq()) {
    state.SwapWith(state - 1);
    state = state - 1;
  }
  foundState_ = state;
  if (state.Freq() > kMaxFreq) Rescale();
  prevSymbol_ = symbol;
  NextContext();
  return symbol;
}

template <class Side>
int Model::CodeAfterEscape(Side& side) {
  for (;;) {
    Context context = ContextAt(minContext_);
    do {
      ++orderFall_;
      minContext_ = context.Suffix();
      // Escaping past the root happens only for a symbol no context holds, which is how
      // kEndOfStream is coded and recognised.
      if (minContext_ == 0) return kEndOfStream;
      context = ContextAt(minContext_);
    } while (context.NumStats() == numMasked_);

    // The candidates are the symbols no longer context has refused. A suffix holds every symbol of
    // its longer contexts, so there are some.
    const unsigned numStats = context.NumStats();
    // These counts cannot come from a sound model, so damaged state stops decoding here rather
    // than indexing out of range.
    if (numStats > 256 || numStats < numMasked_) {
      Fail();
      return kCodingFailed;
    }
    uint8_t* candidates[256];
    unsigned numCandidates = 0;
    uint32_t candidateSum = 0;
    State state = StatsOf(context);
    for (unsigned i = 0; i < numStats; ++i, state = state + 1) {
      if (IsMasked(state.Symbol())) continue;
      candidates[numCandidates++] = state.At();
      candidateSum += state.Freq();
    }
    if (numCandidates == 0 || candidateSum >= kMaxTotal) {
      Fail();
      return kCodingFailed;
    }
    SeeContext* see = nullptr;
    const unsigned escapeFreq =
        std::min(EscapeFrequency(context, numCandidates, see), kMaxTotal - candidateSum);
    const uint32_t total = candidateSum + escapeFreq;
    if (!side.Split(total)) return kCodingFailed;
    uint32_t first = 0;
    for (unsigned i = 0; i < numCandidates; ++i) {
      const State candidate(candidates[i]);
      if (side.Picks(candidate.Symbol(), first, candidate.Freq())) {
        side.Take(first, candidate.Freq());
        if (see) see->Update();
        return FoundAfterEscape(candidate);
      }
      first += candidate.Freq();
    }
    side.Take(candidateSum, escapeFreq);
    // The escape added the whole total to the sum, so this context's mean rises.
    if (see) see->summ = static_cast<uint16_t>(see->summ + total);
    for (unsigned i = 0; i < numCandidates; ++i) Mask(State(candidates[i]).Symbol());
    // Every symbol of this context is now refused, and each one counts because the longer
    // contexts' symbols are a subset of it.
    numMasked_ = numStats;
  }
}

unsigned Model::EscapeFrequency(Context context, unsigned unmasked, SeeContext*& see) {
  const unsigned numStats = context.NumStats();
  // A full context or the root gets an escape frequency of 1 and no SEE context, so see stays
  // null.
  if (numStats == 256 || context.Suffix() == 0) return 1;
  const int suffixGain =
      static_cast<int>(ContextAt(context.Suffix()).NumStats()) - static_cast<int>(numStats);
  see = &see_[kTables.numStatsClass[unmasked - 1]][(static_cast<int>(unmasked) < suffixGain) +
                                                   2 * (context.SummFreq() < 11 * numStats) +
                                                   4 * (numMasked_ > unmasked) + hiBitsFlag_];
  return see->Mean();
}

int Model::FoundAfterEscape(State state) {
  const Context context = ContextAt(minContext_);
  const uint8_t symbol = state.Symbol();
  foundState_ = state;
  state.SetFreq(state.Freq() + 4);
  context.SetSummFreq(context.SummFreq() + 4);
  if (state.Freq() > kMaxFreq) Rescale();
  runLength_ = initRunLength_;
  prevSymbol_ = symbol;
  // Unlike the first-context paths, which end in NextContext, a symbol found after an escape ends
  // in UpdateModel.
  UpdateModel();
  return symbol;
}

void Model::MaskAll(Context context) {
  const State stats = StatsOf(context);
  for (unsigned i = 0; i < context.NumStats(); ++i) Mask((stats + i).Symbol());
}

// Only the sign of the run length is used; it stays far from overflowing on long inputs.
void Model::CountSuccess() {
  runLength_ = std::min(runLength_ + 1, kMaxRunLength);
}

bool Model::Encode(RangeEncoder& coder, int symbol) {
  EncodingSide side(coder, symbol);
  // This is false for kCodingFailed and for any other result, such as a symbol the model could not
  // reach.
  return CodeSymbol(side) == symbol;
}

int Model::Decode(RangeDecoder& coder) {
  DecodingSide side(coder);
  return CodeSymbol(side);
}

}  // namespace dud::ppm
